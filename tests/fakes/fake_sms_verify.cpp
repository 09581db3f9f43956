/*
 * Runs an HTTP server on a loopback port in its own thread and answers the service's form requests
 * from memory. One handler takes every request through the same steps: record it, apply a planned
 * failure, check the credentials in the form, then hand out a request id, check a code or cancel.
 * The handler and the test's calls share one state object, whose changing parts are guarded by its
 * mutex. The constructor returns once the server is running, and the destructor has to wake
 * unanswered requests before it can join the thread.
 */
#include "fakes/fake_sms_verify.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace orva::testing {

// The mutex guards everything that changes after start-up. The port is written before the thread
// starts and stays fixed, so it is read without the lock.
struct FakeSmsVerify::State {
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::condition_variable wake;
    bool stopping = false;
    QVector<SmsRequest> requests;
    // Kept in the order they were added, because the last match wins. A later entry of None for
    // one path therefore exempts that path from an earlier failure set for all paths.
    QVector<std::pair<Failure, QString>> failures;
    QMap<QString, QString> pending;  // request id -> number
    QStringList cancelled;
    int next_id = 1;
};

namespace {

// Splits on '&' and the first '=' before decoding, so an encoded separator stays part of its
// value. A repeated name keeps its last value.
QMap<QString, QString> decode_form(const std::string& body) {
    QMap<QString, QString> out;
    // Form bodies encode blanks as '+'; everything else is percent-encoded.
    const QByteArray raw = QByteArray::fromStdString(body);
    for (const QByteArray& pair : raw.split('&')) {
        if (pair.isEmpty()) continue;
        const int eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        // Has to come before percent-decoding, or a real plus sent as %2B would turn into a blank.
        // The test secret ends in a plus, so a client that sends it unescaped gets "Bad
        // Credentials".
        name.replace('+', ' ');
        value.replace('+', ' ');
        out.insert(QUrl::fromPercentEncoding(name), QUrl::fromPercentEncoding(value));
    }
    return out;
}

void json_reply(httplib::Response& res, int status, const QJsonObject& body) {
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

}  // namespace

FakeSmsVerify::FakeSmsVerify() : d(std::make_unique<State>()) {
    auto handle = [this](const httplib::Request& req, httplib::Response& res) {
        SmsRequest r;
        r.method = QString::fromStdString(req.method);
        r.path = QString::fromStdString(req.path);
        const auto q = req.target.find('?');
        r.query = q == std::string::npos ? QString() : QString::fromStdString(req.target.substr(q + 1));
        r.form = decode_form(req.body);

        // Held until the handler returns, so requests are answered one at a time. It is a
        // unique_lock because the NoAnswer wait must release it.
        std::unique_lock lock(d->mutex);
        // Recorded before any failure is applied, so failed and unanswered requests also show up
        // in requests().
        d->requests.push_back(r);
        Failure failure = Failure::None;
        for (const auto& [f, path] : d->failures)
            if (path.isEmpty() || r.path == path) failure = f;

        switch (failure) {
        case Failure::NoAnswer:
            // The wait gives up the mutex, so other requests and the test's own calls carry on
            // while this one hangs.
            d->wake.wait(lock, [this] { return d->stopping; });
            return;
        case Failure::Http500:
            res.status = 500;
            res.set_content("Internal Server Error", "text/plain");
            return;
        case Failure::Http401:
            json_reply(res, 401, {{"type", "unauthorized"}, {"title", "Unauthorized"}});
            return;
        case Failure::NotJson:
            res.status = 200;
            res.set_content("<html>maintenance</html>", "text/html");
            return;
        case Failure::ServiceError:
            json_reply(res, 200, {{"status", "3"}, {"error_text", "Invalid value for param: number"}});
            return;
        case Failure::ServiceErrorBare:
            json_reply(res, 200, {{"status", "5"}});
            return;
        case Failure::None:
            break;
        }

        // Only the form is searched, so credentials sent in the query string are refused. Refusals
        // use HTTP status 200, and the "status" text in the body tells them apart.
        if (r.form.value("api_key") != QLatin1String(kApiKey) || r.form.value("api_secret") != QLatin1String(kApiSecret)) {
            json_reply(res, 200, {{"status", "4"}, {"error_text", "Bad Credentials"}});
            return;
        }
        if (r.path == QLatin1String(sms::kSendPath)) {
            const QString number = r.form.value("number");
            if (number.isEmpty() || r.form.value("brand").isEmpty()) {
                json_reply(res, 200,
                           {{"status", "2"}, {"error_text", "Your request is incomplete and missing some parameters"}});
                return;
            }
            // Zero-padded to 29 digits after "req", which makes 32 characters. The counter is
            // never reset, so a fake does not repeat an id.
            const QString id = QStringLiteral("req%1").arg(d->next_id++, 29, 10, QLatin1Char('0'));
            d->pending.insert(id, number);
            json_reply(res, 200, {{"request_id", id}, {"status", "0"}});
        } else if (r.path == QLatin1String(sms::kCheckPath)) {
            const QString id = r.form.value("request_id");
            if (!d->pending.contains(id)) {
                json_reply(res, 200, {{"request_id", id}, {"status", "6"},
                                      {"error_text", "The verification request was not found or has expired"}});
            } else if (r.form.value("code") != QLatin1String(kCode)) {
                // The id stays pending after a wrong code, so the client can try again with the
                // right one.
                json_reply(res, 200, {{"request_id", id}, {"status", "16"},
                                      {"error_text", "The code provided does not match the expected value"}});
            } else {
                // A code works once: a second check of the same id gets status 6.
                d->pending.remove(id);
                json_reply(res, 200, {{"request_id", id}, {"event_id", "evt1"}, {"status", "0"}, {"price", "0.10"},
                                      {"currency", "EUR"}});
            }
        } else if (r.path == QLatin1String(sms::kControlPath)) {
            const QString id = r.form.value("request_id");
            // The command is tested first, so another command leaves the id pending. An unknown or
            // finished id removes nothing and gets status 19.
            if (r.form.value("cmd") == QLatin1String("cancel") && d->pending.remove(id)) {
                d->cancelled << id;
                json_reply(res, 200, {{"status", "0"}, {"command", "cancel"}});
            } else {
                json_reply(res, 200, {{"status", "19"}, {"error_text", "Verification request cannot be cancelled"}});
            }
        } else {
            res.status = 404;
        }
    };
    d->server.Post(R"(/verify/.*)", handle);
    d->server.Get(R"(/verify/.*)", handle);
    // Binding before the thread starts makes the port known to the constructor and lets a failure
    // be thrown from here.
    d->port = d->server.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) throw std::runtime_error("fake SMS service: cannot bind a loopback port");
    d->thread = std::thread([this] { d->server.listen_after_bind(); });
    while (!d->server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeSmsVerify::~FakeSmsVerify() {
    {
        // Setting the flag under the mutex keeps a handler from missing it between testing the
        // condition and going to sleep.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    // Must precede the join: a handler still waiting would keep the server from finishing.
    d->wake.notify_all();
    d->server.stop();
    if (d->thread.joinable()) d->thread.join();
}

int FakeSmsVerify::port() const { return d->port; }
QString FakeSmsVerify::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(d->port); }
sms::SmsSettings FakeSmsVerify::settings() const {
    return sms::SmsSettings{origin(), QString::fromLatin1(kApiKey), QString::fromLatin1(kApiSecret)};
}
void FakeSmsVerify::install() const { sms::set_sms_settings(settings()); }

void FakeSmsVerify::fail(Failure failure, const QString& path) {
    std::lock_guard lock(d->mutex);
    d->failures.push_back({failure, path});
}
void FakeSmsVerify::clear_failures() {
    std::lock_guard lock(d->mutex);
    d->failures.clear();
}
QVector<SmsRequest> FakeSmsVerify::requests() const {
    std::lock_guard lock(d->mutex);
    return d->requests;
}
QVector<SmsRequest> FakeSmsVerify::requests_to(const QString& path) const {
    std::lock_guard lock(d->mutex);
    QVector<SmsRequest> out;
    for (const auto& r : d->requests)
        if (r.path == path) out << r;
    return out;
}
// Keys come sorted, and the zero padding makes that the order in which the ids were handed out.
QStringList FakeSmsVerify::pending() const {
    std::lock_guard lock(d->mutex);
    return d->pending.keys();
}
QStringList FakeSmsVerify::cancelled() const {
    std::lock_guard lock(d->mutex);
    return d->cancelled;
}

}  // namespace orva::testing
