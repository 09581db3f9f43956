// The database file as a file: it is kept with a write-ahead log, so that a save commits while a long
// read is open on another connection and a read never waits for a save. Committed changes may sit
// in "<file>-wal" until they are folded into the file; whatever copies, renames or replaces the file
// as a file folds them in first and clears what a file leaves beside it.
#pragma once
#include <QString>

namespace orva::database {

// Folds the write-ahead log of the file at `path` into the file, so that the file alone holds every
// committed change; false when another connection's read or write kept it from finishing within the
// busy time-out.
bool fold_write_ahead_log(const QString& path);
// Removes the files a database file may have beside it (its rollback journal, its write-ahead log
// and the log's index), so that they are not played into another file put at `path`. Only for a
// file no connection uses.
void remove_side_files(const QString& path);

}  // namespace orva::database
