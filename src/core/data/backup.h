// Backups to the cloud drive: a consistent snapshot of the database file (taken while others may be
// writing it) is uploaded, never the live file. Used by the backup page, the restore page's listing
// and the close-time backup.
#pragma once
#include "core/cloud/gdrive.h"

#include <QString>
#include <QThread>
#include <QVariantList>
#include <functional>

namespace orva::backup {

// Writes a consistent copy of the database at `source` to `target` (which must not exist) through
// SQLite's VACUUM INTO, waiting for writers as a session does. Empty text on success, else the error.
QString snapshot_database(const QString& source, const QString& target);

struct Outcome {
    bool ok = false;
    QString message;
};
// The whole job of "Backup Now": refresh, snapshot of `db_file` into a private temporary folder,
// upload, removal of the snapshot. `status` gets each step's text before the step. The drive's
// settings, secrets among them, come as values read before the job started.
Outcome run_backup(const gdrive::DriveSettings& cfg, const QString& refresh_token, const QString& db_file,
                   const std::function<void(const QString&)>& status = {});

class BackupWorker : public QThread {
    Q_OBJECT
public:
    BackupWorker(gdrive::DriveSettings cfg, QString refresh_token, QObject* parent = nullptr);
signals:
    void status(const QString& text);
    void result_ready(bool success, const QString& message);

protected:
    void run() override;

private:
    gdrive::DriveSettings cfg_;
    QString refresh_token_;
};

// Lists the backup folder, newest first.
class FetchBackupsWorker : public QThread {
    Q_OBJECT
public:
    FetchBackupsWorker(gdrive::DriveSettings cfg, QString refresh_token, QObject* parent = nullptr);
signals:
    void status(const QString& text);
    void result_ready(const QVariantList& files, const QString& error_msg);

protected:
    void run() override;

private:
    gdrive::DriveSettings cfg_;
    QString refresh_token_;
};

}  // namespace orva::backup
