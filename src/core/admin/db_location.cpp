/*
 * Moves the SQLite database to another place and records where it is. relocate makes the copy
 * first and writes the location file afterwards, so a failed copy leaves the recorded location as
 * it was. The copy grows under a .part name and takes the target's name only after its integrity
 * check. reset_location drops the recorded location by deleting that file.
 */
#include "core/admin/db_location.h"

#include "core/db/database.h"
#include "core/db/file_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDriver>
#include <sqlite3.h>

namespace orva::db_location {

namespace {
// Closes the handle on every way out of a scope. SQLite can hand back a handle even when opening
// fails, and that one needs closing too.
struct Closer {
    sqlite3* db = nullptr;
    ~Closer() {
        if (db) sqlite3_close(db);
    }
};
}  // namespace

// Gives "ok" for a sound database, otherwise the first problem reported or the reason the check
// could not run. The file is opened read-only, so a missing one is not created.
QString integrity_of(const QString& path) {
    Closer c;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return QStringLiteral("cannot open ") + path;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(c.db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(c.db));
    QString answer = QStringLiteral("no answer");
    if (sqlite3_step(stmt) == SQLITE_ROW) answer = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    sqlite3_finalize(stmt);
    return answer;
}

bool copy_database_to(const QString& target, QString* error) {
    // The part file lies beside the target, so the final rename stays within one folder; a
    // leftover from an earlier attempt is removed first.
    const QString part = target + QStringLiteral(".part");
    QFile::remove(part);
    {
        // A read session: the copy is taken under a read lock, and a connection holding the write lock
        // could not be copied from at all.
        Session s(Session::Access::Read);
        sqlite3* source = database::sqlite_handle(s.connection());
        if (!source) {
            *error = QStringLiteral("The database in use cannot be read.");
            return false;
        }
        Closer dest;
        // Owner-only before the first page lands in it, as the live file is.
        if (!database::create_owner_only_file(part)) {
            *error = QStringLiteral("The copy cannot be created.");
            return false;
        }
        if (sqlite3_open_v2(QFile::encodeName(part).constData(), &dest.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK) {
            *error = QString::fromUtf8(dest.db ? sqlite3_errmsg(dest.db) : "cannot create the file");
            QFile::remove(part);
            return false;
        }
        sqlite3_backup* backup = sqlite3_backup_init(dest.db, "main", source, "main");
        if (!backup) {
            *error = QString::fromUtf8(sqlite3_errmsg(dest.db));
            // Closed by hand because Windows does not delete a file that is still open; the null
            // then keeps Closer from closing it a second time.
            sqlite3_close(dest.db);
            dest.db = nullptr;
            QFile::remove(part);
            return false;
        }
        int rc;
        // One step copies every page under one read lock: the copy is one consistent state of the file.
        do {
            // -1 asks for all remaining pages. Busy and locked are passing states: wait 20 ms and
            // step again. SQLITE_DONE or any other error ends the loop.
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(20);
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        // Must come before the destination is closed, since SQLite refuses to close a connection
        // with an unfinished backup.
        sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE) {
            *error = QString::fromUtf8(sqlite3_errstr(rc));
            sqlite3_close(dest.db);
            dest.db = nullptr;
            QFile::remove(part);
            return false;
        }
    }
    const QString check = integrity_of(part);
    if (check != QLatin1String("ok")) {
        *error = QStringLiteral("The copy failed its integrity check: ") + check;
        QFile::remove(part);
        return false;
    }
    // QFile::rename does not overwrite, so an existing target has to go first; by now the copy has
    // passed its check.
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        *error = QStringLiteral("The file at the new location cannot be replaced.");
        QFile::remove(part);
        return false;
    }
    // A journal or log left beside an earlier file at the target would be played into the copy.
    database::remove_side_files(target);
    if (!QFile::rename(part, target)) {
        *error = QStringLiteral("The copy cannot be moved into place.");
        QFile::remove(part);
        return false;
    }
    return true;
}

// With copy false only the location is recorded and no file is copied or checked.
Outcome relocate(const QString& target, bool copy) {
    const QString absolute = QFileInfo(target).absoluteFilePath();
    if (copy) {
        QString error;
        if (!copy_database_to(absolute, &error)) return {false, error};
    }
    database::set_custom_db_path(absolute);
    // The path is read back to find out whether the write took effect; separators are unified so
    // that a backslash and a slash compare equal.
    const auto written = database::get_custom_db_path();
    if (!written || QDir::fromNativeSeparators(*written) != QDir::fromNativeSeparators(absolute))
        return {false, QStringLiteral("The location file %1 could not be written.").arg(database::get_config_path())};
    return {true, {}};
}

Outcome reset_location() {
    const QString config = database::get_config_path();
    QFile f(config);
    // A location file that does not exist counts as success, so a repeated reset does no harm.
    if (f.exists() && !f.remove()) return {false, f.errorString()};
    return {true, {}};
}

}  // namespace orva::db_location
