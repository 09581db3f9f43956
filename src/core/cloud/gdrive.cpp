/*
 * Talks to an OAuth provider and a cloud drive, blocking the calling thread while a request runs.
 * Sign-in builds a PKCE pair and a state, puts them into an address for the browser and trades the
 * returned code for tokens; the access token then goes into the drive calls. Requests pass through
 * send(), which throws on a time-out or when no HTTP status arrived and otherwise returns the
 * status for the caller to judge. Secrets come from the credential store, endpoints from the
 * settings store. Upload and listing both resolve the backup folder first.
 */
#include "core/cloud/gdrive.h"

#include "core/access/credential_store.h"
#include "core/common/clock.h"
#include "core/cloud/net.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QSettings>
#include <stdexcept>

namespace orva::gdrive {
namespace {

QSettings backup_store() { return QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")); }

// Moves a secret that an older installation kept in the settings store into the credential store.
// The clear value leaves the settings only once the store has taken it, so a store that refuses it
// loses nothing.
QString secret(const char* store_key, const QString& clear_key) {
    const QString key = QString::fromLatin1(store_key);
    auto store = secret_store();
    // The settings are looked at first: while a clear value is there it wins over whatever the
    // credential store holds.
    const QString clear = backup_store().value(clear_key).toString();
    if (!clear.isEmpty()) {
        if (store)
            store->write_async(key, clear, [clear_key, clear](CredentialStore::Status status) {
                if (status != CredentialStore::Status::Ok) return;
                // Read again because the value may have changed while the write ran; only the text
                // that was stored is removed, a newer one stays.
                QSettings s = backup_store();
                if (s.value(clear_key).toString() == clear) s.remove(clear_key);
            });
        return clear;
    }
    QString value;
    if (!store || store->read(key, value) != CredentialStore::Status::Ok) return {};
    return value;
}

// One request on a fresh manager (a failed TLS handshake spoils a manager for later requests).
// `idle_ms` bounds the connection and each wait for data; 0 is no limit.
Reply send(const std::function<QNetworkReply*(QNetworkAccessManager&)>& start, int idle_ms,
           const std::function<void(QNetworkReply*)>& on_data = {}) {
    QNetworkAccessManager nam;
    // Tokens travel in every request: never in the clear to another machine, never after a redirect.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The reply must be created on this manager, which ends with the function, so whatever is
    // needed later is copied out below.
    QNetworkReply* reply = start(nam);
    const bool timed_out = net::wait_idle(reply, idle_ms, on_data);
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (!on_data) r.body = reply->readAll();
    // Qt reports an error for HTTP statuses such as 404 too, but then the status is not 0 and the
    // reply is returned. A refused connection has status 0 and throws; a time-out throws even when
    // a status had arrived.
    const bool network_failure = (reply->error() != QNetworkReply::NoError && r.status == 0) || timed_out;
    const QString error = timed_out ? QStringLiteral("the request timed out") : reply->errorString();
    reply->deleteLater();
    if (network_failure) throw std::runtime_error(error.toStdString());
    return r;
}

// Called before a request is built, so no token or secret leaves for an unfit address. An unset
// address has no host and is refused too.
void require_secure(const QString& url) {
    if (!net::is_secure_address(QUrl(url)))
        throw std::runtime_error("the cloud drive address is not configured or not a secure (https) address");
}

QNetworkRequest bearer(const QUrl& url, const QString& token) {
    QNetworkRequest req{url};
    req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return req;
}

// application/x-www-form-urlencoded in the order given, every reserved character escaped.
QByteArray form_body(const std::vector<std::pair<const char*, QString>>& fields) {
    // Names are not escaped, so they must be plain literals. For example a with "x y" and b with
    // "1&2" give a=x%20y&b=1%262.
    QByteArray out;
    for (const auto& [name, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// A query of names and values in the order given, every reserved character of a value escaped.
void set_query(QUrl& url, const std::vector<std::pair<const char*, QString>>& items) {
    // The text is escaped already and pure ASCII, so Latin-1 loses nothing; a decoded mode would
    // escape its percent signs a second time.
    url.setQuery(QString::fromLatin1(form_body(items)), QUrl::StrictMode);
}

// The status is not looked at: an error reply in JSON comes back as an ordinary map, so the caller
// must check for the member it needs. An empty body or a JSON array throws.
QVariantMap post_token(const DriveSettings& cfg, const QByteArray& body) {
    require_secure(cfg.token_url);
    Reply r = send(
        [&](QNetworkAccessManager& nam) {
            QNetworkRequest req{QUrl(cfg.token_url)};
            req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            return nam.post(req, body);
        },
        60000);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) throw std::runtime_error("the token reply is not JSON");
    return doc.object().toVariantMap();
}

QString base64url(const QByteArray& bytes) {
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Filled in 32-bit words from the system's secure generator, so `n` must be a multiple of 4: 64
// bytes are 16 words. With another length the last bytes would stay uninitialised.
QByteArray random_bytes(int n) {
    QByteArray out(n, Qt::Uninitialized);
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(out.data()),
                                         reinterpret_cast<quint32*>(out.data()) + n / 4);
    return out;
}

}  // namespace

DriveSettings drive_settings() {
    QSettings s = backup_store();
    DriveSettings d;
    d.auth_url = s.value(QStringLiteral("auth_url")).toString();
    d.token_url = s.value(QStringLiteral("token_url")).toString();
    d.userinfo_url = s.value(QStringLiteral("userinfo_url")).toString();
    d.revoke_url = s.value(QStringLiteral("revoke_url")).toString();
    d.files_url = s.value(QStringLiteral("files_url")).toString();
    d.upload_url = s.value(QStringLiteral("upload_url")).toString();
    d.client_id = s.value(QStringLiteral("client_id")).toString();
    d.scopes = s.value(QStringLiteral("scopes")).toString();
    d.redirect_port = s.value(QStringLiteral("redirect_port"), 49152).toInt();
    d.client_secret = secret(kClientSecretKey, QStringLiteral("client_secret"));
    return d;
}

bool auto_backup_enabled() {
    return backup_store().value(QStringLiteral("gdrive_auto_backup"), QStringLiteral("false")).toString() ==
           QLatin1String("true");
}

void set_auto_backup_enabled(bool on) {
    backup_store().setValue(QStringLiteral("gdrive_auto_backup"), on ? QStringLiteral("true") : QStringLiteral("false"));
}

QString stored_refresh_token() { return secret(kRefreshTokenKey, QStringLiteral("gdrive_refresh_token")); }

QString stored_email() { return backup_store().value(QStringLiteral("gdrive_email")).toString(); }

bool store_connection(const QString& refresh_token, const QString& email) {
    auto store = secret_store();
    // The token goes first because the rest depends on it: on refusal the settings keep their
    // former e-mail and clear token.
    if (!store || store->write(QString::fromLatin1(kRefreshTokenKey), refresh_token) != CredentialStore::Status::Ok)
        return false;
    QSettings s = backup_store();
    // A clear token left here would be preferred by secret(), which would then write it over the
    // one just stored.
    s.remove(QStringLiteral("gdrive_refresh_token"));
    s.setValue(QStringLiteral("gdrive_email"), email);
    return true;
}

void forget_connection() {
    if (auto store = secret_store()) store->remove(QString::fromLatin1(kRefreshTokenKey));
    // The clear copy has to go as well, or secret() would return it and move it back into the
    // credential store.
    QSettings s = backup_store();
    s.remove(QStringLiteral("gdrive_refresh_token"));
    s.remove(QStringLiteral("gdrive_email"));
}

std::pair<QString, QString> generate_pkce_pair() {
    const QString verifier = base64url(random_bytes(64));
    // The hash covers the verifier's text, not the 64 raw bytes, because the provider repeats it
    // over the text that exchange_code() sends.
    const QString challenge = base64url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
    return {verifier, challenge};
}

QString new_state() { return base64url(random_bytes(32)); }

// `port` must be the one the listener really got, as 0 lets the system pick. The same text has to
// go to authorization_url() and exchange_code().
QString redirect_uri(int port) { return QStringLiteral("http://localhost:%1").arg(port); }

QString authorization_url(const DriveSettings& cfg, const QString& redirect, const QString& challenge,
                          const QString& state) {
    QUrl url(cfg.auth_url);
    // Offline access asks for a refresh token, and the consent prompt makes Google issue one again
    // to an account that has agreed before. Only the challenge goes out here; the verifier is held
    // back for exchange_code().
    set_query(url, {{"client_id", cfg.client_id},
                    {"redirect_uri", redirect},
                    {"response_type", QStringLiteral("code")},
                    {"scope", cfg.scopes},
                    {"access_type", QStringLiteral("offline")},
                    {"prompt", QStringLiteral("consent")},
                    {"code_challenge", challenge},
                    {"code_challenge_method", QStringLiteral("S256")},
                    {"state", state}});
    return url.toString(QUrl::FullyEncoded);
}

QVariantMap exchange_code(const DriveSettings& cfg, const QString& code, const QString& code_verifier,
                          const QString& redirect) {
    // `code_verifier` must belong to the challenge sent earlier and `redirect` must be unchanged,
    // otherwise the provider refuses the code.
    return post_token(cfg, form_body({{"code", code},
                                 {"client_id", cfg.client_id},
                                 {"client_secret", cfg.client_secret},
                                 {"redirect_uri", redirect},
                                 {"grant_type", QStringLiteral("authorization_code")},
                                 {"code_verifier", code_verifier}}));
}

QVariantMap refresh_access_token(const DriveSettings& cfg, const QString& refresh_token) {
    return post_token(cfg, form_body({{"refresh_token", refresh_token},
                                 {"client_id", cfg.client_id},
                                 {"client_secret", cfg.client_secret},
                                 {"grant_type", QStringLiteral("refresh_token")}}));
}

QString get_user_email(const DriveSettings& cfg, const QString& access_token) {
    try {
        require_secure(cfg.userinfo_url);
        Reply r = send([&](QNetworkAccessManager& nam) { return nam.get(bearer(QUrl(cfg.userinfo_url), access_token)); },
                       10000);
        if (r.status != 200) return {};
        // A body that is not JSON gives an empty object and a missing member an empty value, so
        // both end as empty text.
        return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("email")).toString();
    } catch (const std::exception&) {
        return {};
    }
}

// An unfit address, a time-out and a lost connection end in the catch, so the caller gets false
// and no exception.
bool revoke_token(const DriveSettings& cfg, const QString& token) {
    try {
        require_secure(cfg.revoke_url);
        Reply r = send(
            [&](QNetworkAccessManager& nam) {
                QNetworkRequest req{QUrl(cfg.revoke_url)};
                req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
                return nam.post(req, form_body({{"token", token}}));
            },
            10000);
        // A token the provider no longer knows is as good as revoked.
        return r.status == 200 || r.status == 400;
    } catch (const std::exception&) {
        return false;
    }
}

QString get_or_create_backup_folder(const DriveSettings& cfg, const QString& access_token) {
    // Returns where require_secure() would throw, because callers treat an empty id as having no
    // folder.
    if (!net::is_secure_address(QUrl(cfg.files_url))) return {};
    const QString name = QString::fromLatin1(kFolderName);
    try {
        QUrl url(cfg.files_url);
        set_query(url, {{"q", QStringLiteral("name='%1' and mimeType='%2' and trashed=false").arg(name, kFolderMime)},
                        {"spaces", QStringLiteral("drive")},
                        {"fields", QStringLiteral("files(id)")}});
        Reply r = send([&](QNetworkAccessManager& nam) { return nam.get(bearer(url, access_token)); }, 15000);
        const QJsonArray files = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("files")).toArray();
        if (r.status == 200 && !files.isEmpty()) return files.first().toObject().value(QStringLiteral("id")).toString();
    } catch (const std::exception&) {
    }
    // Reached when the search found nothing, answered with another status or threw; its exception
    // is swallowed so that creation still gets its try.
    try {
        QJsonObject meta{{"name", name}, {"mimeType", QString::fromLatin1(kFolderMime)}};
        Reply r = send(
            [&](QNetworkAccessManager& nam) {
                QNetworkRequest req = bearer(QUrl(cfg.files_url), access_token);
                req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                return nam.post(req, QJsonDocument(meta).toJson(QJsonDocument::Compact));
            },
            15000);
        if (r.status == 200) return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("id")).toString();
    } catch (const std::exception&) {
    }
    return {};
}

// One JSON string, escaped as the JSON writer does.
static QByteArray json_string(const QString& text) {
    // The text is wrapped in an array and the brackets are cut off: a"b is written as ["a\"b"], 8
    // bytes, of which the middle 6 are kept. The indented form would add line breaks inside the
    // brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray upload_metadata(const QString& name, const QString& folder_id) {
    // Written by hand: a JSON object would put its members in alphabetical order.
    QByteArray out = "{\"name\":" + json_string(name) + ",\"description\":" +
                     json_string(QStringLiteral("Orva System Database Backup"));
    if (!folder_id.isEmpty()) out += ",\"parents\":[" + json_string(folder_id) + "]";
    return out + "}";
}

QString backup_file_name() {
    // The stamp has a fixed width and runs from year down to second, so sorting by name is sorting
    // by time, which list_backups() relies on. The time 07:08:09 gives 070809, zeros kept.
    return QString::fromLatin1(kBackupPrefix) + clock::now_local().toString(QStringLiteral("yyyyMMdd_HHmmss")) +
           QStringLiteral(".ov");
}

Reply upload_db_to_drive(const DriveSettings& cfg, const QString& access_token, const QString& filepath) {
    const QString name = backup_file_name();
    require_secure(cfg.upload_url);
    const QString folder = get_or_create_backup_folder(cfg, access_token);
    // Nothing owns the file until the request is started, so a failed open has to delete it by
    // hand.
    auto* file = new QFile(filepath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        throw std::runtime_error("cannot read " + filepath.toStdString());
    }
    const QByteArray meta = upload_metadata(name, folder);
    // The 60 seconds bound each pause, not the whole upload, so a large file may take longer while
    // bytes keep moving.
    return send(
        [&](QNetworkAccessManager& nam) {
            auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
            QHttpPart meta_part;
            meta_part.setHeader(QNetworkRequest::ContentDispositionHeader,
                                QStringLiteral("form-data; name=\"data\"; filename=\"metadata\""));
            meta_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
            meta_part.setBody(meta);
            QHttpPart file_part;
            file_part.setHeader(QNetworkRequest::ContentDispositionHeader,
                                QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(name));
            file_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
            // Streamed from the file, never held whole in memory.
            file_part.setBodyDevice(file);
            // Ownership forms a chain: the reply owns the multipart, which owns the file. The body
            // is read during the transfer, so both must live as long as the reply.
            file->setParent(multi);
            multi->append(meta_part);
            multi->append(file_part);
            QNetworkReply* reply = nam.post(bearer(QUrl(cfg.upload_url), access_token), multi);
            multi->setParent(reply);
            return reply;
        },
        60000);
}

Listing list_backups(const DriveSettings& cfg, const QString& access_token) {
    Listing out;
    // The lookup also creates the folder, so a new account gets one here and an empty listing. No
    // id means that creation failed too.
    const QString folder = get_or_create_backup_folder(cfg, access_token);
    if (folder.isEmpty()) {
        out.error = QStringLiteral("Backup folder 'Orva System Backups' not found in Google Drive.");
        return out;
    }
    require_secure(cfg.files_url);
    QUrl url(cfg.files_url);
    QString escaped = folder;
    // Backslashes are doubled first; the other way round, those added before quotes would be
    // doubled as well and the quote would end the text. For example a'b becomes a\'b.
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    // Both values go into one arg() call, so a percent sign in the id is not taken for a
    // placeholder.
    set_query(url, {{"q", QStringLiteral("'%1' in parents and name contains '%2' and trashed=false")
                              .arg(escaped, QString::fromLatin1(kBackupPrefix))},
                    {"orderBy", QStringLiteral("name desc")},
                    {"fields", QStringLiteral("files(id, name, size, createdTime)")}});
    Reply r = send([&](QNetworkAccessManager& nam) { return nam.get(bearer(url, access_token)); }, 30000);
    if (r.status != 200) {
        out.error = QStringLiteral("Google Drive error: ") + QString::fromUtf8(r.body);
        return out;
    }
    out.files = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("files")).toArray().toVariantList();
    return out;
}

Download download_file(const DriveSettings& cfg, const QString& access_token, const QString& file_id,
                       QIODevice& out) {
    require_secure(cfg.files_url);
    QString base = cfg.files_url;
    if (!base.endsWith(QLatin1Char('/'))) base += QLatin1Char('/');
    // The id is one path segment, whatever it holds.
    QUrl url(base + QString::fromLatin1(QUrl::toPercentEncoding(file_id)) + QStringLiteral("?alt=media"),
             QUrl::StrictMode);
    Download d;
    bool ok_status = false;
    bool status_known = false;
    QString write_error;
    Reply r;
    try {
        r = send([&](QNetworkAccessManager& nam) { return nam.get(bearer(url, access_token)); }, 120000,
         [&](QNetworkReply* reply) {
             // The headers are in by the time body data arrives, so status and length are taken
             // once, at the first call.
             if (!status_known) {
                 d.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                 const QVariant len = reply->header(QNetworkRequest::ContentLengthHeader);
                 d.expected = len.isValid() ? len.toLongLong() : -1;
                 ok_status = d.status == 200;
                 status_known = true;
             }
             // Drains what has arrived: 20000 waiting bytes take three reads, 8192, 8192 and 3616.
             // An empty read leaves the loop, which would otherwise spin.
             while (reply->bytesAvailable() > 0) {
                 const QByteArray piece = reply->read(8192);
                 if (piece.isEmpty()) break;
                 if (!ok_status) {
                     d.error_body += piece;
                 } else {
                     if (out.write(piece) != piece.size()) {
                         // The text is saved before the abort ends the wait. With status 200
                         // already known, send() does not count the abort as a network failure, so
                         // the check after the call has to report it.
                         write_error = out.errorString();
                         reply->abort();
                         return;
                     }
                     d.written += piece.size();
                 }
             }
         });
    } catch (const std::exception&) {
        if (write_error.isEmpty()) throw;
    }
    if (!write_error.isEmpty()) throw std::runtime_error(write_error.toStdString());
    // Without a body the callback never ran, so the status comes from send() and `expected` keeps
    // its -1.
    if (!status_known) d.status = r.status;
    return d;
}

QString get_icon_base64() {
    // applicationDirPath() needs an application object; without one the working directory is
    // searched.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    QFile f(QDir(dir).filePath(QStringLiteral("icon.png")));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(f.readAll().toBase64());
}

}  // namespace orva::gdrive
