// Typing a date into a date field the way it reads: "30-11-2027" in a "dd-MM-yyyy" field gives that
// date. Qt moves on to the next part of the date by itself once a part is typed whole, so the separator
// the user types next would skip a part; a click leaves the cursor inside a part, so digits typed there
// make no date; and keys typed while the calendar is open go to the calendar. One filter on the
// application mends all three for every date field.
#pragma once

namespace orva::views {

// Installs the filter once; later calls do nothing.
void install_date_typing();

}  // namespace orva::views
