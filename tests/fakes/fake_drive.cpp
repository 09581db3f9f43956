/*
 * Imitates the sign-in, token and file endpoints of Google Drive on a loopback HTTP server, with
 * files and tokens held in memory. install() points the application's settings at it, and browse()
 * plays the user's browser: it reads the authorisation address, issues a code and delivers it to
 * the application's redirect port. The /token route trades that code for an access token, which
 * the userinfo and file routes then demand. Route handlers lock the shared state and log the
 * request before deciding on an answer, so refused requests can be inspected as well.
 */
#include "fakes/fake_drive.h"

#include "core/access/credential_store.h"

#include <httplib.h>

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orva::testing {

// The mutex guards what changes while the server runs: the failure, the request log, codes, tokens
// and files. make() and authorised() do not lock, so their callers must already hold it.
struct FakeDrive::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    Failure failure = Failure::None;
    QVector<DriveRequest> requests;
    QStringList auth_names;
    QMap<QString, QString> auth_params;
    // What the authorisation request announced, kept until /token compares it with the verifier
    // and redirect address sent there.
    struct Code {
        QString challenge, redirect;
    };
    QMap<QString, Code> codes;
    // Revoked tokens also stay in refresh_tokens, so revoking one twice succeeds both times.
    // Access tokens are not withdrawn, even when the refresh token behind them is revoked.
    QStringList refresh_tokens, revoked, access_tokens;
    QVector<DriveFile> files;
    int next = 1;

    // One counter serves every prefix, which keeps identifiers unique across kinds. On a fresh
    // instance a sign-in yields 4/0code-1, access-2 and 1//refresh-3.
    QString make(const char* prefix) { return QStringLiteral("%1-%2").arg(QLatin1String(prefix)).arg(next++); }
    bool authorised(const DriveRequest& r) const {
        // The scheme and its space take seven characters; the rest must equal an issued token
        // exactly.
        return r.authorization.startsWith(QLatin1String("Bearer ")) && access_tokens.contains(r.authorization.mid(7));
    }
};

namespace {

void decode_form(const std::string& body, DriveRequest& r) {
    for (const QByteArray& pair : QByteArray::fromStdString(body).split('&')) {
        if (pair.isEmpty()) continue;
        const int eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq), value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Plus signs become spaces before percent-decoding; the other way round, an encoded plus
        // would be lost. "a%2Bb+c" comes out as "a+b c".
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString n = QUrl::fromPercentEncoding(name);
        r.form_order << n;
        r.form.insert(n, QUrl::fromPercentEncoding(value));
    }
}

void json(httplib::Response& res, int status, const QJsonObject& body) {
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

// Computes the PKCE S256 challenge: the 32-byte hash becomes 43 base64url characters without
// padding, the form in which the client sent it.
QString b64url_sha256(const QString& text) {
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256)
                                   .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// An absent parameter gives a null string, which matches none of the expected values and so leads
// to the handlers' error answers.
QString param(const httplib::Request& req, const char* name) {
    return req.has_param(name) ? QString::fromStdString(req.get_param_value(name)) : QString();
}

}  // namespace

FakeDrive::FakeDrive() : d(std::make_unique<State>()) {
    // Appends to the shared log, so the calling handler must hold the mutex.
    auto record = [this](const httplib::Request& req) {
        DriveRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        // The query is cut from the raw target and stays percent-encoded, letting a test check the
        // exact encoding the client used.
        const auto q = req.target.find('?');
        r.query = q == std::string::npos ? QString() : QString::fromStdString(req.target.substr(q + 1));
        r.authorization = QString::fromStdString(req.get_header_value("Authorization"));
        // A prefix test, so a header with a trailing "; charset=UTF-8" still has its form decoded.
        if (req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0)
            decode_form(req.body, r);
        d->requests.push_back(r);
        return r;
    };

    d->server.Post("/token", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        // Checked ahead of the grant type, so both grants need the client id and secret in the
        // form body.
        if (r.form.value("client_id") != QLatin1String(kClientId) ||
            r.form.value("client_secret") != QLatin1String(kClientSecret))
            return json(res, 401, {{"error", "invalid_client"}, {"error_description", "The OAuth client was not found."}});
        const QString grant = r.form.value("grant_type");
        if (grant == QLatin1String("authorization_code")) {
            // Affects the code exchange but not refreshes. The code is not consumed here, so it
            // can still be exchanged once the failure is cleared.
            if (d->failure == Failure::TokenError)
                return json(res, 400, {{"error", "invalid_grant"}, {"error_description", "Bad Request"}});
            const QString code = r.form.value("code");
            if (!d->codes.contains(code))
                return json(res, 400, {{"error", "invalid_grant"}, {"error_description", "Malformed auth code."}});
            // Taking the code out before the checks makes it single-use: a wrong verifier or
            // redirect address burns it, and a retry gets "Malformed auth code."
            const State::Code c = d->codes.take(code);
            if (b64url_sha256(r.form.value("code_verifier")) != c.challenge)
                return json(res, 400, {{"error", "invalid_grant"}, {"error_description", "Invalid code verifier."}});
            if (r.form.value("redirect_uri") != c.redirect)
                return json(res, 400, {{"error", "redirect_uri_mismatch"}, {"error_description", "Bad Request"}});
            const QString access = d->make("access");
            d->access_tokens << access;
            QJsonObject reply{{"access_token", access}, {"expires_in", 3599}, {"token_type", "Bearer"}};
            // Without a refresh token the exchange still succeeds with status 200 and a working
            // access token.
            if (d->failure != Failure::NoRefreshToken) {
                const QString refresh = d->make("1//refresh");
                d->refresh_tokens << refresh;
                reply.insert("refresh_token", refresh);
            }
            return json(res, 200, reply);
        }
        // Hands out a further access token but no new refresh token; the old one keeps working
        // until it is revoked.
        if (grant == QLatin1String("refresh_token")) {
            const QString refresh = r.form.value("refresh_token");
            if (!d->refresh_tokens.contains(refresh) || d->revoked.contains(refresh))
                return json(res, 400, {{"error", "invalid_grant"}, {"error_description", "Token has been expired or revoked."}});
            const QString access = d->make("access");
            d->access_tokens << access;
            return json(res, 200, {{"access_token", access}, {"expires_in", 3599}, {"token_type", "Bearer"}});
        }
        json(res, 400, {{"error", "unsupported_grant_type"}});
    });

    d->server.Get("/oauth2/v3/userinfo", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        // Tested before the token, so the error appears whether or not the caller is authorised.
        if (d->failure == Failure::UserInfo500) return json(res, 500, {{"error", "backend"}});
        if (!d->authorised(r)) return json(res, 401, {{"error", "invalid_token"}});
        json(res, 200, {{"sub", "1"}, {"email", kEmail}, {"email_verified", true}});
    });

    d->server.Post("/revoke", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        // Returns before the token is marked, so is_revoked() stays false and the token can still
        // be refreshed.
        if (d->failure == Failure::RevokeDown) return json(res, 503, {{"error", "unavailable"}});
        const QString token = r.form.value("token");
        // Just refresh tokens are known here; an access token is answered with 400.
        if (!d->refresh_tokens.contains(token)) return json(res, 400, {{"error", "invalid_token"}});
        d->revoked << token;
        json(res, 200, {});
    });

    d->server.Get("/drive/v3/files", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        if (!d->authorised(r)) return json(res, 401, {{"error", "invalid_token"}});
        const QString q = param(req, "q");
        QJsonArray out;
        // The two anchored patterns are the whole query language. Any other wording, even a
        // different order of conditions, gets 400, which pins down the query text the client
        // sends.
        static const QRegularExpression folder_q(
            QStringLiteral("^name='([^']*)' and mimeType='application/vnd.google-apps.folder' and trashed=false$"));
        static const QRegularExpression list_q(
            QStringLiteral("^'([^']*)' in parents and name contains '([^']*)' and trashed=false$"));
        if (const auto m = folder_q.match(q); m.hasMatch()) {
            // The folder's parent is not compared, and folders sharing a name are all returned.
            for (const DriveFile& f : d->files)
                if (f.mime == QLatin1String("application/vnd.google-apps.folder") && f.name == m.captured(1))
                    out.append(QJsonObject{{"id", f.id}});
        } else if (const auto m = list_q.match(q); m.hasMatch()) {
            // Limited to listing files, so the folder lookup that may precede it still succeeds.
            if (d->failure == Failure::ListError) {
                res.status = 500;
                res.set_content("backend error", "text/plain");
                return;
            }
            QVector<DriveFile> hits;
            for (const DriveFile& f : d->files)
                if (f.parent == m.captured(1) && f.name.contains(m.captured(2))) hits << f;
            // Any other order, or none, leaves the files in the order they were added.
            if (param(req, "orderBy") == QLatin1String("name desc"))
                std::sort(hits.begin(), hits.end(), [](const DriveFile& a, const DriveFile& b) { return a.name > b.name; });
            // The size goes out as a string because the Drive API writes 64-bit numbers that way
            // in JSON.
            for (const DriveFile& f : hits)
                out.append(QJsonObject{{"id", f.id}, {"name", f.name}, {"size", QString::number(f.content.size())},
                                       {"createdTime", f.created_time}});
        } else {
            return json(res, 400, {{"error", "invalid query"}});
        }
        json(res, 200, {{"files", out}});
    });

    d->server.Post("/drive/v3/files", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        if (!d->authorised(r)) return json(res, 401, {{"error", "invalid_token"}});
        const QJsonObject meta = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        // No check for an existing name: posting the same folder twice creates two with different
        // ids. The parent stays empty whatever the metadata says.
        DriveFile f{d->make("folder"), meta.value("name").toString(), {}, meta.value("mimeType").toString(), {}, {}, {}};
        d->files << f;
        json(res, 200, {{"id", f.id}});
    });

    // The pattern needs one more path segment, so the plain listing address does not match it.
    d->server.Get(R"(/drive/v3/files/([^/]+))", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(d->mutex);
        const DriveRequest r = record(req);
        if (!d->authorised(r)) return json(res, 401, {{"error", "invalid_token"}});
        if (param(req, "alt") != QLatin1String("media")) return json(res, 400, {{"error", "alt=media expected"}});
        // Applies to whichever id is asked for, before the file is looked up.
        if (d->failure == Failure::Download404) {
            res.status = 404;
            res.set_content("File not found", "text/plain");
            return;
        }
        const QString id = QUrl::fromPercentEncoding(QByteArray::fromStdString(req.matches[1].str()));
        const auto it = std::find_if(d->files.begin(), d->files.end(), [&](const DriveFile& f) { return f.id == id; });
        if (it == d->files.end()) return json(res, 404, {{"error", "notFound"}});
        const std::string content = it->content.toStdString();
        if (d->failure == Failure::CutDownload) {
            // Announces the whole file and breaks off after half of it.
            res.set_content_provider(content.size(), "application/octet-stream",
                                     [content](size_t offset, size_t, httplib::DataSink& sink) {
                                         // For a 10-byte file the first call writes 5 bytes; the
                                         // second arrives with offset 5 and returns false, so the
                                         // client gets less than the announced length.
                                         if (offset >= content.size() / 2) return false;
                                         sink.write(content.data(), content.size() / 2);
                                         return true;
                                     });
            return;
        }
        res.set_content(content, "application/octet-stream");
    });

    d->server.Post("/upload/drive/v3/files", [this, record](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(d->mutex);
        const DriveRequest r = record(req);
        if (!d->authorised(r)) return json(res, 401, {{"error", "invalid_token"}});
        // httplib has already split the body into named parts; the metadata must be in "data" and
        // the contents in "file".
        if (param(req, "uploadType") != QLatin1String("multipart") || !req.has_file("data") || !req.has_file("file"))
            return json(res, 400, {{"error", "multipart upload expected"}});
        const auto data = req.get_file_value("data");
        const auto file = req.get_file_value("file");
        const QJsonObject meta = QJsonDocument::fromJson(QByteArray::fromStdString(data.content)).object();
        // The file part's name has to repeat the name in the metadata. On a mismatch nothing is
        // stored.
        if (data.filename != "metadata" || data.content_type != "application/json" ||
            file.content_type != "application/octet-stream" || QString::fromStdString(file.filename) != meta.value("name").toString())
            return json(res, 400, {{"error", "parts not as expected"}});
        // Uses the first parent; without one, at(0) is undefined and the parent becomes empty. The
        // creation time is fixed so tests can compare it, and the raw metadata text is kept beside
        // the parsed fields.
        DriveFile f{d->make("file"), meta.value("name").toString(), meta.value("parents").toArray().at(0).toString(),
                    QStringLiteral("application/octet-stream"), QStringLiteral("2026-12-26T08:30:00.000Z"),
                    QByteArray::fromStdString(file.content), meta.value("description").toString(),
                    QByteArray::fromStdString(data.content)};
        d->files << f;
        json(res, 200, {{"id", f.id}, {"name", f.name}});
    });

    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) throw std::runtime_error("fake drive: cannot bind a loopback port");
    // The port is already bound here, so origin() is valid before the thread runs. The wait that
    // follows keeps the constructor from returning until the server is running.
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeDrive::~FakeDrive() {
    // The listening thread uses the state, so it has to end before the state is destroyed.
    d->server.stop();
    if (d->thread.joinable()) d->thread.join();
}

QString FakeDrive::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }

void FakeDrive::install() const {
    QSettings s(QStringLiteral("OrvaSystem"), QStringLiteral("Backup"));
    const QString o = origin();
    // The server has no route for this address; a test passes it to browse() instead of requesting
    // it.
    s.setValue("auth_url", o + "/o/oauth2/v2/auth");
    s.setValue("token_url", o + "/token");
    s.setValue("userinfo_url", o + "/oauth2/v3/userinfo");
    s.setValue("revoke_url", o + "/revoke");
    s.setValue("files_url", o + "/drive/v3/files");
    s.setValue("upload_url", o + "/upload/drive/v3/files?uploadType=multipart");
    s.setValue("client_id", QString::fromLatin1(kClientId));
    s.setValue("scopes", o + "/auth/drive.file email");
    s.setValue("redirect_port", 0);
    // The secret goes to the credential store rather than the settings. If there is no store, this
    // step is skipped and the settings above still apply.
    if (auto store = secret_store()) store->write(QStringLiteral("gdrive-client-secret"), QString::fromLatin1(kClientSecret));
}

void FakeDrive::fail(Failure f) {
    std::lock_guard lock(d->mutex);
    d->failure = f;
}

// Returns the page the application answers with, a refusal text, or a null string when the
// redirect cannot be delivered.
QString FakeDrive::browse(const QString& auth_url, const QString* state_override) {
    const QUrl url(auth_url);
    const QUrlQuery q(url);
    QString redirect, state, code;
    {
        // The lock ends with this block, before the redirect is sent. The application may call
        // /token before it answers, and that handler needs the same mutex; holding it here would
        // block both sides until the read timeout.
        std::lock_guard lock(d->mutex);
        d->auth_names.clear();
        d->auth_params.clear();
        for (const auto& [name, value] : q.queryItems(QUrl::FullyDecoded)) {
            d->auth_names << name;
            d->auth_params.insert(name, value);
        }
        redirect = d->auth_params.value("redirect_uri");
        // A null pointer echoes the state from the address, as a real provider does. Passing a
        // string, even an empty one, simulates a forged or damaged reply.
        state = state_override ? *state_override : d->auth_params.value("state");
        // A refusal issues no code and sends no redirect, but the parameters recorded above remain
        // readable.
        if (d->auth_params.value("client_id") != QLatin1String(kClientId) ||
            d->auth_params.value("code_challenge_method") != QLatin1String("S256"))
            return QStringLiteral("refused by the provider");
        code = d->make("4/0code");
        d->codes.insert(code, {d->auth_params.value("code_challenge"), redirect});
    }
    const QUrl target(redirect);
    httplib::Client client("127.0.0.1", target.port());
    client.set_read_timeout(10, 0);
    QUrlQuery back;
    // QUrlQuery expects values that are already encoded. Without this step an "&" in the state
    // would split it, and a "+" could be read as a space.
    back.addQueryItem("state", QString::fromLatin1(QUrl::toPercentEncoding(state)));
    back.addQueryItem("code", QString::fromLatin1(QUrl::toPercentEncoding(code)));
    back.addQueryItem("scope", "email");
    const auto res = client.Get(("/?" + back.toString(QUrl::FullyEncoded)).toStdString());
    return res ? QString::fromStdString(res->body) : QString();
}

// Names appear in the order they had in the address, which the sorted map from
// last_auth_parameters() cannot show.
QStringList FakeDrive::last_auth_parameter_names() const {
    std::lock_guard lock(d->mutex);
    return d->auth_names;
}
QMap<QString, QString> FakeDrive::last_auth_parameters() const {
    std::lock_guard lock(d->mutex);
    return d->auth_params;
}

// Gives a test a signed-in state without the browser round trip; /token and /revoke accept this
// token like one from an exchange.
QString FakeDrive::issue_refresh_token() {
    std::lock_guard lock(d->mutex);
    const QString t = d->make("1//refresh");
    d->refresh_tokens << t;
    return t;
}

bool FakeDrive::is_revoked(const QString& refresh_token) const {
    std::lock_guard lock(d->mutex);
    return d->revoked.contains(refresh_token);
}

// An empty path selects the whole log. Otherwise the path must match exactly, so "/drive/v3/files"
// covers listing and folder creation but not downloads such as "/drive/v3/files/file-3".
QVector<DriveRequest> FakeDrive::requests(const QString& path) const {
    std::lock_guard lock(d->mutex);
    QVector<DriveRequest> out;
    for (const auto& r : d->requests)
        if (path.isEmpty() || r.path == path) out << r;
    return out;
}

// Reuses the first folder with this name, including one the application created through the
// server, so files added by a test land where the application looks. Otherwise it creates the
// folder.
QString FakeDrive::folder_id() {
    std::lock_guard lock(d->mutex);
    for (const DriveFile& f : d->files)
        if (f.mime == QLatin1String("application/vnd.google-apps.folder") && f.name == QLatin1String("Orva System Backups"))
            return f.id;
    DriveFile f{d->make("folder"), QStringLiteral("Orva System Backups"), {},
                QStringLiteral("application/vnd.google-apps.folder"), {}, {}, {}};
    d->files << f;
    return f.id;
}

QString FakeDrive::add_file(const QString& name, const QByteArray& content, const QString& created_time,
                            const QString& parent) {
    // folder_id() locks the mutex itself, and std::mutex is not recursive, so it has to run before
    // the lock below.
    const QString in = parent.isEmpty() ? folder_id() : parent;
    std::lock_guard lock(d->mutex);
    // The empty description keeps this file out of uploads().
    DriveFile f{d->make("file"), name, in, QStringLiteral("application/octet-stream"), created_time, content, {}};
    d->files << f;
    return f.id;
}

QVector<DriveFile> FakeDrive::files() const {
    std::lock_guard lock(d->mutex);
    return d->files;
}

// Recognises uploads by their description, so one sent without a description is left out and has
// to be looked up through files().
QVector<DriveFile> FakeDrive::uploads() const {
    std::lock_guard lock(d->mutex);
    QVector<DriveFile> out;
    for (const auto& f : d->files)
        if (!f.description.isEmpty()) out << f;
    return out;
}

}  // namespace orva::testing
