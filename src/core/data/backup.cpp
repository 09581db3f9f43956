/*
 * Copies the SQLite database into a temporary file, uploads that copy to Google Drive, and lists
 * the backups already there. run_backup does the job synchronously and reports through an Outcome,
 * and BackupWorker runs it on its own thread and turns the outcome into signals.
 * FetchBackupsWorker follows the same pattern for the listing. Both jobs first trade the refresh
 * token for an access token, and stop there when none comes back.
 */
#include "core/data/backup.h"

#include "core/cloud/gdrive.h"
#include "core/db/database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace orva::backup {

QString snapshot_database(const QString& source, const QString& target) {
    // The snapshot holds the whole file: owner-only from the start (VACUUM INTO fills an empty file).
    if (!database::create_owner_only_file(target)) return QStringLiteral("cannot create the snapshot file");
    sqlite3* db = nullptr;
    const QByteArray path = source.toUtf8();
    // SQLite can hand back a handle even when opening fails. It carries the error text and still
    // has to be closed; closing a null handle does nothing.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString error = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("cannot open the database");
        sqlite3_close(db);
        return error;
    }
    // The wait applies to each step, so the four attempts below can wait up to about 20 seconds in
    // all for a busy file.
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* stmt = nullptr;
    QString error;
    // The target is bound as a parameter, so a quote in the path cannot break the statement.
    if (sqlite3_prepare_v2(db, "VACUUM INTO ?", -1, &stmt, nullptr) != SQLITE_OK) {
        error = QString::fromUtf8(sqlite3_errmsg(db));
    } else {
        const QByteArray out = target.toUtf8();
        sqlite3_bind_text(stmt, 1, out.constData(), int(out.size()), SQLITE_TRANSIENT);
        // A writer that holds the file for longer than the busy wait is waited out a little more.
        int rc = SQLITE_BUSY;
        for (int attempt = 0; attempt < 4; ++attempt) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_BUSY && rc != SQLITE_LOCKED) break;
            // A statement must be reset before it is stepped again; the reset keeps the bound
            // path.
            sqlite3_reset(stmt);
        }
        // The message belongs to the connection, so it is copied before the statement and the
        // handle are released.
        if (rc != SQLITE_DONE) error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    // Finalizing comes first, because sqlite3_close refuses a connection with open statements.
    // After a failed prepare the statement is null and this does nothing.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return error;
}

Outcome run_backup(const gdrive::DriveSettings& cfg, const QString& refresh_token, const QString& db_file,
                   const std::function<void(const QString&)>& status) {
    // Calling an empty std::function would throw, so a caller without a status callback is served
    // by this test.
    auto say = [&](const QString& text) {
        if (status) status(text);
    };
    try {
        say(QStringLiteral("Refreshing Google Drive session..."));
        // The session is refreshed before any file work, so an expired login ends the job before a
        // copy is made. A reply without the key reads as empty text.
        const QString token = gdrive::refresh_access_token(cfg, refresh_token).value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) return {false, QStringLiteral("Failed to refresh session. Please reconnect Google Drive.")};
        say(QStringLiteral("Uploading database file..."));
        if (!QFileInfo::exists(db_file)) return {false, QStringLiteral("Database file not found at: ") + db_file};
        // The folder and the snapshot in it are removed when this object goes out of scope, on
        // each return and on an exception. The upload must therefore have finished by then.
        QTemporaryDir work;
        if (!work.isValid()) return {false, QStringLiteral("Error: cannot make a temporary folder")};
        const QString snapshot = QDir(work.path()).filePath(QStringLiteral("snapshot.ov"));
        const QString error = snapshot_database(db_file, snapshot);
        if (!error.isEmpty()) return {false, QStringLiteral("Error: ") + error};
        const gdrive::Reply r = gdrive::upload_db_to_drive(cfg, token, snapshot);
        if (r.status == 200) return {true, QStringLiteral("Backup uploaded successfully!")};
        return {false, QStringLiteral("Google Drive error: ") + QString::fromUtf8(r.body)};
    } catch (const std::exception& e) {
        // Turning the exception into an Outcome matters to BackupWorker: one that escaped
        // QThread::run would end the process.
        return {false, QStringLiteral("Error: ") + QString::fromUtf8(e.what())};
    }
}

BackupWorker::BackupWorker(gdrive::DriveSettings cfg, QString refresh_token, QObject* parent)
    : QThread(parent), cfg_(std::move(cfg)), refresh_token_(std::move(refresh_token)) {}

// Runs on the worker thread, using the settings and token copied in at construction. The signals
// are emitted from this thread, so a receiver living in another gets them queued under Qt's
// default connection.
void BackupWorker::run() {
    const Outcome o = run_backup(cfg_, refresh_token_, database::DB_FILE(), [this](const QString& t) { emit status(t); });
    emit result_ready(o.ok, o.message);
}

FetchBackupsWorker::FetchBackupsWorker(gdrive::DriveSettings cfg, QString refresh_token, QObject* parent)
    : QThread(parent), cfg_(std::move(cfg)), refresh_token_(std::move(refresh_token)) {}

void FetchBackupsWorker::run() {
    try {
        emit status(QStringLiteral("Refreshing Google Drive session..."));
        const QString token =
            gdrive::refresh_access_token(cfg_, refresh_token_).value(QStringLiteral("access_token")).toString();
        if (token.isEmpty()) {
            emit result_ready({}, QStringLiteral("Failed to refresh session. Please reconnect Google Drive."));
            return;
        }
        emit status(QStringLiteral("Searching for backups..."));
        const gdrive::Listing listing = gdrive::list_backups(cfg_, token);
        // A listing with an error is sent with no files, so a receiver never gets a partial list
        // beside an error text.
        emit result_ready(listing.error.isEmpty() ? listing.files : QVariantList(), listing.error);
    } catch (const std::exception& e) {
        emit result_ready({}, QStringLiteral("Error fetching backups: ") + QString::fromUtf8(e.what()));
    }
}

}  // namespace orva::backup
