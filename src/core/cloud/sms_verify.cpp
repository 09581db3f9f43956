/*
 * Sends form-encoded POSTs to the verification service and turns the JSON answers into a
 * CallResult. Sending, checking and cancelling all go through post(), which takes the settings in
 * force, adds the credentials and blocks until an answer or the time limit. The settings are
 * cached in one mutex-guarded variable that is filled on first use. A check or a cancel needs the
 * request id that a successful send returned.
 */
#include "core/cloud/sms_verify.h"

#include "core/access/credential_store.h"
#include "core/cloud/net.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QUrl>
#include <optional>
#include <utility>
#include <vector>

namespace orva::sms {
namespace {

// Guards g_settings. sms_settings() holds it during the load as well, so load_sms_settings() must
// not lock it: a QMutex is not recursive and the thread would block itself.
QMutex g_mutex;
// Empty means that the next sms_settings() call reads the stores again.
std::optional<SmsSettings> g_settings;

// On each return from post() either `json` or `failure` is set, so a caller that finds no `json`
// has a sentence to show.
struct Reply {
    bool answered = false;  // an HTTP status came back
    int status = 0;
    std::optional<QJsonObject> json;  // the body when it is a JSON object
    QString failure;                  // why nothing usable came back
};

// Percent-encodes every reserved character, '+' included, so a secret survives form decoding.
QByteArray form_body(const std::vector<std::pair<QString, QString>>& fields) {
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty()) body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// Short descriptions that never repeat the address or the parameters of the request.
QString describe(QNetworkReply::NetworkError error, bool timed_out) {
    // The time limit wins over the error code, so a wait that ran out reads the same whatever
    // error the reply carries.
    if (timed_out) return QStringLiteral("The verification service did not answer in time.");
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
        return QStringLiteral("Could not reach the verification service. Please check the internet connection.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("The secure connection to the verification service failed.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("The verification service did not answer in time.");
    default:
        return QStringLiteral("The request to the verification service failed.");
    }
}

// One form POST, waiting on the calling thread at most `timeout_ms`.
Reply post(const char* path, std::vector<std::pair<QString, QString>> fields, int timeout_ms) {
    // One copy serves the whole call, so settings changed during the wait do not affect this
    // request.
    const SmsSettings cfg = sms_settings();
    Reply r;
    if (!cfg.configured()) {
        r.failure = QStringLiteral("The SMS verification service is not set up on this computer.");
        return r;
    }
    // Both inserts go to the front, so the body starts with api_key, then api_secret, then the
    // caller's fields.
    fields.insert(fields.begin(), {QStringLiteral("api_secret"), cfg.api_secret});
    fields.insert(fields.begin(), {QStringLiteral("api_key"), cfg.api_key});

    QString base = cfg.base_url;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    const QUrl url(base + QLatin1String(path));
    // Tested before anything is sent, so an address refused here never receives the credentials.
    if (!net::is_secure_address(url)) {
        r.failure = QStringLiteral("The SMS verification service must be reached over a secure (https) address.");
        return r;
    }
    QNetworkRequest req{url};
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // A redirect would carry the credentials to another place; treat it as an answer instead.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    // A fresh manager per call: a failed TLS handshake spoils a manager for later requests.
    QNetworkAccessManager nam;
    QNetworkReply* reply = nam.post(req, form_body(fields));
    // The flag keeps clicks and key presses out of the waiting event loop, so the user cannot
    // start another action in the middle of this call.
    const bool timed_out = net::wait_for(reply, timeout_ms, QEventLoop::ExcludeUserInputEvents);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // After a timeout even a status that has arrived is ignored, because the body may be
    // incomplete. An HTTP error such as 404 does count as answered, and the callers word it from
    // `status`.
    if (!timed_out && status.isValid()) {
        r.answered = true;
        r.status = status.toInt();
        QJsonParseError perr{};
        const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll(), &perr);
        if (perr.error == QJsonParseError::NoError && doc.isObject()) r.json = doc.object();
        else r.failure = QStringLiteral("The verification service sent a reply that could not be read.");
    } else {
        r.failure = describe(reply->error(), timed_out);
    }
    // Deleted while `nam`, its parent, still exists; nothing may use `reply` after this.
    delete reply;
    return r;
}

// The service's status may come as the text "0" or the number 0, and both give "0" here. A missing
// member or another kind gives an empty text, which the callers treat as a refusal.
QString text_of(const QJsonObject& o, const char* key) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isString()) return v.toString();
    if (v.isDouble()) return QString::number(v.toInteger());
    return QString();
}

}  // namespace

SmsSettings load_sms_settings() {
    QSettings store(QStringLiteral("OrvaSystem"), QStringLiteral("SmsVerify"));
    QString secret;
    if (auto secrets = secret_store()) {
        // A secret that could not be read is left empty, so configured() is false and post()
        // refuses before touching the network.
        if (secrets->read(QString::fromLatin1(kApiSecretKey), secret) != CredentialStore::Status::Ok) secret.clear();
    }
    return SmsSettings{store.value(QStringLiteral("base_url")).toString().trimmed(),
                       store.value(QStringLiteral("api_key")).toString().trimmed(), secret.trimmed()};
}

SmsSettings sms_settings() {
    QMutexLocker lock(&g_mutex);
    if (g_settings) return *g_settings;
    const SmsSettings loaded = load_sms_settings();
    // Kept only once the credential store has told what it holds; until then the secret may be missing.
    const auto secrets = secret_store();
    // With a store that is not ready, the loaded values are returned but not cached, so the next
    // call tries again. With no store at all they are cached, empty secret included.
    if (!secrets || secrets->ready()) g_settings = loaded;
    return loaded;
}

// Changes only the cached copy; nothing is written to the stores, and reload_sms_settings() drops
// it.
void set_sms_settings(const SmsSettings& settings) {
    QMutexLocker lock(&g_mutex);
    g_settings = settings;
}

void reload_sms_settings() {
    QMutexLocker lock(&g_mutex);
    g_settings.reset();
}

CallResult send_code(const QString& number, int timeout_ms) {
    const Reply r = post(kSendPath, {{QStringLiteral("number"), number}, {QStringLiteral("brand"), QString::fromLatin1(kBrand)}},
                         timeout_ms);
    CallResult out;
    // The HTTP status is judged before the body, so a 500 with a JSON body still reads as an API
    // error. The next branch covers both no connection and a 200 whose body is no JSON object.
    if (r.answered && r.status != 200) {
        out.message = QStringLiteral("API Error (HTTP %1): Failed to connect to verification service.").arg(r.status);
    } else if (!r.json) {
        out.message = QStringLiteral("Network Error: ") + r.failure;
    } else {
        const QString request_id = text_of(*r.json, "request_id");
        // Without a request id no code could ever be checked, so that too is a refusal.
        if (text_of(*r.json, "status") == QLatin1String("0") && !request_id.isEmpty()) {
            out.ok = true;
            out.request_id = request_id;
        } else {
            const QString error = text_of(*r.json, "error_text");
            out.message = QStringLiteral("Vonage Error: ") + (error.isEmpty() ? QStringLiteral("Failed to send OTP") : error);
        }
    }
    return out;
}

CallResult check_code(const QString& request_id, const QString& code, int timeout_ms) {
    const Reply r = post(kCheckPath, {{QStringLiteral("request_id"), request_id}, {QStringLiteral("code"), code}}, timeout_ms);
    CallResult out;
    if (r.answered && r.status != 200) {
        out.message = QStringLiteral("API Error (HTTP %1): Failed to verify code.").arg(r.status);
    } else if (!r.json) {
        out.message = QStringLiteral("Verification Error: ") + r.failure;
    } else if (text_of(*r.json, "status") == QLatin1String("0")) {
        out.ok = true;
        // This is the caller's own id handed back; unlike a send, a check needs no id in the
        // reply.
        out.request_id = request_id;
    } else {
        const QString error = text_of(*r.json, "error_text");
        out.message = QStringLiteral("Invalid Code: ") + (error.isEmpty() ? QStringLiteral("Verification failed") : error);
    }
    return out;
}

// Blocks for up to `timeout_ms` like the other calls. The catch is needed because an exception
// leaving a noexcept function ends the program.
void cancel_verification(const QString& request_id, int timeout_ms) noexcept {
    try {
        post(kControlPath, {{QStringLiteral("request_id"), request_id}, {QStringLiteral("cmd"), QStringLiteral("cancel")}},
             timeout_ms);
    } catch (...) {
        // Nobody waits for the cancel's outcome.
    }
}

}  // namespace orva::sms
