// Opening the database file at start-up: a file that cannot be used is explained in a message box
// (through the dialog seam) rather than on a console the user never sees.
#pragma once

namespace orva::views {

// Creates or upgrades the database file in force. On a file that cannot be used it shows what is wrong
// with which file and returns false (the program then ends; the file is left as it was). When the run
// fell back from a chosen file to the default location it says which file was set aside.
bool open_database_at_start();

}  // namespace orva::views
