// The cloud-drive side of database backups: the stored connection and the two calls the
// close-time backup makes. Endpoints and the OAuth client are settings, never code.
#pragma once
#include <QString>
#include <QVariantMap>

namespace orva::gdrive {

struct DriveSettings {
    QString token_url;      // OAuth token endpoint
    QString files_url;      // drive files endpoint (folder lookup and creation)
    QString upload_url;     // multipart upload endpoint
    QString client_id;
    QString client_secret;
};
// Read from the platform settings store, organisation "OrvaSystem", application "Backup"; the client
// secret from the credential store in force under kClientSecretKey. A secret an older installation
// left in the settings store is moved into the credential store and removed from the settings.
DriveSettings drive_settings();
inline constexpr const char* kClientSecretKey = "gdrive-client-secret";

// The automatic backup switch: on only when the stored text is exactly "true".
bool auto_backup_enabled();
// The key under which the connected account's refresh token lies in the credential store
// (a secret: never in the settings store). No entry means no account is connected.
inline constexpr const char* kRefreshTokenKey = "gdrive-refresh-token";

// Posts the token endpoint with the refresh token; the decoded JSON reply (holding
// "access_token" on success). Throws std::runtime_error on a network failure or a reply that is not JSON.
QVariantMap refresh_access_token(const QString& refresh_token);

// Uploads the file into the "Orva System Backups" folder (created when missing; the drive's top level
// when both the lookup and the creation fail). Returns the HTTP status; throws on a network failure.
int upload_db_to_drive(const QString& access_token, const QString& filepath);

}  // namespace orva::gdrive
