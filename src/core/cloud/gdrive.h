// The cloud-drive client: the browser sign-in's pieces (PKCE pair, state, authorisation address,
// code exchange), token refresh and revocation, the account's e-mail, the backup folder, the
// multipart upload, the listing and the download of backups. Endpoints and the client id are
// settings; the client secret and the refresh token live in the credential store, never in code
// or in the plain settings.
#pragma once
#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <functional>
#include <utility>

class QIODevice;

namespace orva::gdrive {

struct DriveSettings {
    QString auth_url;      // authorisation endpoint, opened in the browser
    QString token_url;     // OAuth token endpoint (exchange and refresh)
    QString userinfo_url;  // user-info endpoint (the account's e-mail)
    QString revoke_url;    // token revocation endpoint
    QString files_url;     // drive files endpoint (folder lookup and creation, listing, download)
    QString upload_url;    // multipart upload endpoint
    QString client_id;
    QString client_secret;  // from the credential store
    QString scopes;
    int redirect_port = 49152;  // 0: any free loopback port (tests)
};
// Read from the platform settings store, organisation "OrvaSystem", application "Backup"; the client
// secret from the credential store (an older installation's clear value is moved there first).
DriveSettings drive_settings();

// Credential-store keys. The refresh token's entry is the connection: no entry, no account.
inline constexpr const char* kRefreshTokenKey = "gdrive-refresh-token";
inline constexpr const char* kClientSecretKey = "gdrive-client-secret";

inline constexpr const char* kFolderName = "Orva System Backups";
inline constexpr const char* kFolderMime = "application/vnd.google-apps.folder";
inline constexpr const char* kBackupPrefix = "OrvaSystem_Backup_";

// The automatic backup switch: on only when the stored text is exactly "true".
bool auto_backup_enabled();
void set_auto_backup_enabled(bool on);

// The stored connection. A refresh token found in clear text in the settings store (an older
// installation) is moved into the credential store at once and removed there.
QString stored_refresh_token();
QString stored_email();
// False when the credential store refused the token; then nothing is stored.
bool store_connection(const QString& refresh_token, const QString& email);
void forget_connection();

// ---- sign-in

// (verifier, challenge): 64 secure random bytes as URL-safe Base64 without padding (86 characters),
// and the URL-safe Base64 of the verifier's SHA-256 without "=" (43 characters).
std::pair<QString, QString> generate_pkce_pair();
// A fresh OAuth state value: 32 secure random bytes as URL-safe text.
QString new_state();
QString redirect_uri(int port);
// The authorisation address with its nine parameters in the fixed order.
QString authorization_url(const DriveSettings& cfg, const QString& redirect, const QString& challenge,
                          const QString& state);
// Both post the token endpoint and return its decoded JSON reply, whatever its status. They throw
// std::runtime_error when the endpoint cannot be reached or the reply is not JSON.
// `cfg` is read on the interface thread (drive_settings()) and handed on: a worker never reads the
// credential store itself.
QVariantMap exchange_code(const DriveSettings& cfg, const QString& code, const QString& code_verifier,
                          const QString& redirect);
QVariantMap refresh_access_token(const DriveSettings& cfg, const QString& refresh_token);
// The account's e-mail, or empty text on any failure.
QString get_user_email(const DriveSettings& cfg, const QString& access_token);
// Revokes the token at the provider; false when that could not be done.
bool revoke_token(const DriveSettings& cfg, const QString& token);

// ---- drive

struct Reply {
    int status = 0;
    QByteArray body;
};

// The backup folder's id (created when the search finds none), or empty text.
QString get_or_create_backup_folder(const DriveSettings& cfg, const QString& access_token);
// "OrvaSystem_Backup_<yyyyMMdd_HHmmss>.ov" at the local time now.
QString backup_file_name();
// The upload's metadata part: members name, description and (with a folder) parents, in that order.
QByteArray upload_metadata(const QString& name, const QString& folder_id);
// One multipart upload of the file into the backup folder (its top level of the drive when no
// folder could be had). Throws std::runtime_error on a network failure.
Reply upload_db_to_drive(const DriveSettings& cfg, const QString& access_token, const QString& filepath);
// The backup files of the folder, newest first: {files} or an error text.
struct Listing {
    QVariantList files;  // maps with id, name, size, createdTime
    QString error;
};
Listing list_backups(const DriveSettings& cfg, const QString& access_token);
// Streams one file's content into `out`. Status 200 and the bytes written, or the reply's status
// and body. `expected` is set to the announced length (-1 when none). Throws on a network failure.
struct Download {
    int status = 0;
    QByteArray error_body;
    qint64 written = 0;
    qint64 expected = -1;
};
Download download_file(const DriveSettings& cfg, const QString& access_token, const QString& file_id,
                       QIODevice& out);

// The program's icon file as Base64 text, or empty text.
QString get_icon_base64();

}  // namespace orva::gdrive
