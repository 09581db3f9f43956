/*
 * Runs a small HTTP server on the loopback address that catches the browser's redirect at the end
 * of a sign-in and reports the code it carries. start() opens a thread and blocks until the port
 * is bound; that thread then runs RedirectWait, which passes requests to handle_request(), sends
 * back a page and stops at an accepted code, the time limit or the stop flag. Results leave
 * through the signals of helper_, which the owner forwards: first the code, if there is one, then
 * the end.
 */
#include "core/cloud/oauth_listener.h"

#include "core/cloud/gdrive.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>
#include <future>
#include <map>
#include <vector>

namespace orva::gdrive {
namespace {

QByteArray page(bool ok) {
    const QString icon = get_icon_base64();
    const QString logo = icon.isEmpty() ? QString() : QStringLiteral("data:image/png;base64,") + icon;
    const QString title = ok ? QStringLiteral("Connection Successful - Orva System")
                             : QStringLiteral("Connection Failed - Orva System");
    const QString colour = ok ? QStringLiteral("#10b981") : QStringLiteral("#ef4444");
    const QString mark = ok ? QStringLiteral("<svg viewBox='0 0 52 52'><path class='draw' d='M14 27l8 8 16-16'/></svg>")
                            : QStringLiteral("<svg viewBox='0 0 52 52'><path d='M16 16l20 20M36 16L16 36'/></svg>");
    const QString heading = ok ? QStringLiteral("Connection Successful!") : QStringLiteral("Connection Failed");
    const QString sentence = ok ? QStringLiteral("Google Drive has been connected successfully to Orva System.")
                                : QStringLiteral("Could not retrieve authorization code from Google.");
    const QString note = ok ? QStringLiteral("You can close this tab and return to the application")
                            : QStringLiteral("Please close this tab and try again");
    // One arg() call fills all seven, so text inside a value is not searched for placeholders; %2,
    // the colour, goes to three places. In the styles a percent sign must not be followed by a
    // digit, or it would count as a placeholder.
    QString html = QStringLiteral(
        "<!DOCTYPE html><html lang='en'><head><meta charset='UTF-8'>"
        "<meta name='viewport' content='width=device-width, initial-scale=1.0'><title>%1</title><style>"
        "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
        "font-family:'Segoe UI',Arial,sans-serif;background:linear-gradient(135deg,#0d1b2a,#1a237e,#283593);}"
        ".card{max-width:480px;width:90%;padding:36px 28px;border-radius:20px;text-align:center;color:#fff;"
        "background:rgba(255,255,255,0.10);box-shadow:0 10px 40px rgba(0,0,0,0.35);}"
        ".logo{width:84px;height:84px;border-radius:50%;overflow:hidden;margin:0 auto 18px;background:#fff;}"
        ".logo img{width:100%;height:100%;object-fit:cover;}"
        ".badge{width:64px;height:64px;border-radius:50%;margin:0 auto 16px;background:%2;"
        "animation:pulse 1.8s ease-in-out infinite;}"
        ".badge svg{width:64px;height:64px;fill:none;stroke:#fff;stroke-width:5;stroke-linecap:round;}"
        ".draw{stroke-dasharray:40;stroke-dashoffset:40;animation:draw .6s .2s forwards;}"
        "@keyframes draw{to{stroke-dashoffset:0;}}"
        "@keyframes pulse{0%,100%{box-shadow:0 0 0 0 %2;}50%{box-shadow:0 0 0 12px rgba(0,0,0,0);}}"
        "h1{color:%2;font-size:24px;margin:8px 0;}p{font-size:15px;line-height:1.5;}"
        ".note{display:inline-block;margin-top:14px;padding:8px 18px;border-radius:999px;"
        "background:rgba(255,255,255,0.15);font-size:13px;}"
        "</style></head><body><div class='card'><div class='logo'><img src='%3' alt='Orva System Logo'></div>"
        "<div class='badge'>%4</div><h1>%5</h1><p>%6</p><div class='note'>%7</div></div></body></html>")
                       .arg(title, colour, logo, mark, heading, sentence, note);
    return html.toUtf8();
}

// Any status but 200 gets the reason that fits the 501 of handle_request(). The length counts
// bytes, so the body must already be encoded.
QByteArray http_reply(int status, const QByteArray& body) {
    const QByteArray reason = status == 200 ? "OK" : "Not Implemented";
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
           "\r\nContent-Type: text/html\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

// Waits on a listening server for the redirect that brings the code. Every connection is read side
// by side: a browser often opens a spare connection that never sends anything, and the redirect
// must not wait behind it.
class RedirectWait {
public:
    RedirectWait(QTcpServer* server, const QString& state, const std::atomic<bool>& stop, const int& limit_seconds)
        : server_(server), state_(state), stop_(stop), limit_seconds_(limit_seconds) {}

    // The accepted code; empty when the wait ended without one.
    QString run() {
        QObject::connect(server_, &QTcpServer::newConnection, &loop_, [this] { take_connections(); });
        started_.start();
        QTimer tick;
        tick.setInterval(100);
        QObject::connect(&tick, &QTimer::timeout, &loop_, [this] { on_tick(); });
        tick.start();
        // The port was open before newConnection was connected, so a browser may be waiting
        // already and would raise no further signal.
        take_connections();
        // If a code was found just now, quit() was called on a loop not yet running, which has no
        // effect, and exec() would wait on.
        if (code_.isEmpty()) loop_.exec();
        // The sockets belong to the server and outlive this object, while their handlers hold
        // `this`.
        for (auto& entry : open_) QObject::disconnect(entry.first, nullptr, &loop_, nullptr);
        open_.clear();
        return code_;
    }

private:
    struct Open {
        QByteArray head;
        QElapsedTimer since;
    };

    void drop(QTcpSocket* socket) {
        open_.erase(socket);
        QObject::disconnect(socket, nullptr, &loop_, nullptr);
    }

    void answer(QTcpSocket* socket) {
        // Comes before drop(), which erases the head. Dropping before the reply is written keeps
        // the socket's later signals from answering it twice.
        const HandledRequest handled = handle_request(open_[socket].head, state_);
        drop(socket);
        socket->write(http_reply(handled.status, handled.page));
        if (!handled.code.isEmpty()) {
            // The last page goes out before the listener ends.
            socket->flush();
            socket->waitForBytesWritten(2000);
            code_ = handled.code;
            loop_.quit();
        }
        // Closes once the page has gone out.
        socket->disconnectFromHost();
    }

    // One request per connection; the head ends at the first empty line.
    void read(QTcpSocket* socket) {
        auto it = open_.find(socket);
        if (it == open_.end()) return;
        it->second.head += socket->readAll();
        // The whole head is searched, since the empty line may be split between two reads. A head
        // of 16384 bytes is answered without waiting for its end.
        if (it->second.head.contains("\r\n\r\n") || it->second.head.size() >= 16384) answer(socket);
    }

    void take_connections() {
        while (QTcpSocket* socket = server_->nextPendingConnection()) {
            open_[socket].since.start();
            QObject::connect(socket, &QTcpSocket::readyRead, &loop_, [this, socket] { read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, &loop_, [this, socket] {
                // A request cut short is answered as it stands; an empty connection just goes.
                if (!open_.count(socket)) return;
                if (open_[socket].head.isEmpty()) drop(socket);
                else answer(socket);
            });
            // Bytes that came before readyRead was connected would otherwise sit unread until more
            // arrive.
            if (socket->bytesAvailable() > 0) read(socket);
            if (!code_.isEmpty()) return;
        }
    }

    // Ends the wait when told or at its limit; each connection gets five seconds to send its request.
    void on_tick() {
        // Runs every 100 ms, so an idle wait notices a stop within about that time.
        if (stop_ || started_.elapsed() >= qint64(limit_seconds_) * 1000) {
            loop_.quit();
            return;
        }
        // Collected first, because drop() and answer() erase from open_ and would invalidate the
        // iterator of a loop over it.
        std::vector<QTcpSocket*> late;
        for (auto& [socket, o] : open_)
            if (o.since.elapsed() >= 5000) late.push_back(socket);
        for (QTcpSocket* socket : late) {
            if (open_[socket].head.isEmpty()) {
                drop(socket);
                socket->abort();
            } else {
                answer(socket);
            }
        }
    }

    QTcpServer* server_;
    // References, not copies: the owner's objects must outlive the wait, and stop_ is read afresh
    // at each tick.
    const QString& state_;
    const std::atomic<bool>& stop_;
    const int& limit_seconds_;
    std::map<QTcpSocket*, Open> open_;
    QEventLoop loop_;
    QElapsedTimer started_;
    QString code_;
};

}  // namespace

QByteArray success_page() { return page(true); }
QByteArray failure_page() { return page(false); }

// Judges by the method and the query; the path plays no part. With expected state s1, GET
// /?code=abc&state=s1 gives code abc and the success page, while state=s2 or a browser's request
// for an icon gives the failure page and no code, so the wait goes on.
HandledRequest handle_request(const QByteArray& request_head, const QString& expected_state) {
    HandledRequest out;
    const QList<QByteArray> line = request_head.left(request_head.indexOf("\r\n")).split(' ');
    if (line.size() < 2 || line[0] != "GET") {
        out.status = 501;
        out.page = failure_page();
        return out;
    }
    const QUrl target(QString::fromLatin1(line[1]));
    const QUrlQuery query(target);
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // An empty expected state accepts nothing; otherwise a redirect without a state would match
    // it.
    if (!code.isEmpty() && !expected_state.isEmpty() && state == expected_state) {
        out.code = code;
        out.page = success_page();
    } else {
        out.page = failure_page();
    }
    return out;
}

OAuthServerThread::OAuthServerThread(QString expected_state, int port, QObject* parent)
    : QObject(parent), state_(std::move(expected_state)), port_(port) {
    // Emitted on the server thread, the signals are queued to the thread this object lives in,
    // which needs a running event loop to deliver them.
    connect(&helper_, &OAuthSignalHelper::code_received, this, &OAuthServerThread::code_received);
    connect(&helper_, &OAuthSignalHelper::finished, this, &OAuthServerThread::finished);
}

OAuthServerThread::~OAuthServerThread() {
    // The thread uses this object's members, so it has to end before they are destroyed; the flag
    // makes its next tick quit.
    stop_ = true;
    if (thread_) thread_->wait();
}

bool OAuthServerThread::start() {
    std::promise<int> bound;
    std::future<int> port = bound.get_future();
    // A thread of Qt's own: the sockets are served by its event loop.
    thread_.reset(QThread::create([this, &bound] {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost, quint16(port_))) {
            std::fprintf(stdout, "OAuth background server exception: %s\n", qPrintable(server.errorString()));
            std::fflush(stdout);
            bound.set_value(-1);
            emit helper_.finished();
            return;
        }
        // Port 0 lets the system choose, so the real number is read back from the server.
        bound.set_value(server.serverPort());
        run(&server);
    }));
    thread_->start();
    // Blocks until the thread reports its port or -1. This keeps `bound`, a local the thread
    // refers to, alive until then, and port_ is written only after the thread has read it.
    const int got = port.get();
    if (got < 0) return false;
    port_ = got;
    return true;
}

void OAuthServerThread::run(void* raw) {
    auto* server = static_cast<QTcpServer*>(raw);
    try {
        RedirectWait wait(server, state_, stop_, limit_seconds);
        const QString code = wait.run();
        if (!code.isEmpty()) emit helper_.code_received(code);
        server->close();
    } catch (const std::exception& e) {
        std::fprintf(stdout, "OAuth background server exception: %s\n", e.what());
        std::fflush(stdout);
    }
    // Sent after a code, a time-out, a stop or an exception alike, so a receiver can take it as
    // the end.
    emit helper_.finished();
}

}  // namespace orva::gdrive
