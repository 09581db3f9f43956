// Moving the database file: a consistent copy of the file in use taken while the program runs, the
// location file pointed at it, and the way back to the default location.
#pragma once
#include <QString>

namespace orva::db_location {

// Copies the database in use to `target` with SQLite's online backup, so records committed by other
// threads while it runs are either wholly in the copy or not at all, then checks the copy with
// PRAGMA integrity_check. The copy is built beside the target and moved into place only when sound.
bool copy_database_to(const QString& target, QString* error);

// PRAGMA integrity_check of a file: "ok" or the first problem it names.
QString integrity_of(const QString& path);

struct Outcome {
    bool ok = false;
    QString error;  // why the move did not happen
};
// Copies (when asked) and points the location file at the absolute `target`, then reads the location
// file back: a location that was not written is a failure, not a success.
Outcome relocate(const QString& target, bool copy);
// Removes the location file; a missing file is no error.
Outcome reset_location();

}  // namespace orva::db_location
