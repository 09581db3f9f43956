#include "core/cloud/gdrive.h"

#include "core/access/credential_store.h"
#include "core/common/clock.h"
#include "core/cloud/net.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>
#include <stdexcept>

namespace orva::gdrive {
namespace {

QSettings backup_store() { return QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Backup")); }

struct Reply {
    int status = 0;
    QByteArray body;
};

// One blocking request on a fresh manager (a failed TLS handshake spoils a manager for later requests).
Reply send(const std::function<QNetworkReply*(QNetworkAccessManager&)>& start, int timeout_ms) {
    QNetworkAccessManager nam;
    // Tokens travel in every request: never in the clear to another machine, never after a redirect.
    nam.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply* reply = start(nam);
    net::wait_for(reply, timeout_ms);
    Reply r;
    r.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.body = reply->readAll();
    const bool network_failure = reply->error() != QNetworkReply::NoError && r.status == 0;
    const QString error = reply->errorString();
    reply->deleteLater();
    if (network_failure) throw std::runtime_error(error.toStdString());
    return r;
}

void require_secure(const QString& url) {
    if (!net::is_secure_address(QUrl(url)))
        throw std::runtime_error("the cloud drive address is not a secure (https) address");
}

QNetworkRequest bearer(const QString& url, const QString& token) {
    QNetworkRequest req{QUrl(url)};
    req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    return req;
}

QString find_or_create_folder(const DriveSettings& cfg, const QString& token) {
    const QString name = QStringLiteral("Orva System Backups");
    try {
        QUrl url(cfg.files_url);
        QUrlQuery q;
        q.addQueryItem(QStringLiteral("q"), QStringLiteral("name='%1' and mimeType='application/vnd.google-apps.folder' "
                                                           "and trashed=false").arg(name));
        q.addQueryItem(QStringLiteral("fields"), QStringLiteral("files(id,name)"));
        url.setQuery(q);
        Reply r = send([&](QNetworkAccessManager& nam) { return nam.get(bearer(url.toString(), token)); }, 15000);
        const QJsonArray files = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("files")).toArray();
        if (r.status == 200 && !files.isEmpty()) return files.first().toObject().value(QStringLiteral("id")).toString();
    } catch (const std::exception&) {
    }
    try {
        QJsonObject meta{{"name", name}, {"mimeType", "application/vnd.google-apps.folder"}};
        Reply r = send(
            [&](QNetworkAccessManager& nam) {
                QNetworkRequest req = bearer(cfg.files_url, token);
                req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
                return nam.post(req, QJsonDocument(meta).toJson(QJsonDocument::Compact));
            },
            15000);
        if (r.status >= 200 && r.status < 300) return QJsonDocument::fromJson(r.body).object().value("id").toString();
    } catch (const std::exception&) {
    }
    return {};
}

}  // namespace

namespace {
QString client_secret(QSettings& s) {
    const auto secrets = secret_store();
    const QString key = QString::fromLatin1(kClientSecretKey);
    const QString legacy = s.value(QStringLiteral("client_secret")).toString();
    if (!legacy.isEmpty()) {
        // Left in clear by an older installation: it stays in the settings only until the store holds it.
        if (secrets && secrets->write(key, legacy) == CredentialStore::Status::Ok) s.remove(QStringLiteral("client_secret"));
        return legacy;
    }
    QString secret;
    if (!secrets || secrets->read(key, secret) != CredentialStore::Status::Ok) return {};
    return secret;
}
}  // namespace

DriveSettings drive_settings() {
    QSettings s = backup_store();
    return {s.value(QStringLiteral("token_url")).toString(), s.value(QStringLiteral("files_url")).toString(),
            s.value(QStringLiteral("upload_url")).toString(), s.value(QStringLiteral("client_id")).toString(),
            client_secret(s)};
}

bool auto_backup_enabled() {
    return backup_store().value(QStringLiteral("gdrive_auto_backup"), QStringLiteral("false")).toString() ==
           QLatin1String("true");
}

QVariantMap refresh_access_token(const QString& refresh_token) {
    const DriveSettings cfg = drive_settings();
    if (cfg.token_url.isEmpty()) throw std::runtime_error("the cloud drive is not configured");
    require_secure(cfg.token_url);
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), refresh_token);
    form.addQueryItem(QStringLiteral("client_id"), cfg.client_id);
    form.addQueryItem(QStringLiteral("client_secret"), cfg.client_secret);
    Reply r = send(
        [&](QNetworkAccessManager& nam) {
            QNetworkRequest req{QUrl(cfg.token_url)};
            req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
            return nam.post(req, form.toString(QUrl::FullyEncoded).toUtf8());
        },
        0);
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(r.body, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) throw std::runtime_error("token reply is not JSON");
    return doc.object().toVariantMap();
}

int upload_db_to_drive(const QString& access_token, const QString& filepath) {
    const DriveSettings cfg = drive_settings();
    require_secure(cfg.upload_url);
    const QString folder = net::is_secure_address(QUrl(cfg.files_url)) ? find_or_create_folder(cfg, access_token) : QString();
    QFile file(filepath);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read " + filepath.toStdString());
    const QByteArray bytes = file.readAll();
    QJsonObject meta{{"name", QStringLiteral("OrvaSystem_Backup_") +
                                  clock::now_local().toString(QStringLiteral("yyyyMMdd_HHmmss")) + QStringLiteral(".ov")},
                     {"description", "Orva System Database Backup"}};
    if (!folder.isEmpty()) meta.insert(QStringLiteral("parents"), QJsonArray{folder});
    Reply r = send(
        [&](QNetworkAccessManager& nam) {
            auto* multi = new QHttpMultiPart(QHttpMultiPart::RelatedType);
            QHttpPart meta_part;
            meta_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=UTF-8"));
            meta_part.setBody(QJsonDocument(meta).toJson(QJsonDocument::Compact));
            QHttpPart file_part;
            file_part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/octet-stream"));
            file_part.setBody(bytes);
            multi->append(meta_part);
            multi->append(file_part);
            QNetworkReply* reply = nam.post(bearer(cfg.upload_url, access_token), multi);
            multi->setParent(reply);
            return reply;
        },
        60000);
    return r.status;
}

}  // namespace orva::gdrive
