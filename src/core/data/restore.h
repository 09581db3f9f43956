// Restoring the database file from a downloaded backup: the download lands beside the file, is
// checked (an SQLite file of this system, whole and sound), and only then replaces the file in one
// rename, the old file kept as "<file>.bak"; the schema upgrade runs at once on the restored file.
#pragma once
#include "core/cloud/gdrive.h"

#include <QString>
#include <QThread>
#include <functional>

namespace orva::restore {

// Empty text when the file at `path` can stand as this system's database: the SQLite header, a size
// that matches the header's page count, PRAGMA integrity_check "ok", and this system's tables.
QString check_backup_file(const QString& path);

// True when the current database file holds at least one user: a restore then needs an owner's
// user name and password of that file.
bool owner_required();
bool verify_owner(const QString& username, const QString& password);

struct Outcome {
    bool ok = false;
    QString message;
};
// Checks `downloaded` and swaps it in for the database file `db_file`. Any refusal leaves the
// database file as it was; the download is removed in every case.
Outcome replace_database(const QString& downloaded, const QString& db_file,
                         const std::function<void(const QString&)>& status = {});

class RestoreWorker : public QThread {
    Q_OBJECT
public:
    // The drive's settings, secrets among them, come as values read before the worker starts.
    RestoreWorker(gdrive::DriveSettings cfg, QString refresh_token, QString file_id, QObject* parent = nullptr);
signals:
    void status(const QString& text);
    void result_ready(bool success, const QString& message);

protected:
    void run() override;

private:
    gdrive::DriveSettings cfg_;
    QString refresh_token_;
    QString file_id_;
};

}  // namespace orva::restore
