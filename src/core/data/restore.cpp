/*
 * Swaps the program's database file for a backup downloaded from Google Drive. The worker thread
 * renews the access token, downloads into a temporary file beside the database and passes it to
 * replace_database, which checks header and contents before it touches anything. Inside
 * with_connections_closed it then copies the old file to ".bak", removes the side files and
 * renames the new file into place; the tables are brought up to date last. The two owner checks
 * stand apart from this path.
 */
#include "core/data/restore.h"

#include "core/access/auth.h"
#include "core/cloud/gdrive.h"
#include "core/db/database.h"
#include "core/db/file_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <filesystem>
#include <sqlite3.h>
#include <system_error>

namespace orva::restore {
namespace {

// Reads four bytes, highest first, so 00 00 01 02 gives 258. The cast to quint8 matters where char
// is signed: a byte of 0x80 or more would otherwise widen to a negative number and spoil the upper
// bits. The caller makes sure that at + 3 is inside the array.
quint32 be32(const QByteArray& b, int at) {
    return (quint32(quint8(b[at])) << 24) | (quint32(quint8(b[at + 1])) << 16) | (quint32(quint8(b[at + 2])) << 8) |
           quint32(quint8(b[at + 3]));
}

// Tables every version of this system's file has held (those the start-up check asks for too).
const char* const kExpectedTables[] = {"company", "user", "role", "invoicesettings", "product"};

QString check_contents(const QString& path) {
    sqlite3* db = nullptr;
    const QByteArray p = path.toUtf8();
    // Opened read-only, so the check cannot alter the backup. SQLite usually hands out a handle
    // even when opening fails, hence the close on that path too.
    if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QStringLiteral("The downloaded file cannot be opened as a database.");
    }
    QString error;
    sqlite3_stmt* stmt = nullptr;
    // A sound database answers with the single row "ok"; otherwise the first row describes a
    // problem, so reading one row is enough.
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) != SQLITE_OK ||
        sqlite3_step(stmt) != SQLITE_ROW ||
        QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))) != QLatin1String("ok")) {
        error = QStringLiteral("The downloaded backup is damaged (its integrity check failed).");
    }
    sqlite3_finalize(stmt);
    stmt = nullptr;
    if (error.isEmpty()) {
        int found = 0;
        // The number of placeholders must equal the size of kExpectedTables: a table added there
        // needs another "?" here, or the count can never reach the expected one.
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN (?, ?, ?, ?, ?)",
                               -1, &stmt, nullptr) == SQLITE_OK) {
            int i = 1;
            for (const char* t : kExpectedTables) sqlite3_bind_text(stmt, i++, t, -1, SQLITE_STATIC);
            if (sqlite3_step(stmt) == SQLITE_ROW) found = sqlite3_column_int(stmt, 0);
        }
        sqlite3_finalize(stmt);
        stmt = nullptr;
        qint64 mark = 0;
        if (sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            mark = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        // Another program's mark is refused; an unmarked file of an older version is known by its tables.
        if ((mark != 0 && mark != database::APPLICATION_ID) || found != int(std::size(kExpectedTables)))
            error = QStringLiteral("The downloaded file is not an Orva System database.");
    }
    // Both statements are finalized by now; with one still open, sqlite3_close would refuse and
    // leave the file open.
    sqlite3_close(db);
    return error;
}

// The error_code overload reports a failure instead of throwing, which lets a destructor call
// this, and a file that is already gone is no error.
void remove_quietly(const QString& path) {
    std::error_code ec;
    std::filesystem::remove(std::filesystem::path(path.toStdString()), ec);
}

}  // namespace

QString check_backup_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QStringLiteral("The downloaded file cannot be read.");
    const QByteArray head = f.read(100);
    const qint64 size = f.size();
    f.close();
    // The length of 16 is given because the terminating zero byte belongs to the signature.
    if (head.size() < 100 || !head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("The downloaded file is not an Orva System database.");
    // The size is stored in two bytes, which cannot hold 65536, so the format writes 1 for it.
    // Bytes 10 00 (hex) mean 4096.
    quint32 page_size = (quint32(quint8(head[16])) << 8) | quint32(quint8(head[17]));
    if (page_size == 1) page_size = 65536;
    const quint32 pages = be32(head, 28);
    // The header's page count is valid when its change counter matches the one it was written with.
    const bool count_valid = pages != 0 && be32(head, 24) == be32(head, 92);
    // A power of two shares no bit with its predecessor, as with 4096 and 4095. The page count
    // catches a file cut at a page boundary: 10 pages of 4096 need 40960 bytes, so 36864 fails
    // although it divides evenly. The product is taken in 64 bits, as it can exceed 32.
    if (page_size < 512 || (page_size & (page_size - 1)) != 0 || size % page_size != 0 ||
        (count_valid && qint64(pages) * page_size != size))
        return QStringLiteral("The downloaded backup is incomplete.");
    return check_contents(path);
}

// Counts users of any kind, not owners; it is false only while the table is empty, when
// verify_owner could not succeed either.
bool owner_required() {
    Session s;
    return s.scalar(QStringLiteral("SELECT count(*) FROM \"user\"")).toLongLong() > 0;
}

// The username is trimmed but the password is taken as typed. An unknown name, a user who is not
// an owner and a wrong password all give the same false.
bool verify_owner(const QString& username, const QString& password) {
    Session s;
    QSqlQuery q = s.exec(QStringLiteral("SELECT hashed_password, is_owner FROM \"user\" WHERE username = ?"),
                         {username.trimmed()});
    if (!q.next() || !q.value(1).toBool()) return false;
    return auth::verify_password(password, q.value(0).toString());
}

Outcome replace_database(const QString& downloaded, const QString& db_file,
                         const std::function<void(const QString&)>& status) {
    // Takes over the downloaded file: it is removed on every way out. After a successful rename
    // nothing is left under that path, and the removal does nothing.
    struct Cleanup {
        QString path;
        ~Cleanup() { remove_quietly(path); }
    } cleanup{downloaded};
    auto say = [&](const QString& t) {
        if (status) status(t);
    };
    say(QStringLiteral("Checking backup file..."));
    const QString problem = check_backup_file(downloaded);
    if (!problem.isEmpty()) return {false, QStringLiteral("Restore failed: ") + problem};
    // Set from inside the closure below, whose own return could not leave this function.
    QString failure;
    try {
        database::with_connections_closed([&] {
            namespace fs = std::filesystem;
            const fs::path target(db_file.toStdString());
            std::error_code ec;
            if (fs::exists(target, ec)) {
                // The copy is written whole under a temporary name first, so a ".bak" is never half a file.
                const QString bak = db_file + QStringLiteral(".bak");
                const QString part = bak + QStringLiteral(".part");
                // QFile::copy does not overwrite, so a ".part" left by an interrupted run would
                // make the copy fail.
                remove_quietly(part);
                QString copy_error;
                if (!QFile::copy(db_file, part)) {
                    copy_error = QStringLiteral("cannot copy the database file");
                } else {
                    database::restrict_to_owner(part);
                    QFile copied(part);
                    // Gives the copy the old file's modification time, so it shows the age of the
                    // data and not the moment of the restore. If the copy cannot be opened, the
                    // step is skipped.
                    if (copied.open(QIODevice::ReadWrite)) {
                        copied.setFileTime(QFileInfo(db_file).lastModified(), QFileDevice::FileModificationTime);
                        copied.close();
                    }
                    // Replaces an earlier ".bak", which QFile::rename would refuse to do.
                    fs::rename(fs::path(part.toStdString()), fs::path(bak.toStdString()), ec);
                    if (ec) copy_error = QString::fromStdString(ec.message());
                }
                // A failed copy is only a warning; the restore goes on without a new ".bak".
                if (!copy_error.isEmpty()) {
                    remove_quietly(part);
                    say(QStringLiteral("Warning: Could not create local backup: ") + copy_error);
                }
            }
            // Journals left beside the old file would be played into the new one.
            database::remove_side_files(db_file);
            // A successful rename clears ec, so an error left from the copy above is not taken for
            // a failure of this step.
            fs::rename(fs::path(downloaded.toStdString()), target, ec);
            if (ec) failure = QString::fromStdString(ec.message());
        });
    } catch (const database::DbError&) {
        return {false, QStringLiteral("Restore failed: the database is being written; try again when that work has "
                                      "finished.")};
    }
    if (!failure.isEmpty()) return {false, QStringLiteral("Restore failed: ") + failure};
    try {
        // The backup may come from an older version. A failure here comes after the swap, so the
        // restored file is already in place.
        database::create_db_and_tables();
    } catch (const std::exception& e) {
        return {false, QStringLiteral("Restore failed: the restored file could not be upgraded: ") + QString::fromUtf8(e.what())};
    }
    return {true, QStringLiteral("Database restored successfully!")};
}

RestoreWorker::RestoreWorker(gdrive::DriveSettings cfg, QString refresh_token, QString file_id, QObject* parent)
    : QThread(parent), cfg_(std::move(cfg)), refresh_token_(std::move(refresh_token)), file_id_(std::move(file_id)) {}

// Runs on the worker's own thread, so both signals are emitted from there. Each way out reports
// through result_ready, exceptions included.
void RestoreWorker::run() {
    auto say = [this](const QString& t) { emit status(t); };
    try {
        say(QStringLiteral("Refreshing Google Drive session..."));
        const QString token =
            gdrive::refresh_access_token(cfg_, refresh_token_).value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) {
            emit result_ready(false, QStringLiteral("Failed to refresh session. Please reconnect Google Drive."));
            return;
        }
        say(QStringLiteral("Downloading backup file..."));
        const QString db_file = database::DB_FILE();
        // Beside the database file, so the final rename stays on one file system.
        QTemporaryFile part(QFileInfo(db_file).absoluteDir().filePath(QStringLiteral("restore-XXXXXX.part")));
        if (!part.open()) {
            emit result_ready(false, QStringLiteral("Restore failed: ") + part.errorString());
            return;
        }
        const gdrive::Download d = gdrive::download_file(cfg_, token, file_id_, part);
        if (d.status != 200) {
            emit result_ready(false, QStringLiteral("Download failed: ") + QString::fromUtf8(d.error_body));
            return;
        }
        // The flush comes first because buffered bytes may still fail to reach the disk. A
        // negative `expected` means the size is not known, and the comparison is skipped.
        if (!part.flush() || (d.expected >= 0 && d.written != d.expected)) {
            emit result_ready(false, QStringLiteral("Restore failed: The downloaded backup is incomplete."));
            return;
        }
        // From here replace_database looks after the file; on the earlier returns the
        // QTemporaryFile deletes it itself.
        part.setAutoRemove(false);
        const QString downloaded = part.fileName();
        part.close();
        const Outcome o = replace_database(downloaded, db_file, say);
        emit result_ready(o.ok, o.ok ? o.message : o.message);
    } catch (const std::exception& e) {
        emit result_ready(false, QStringLiteral("Restore failed: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace orva::restore
