// The loopback listener of the browser sign-in: a small HTTP server on its own background thread
// that waits for the provider's redirect, takes the authorisation code only together with the
// expected `state`, answers the browser with a success or failure page, and then ends.
#pragma once
#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <memory>

namespace orva::gdrive {

class OAuthSignalHelper : public QObject {
    Q_OBJECT
signals:
    void code_received(const QString& code);
    void finished();
};

// What the listener answers one request with; `code` is set only for an accepted redirect.
struct HandledRequest {
    int status = 200;
    QByteArray page;
    QString code;
};
// The request handler: every GET gets status 200 and the success page when its query holds a
// `code` and a `state` equal to the expected one, otherwise the failure page.
HandledRequest handle_request(const QByteArray& request_head, const QString& expected_state);
QByteArray success_page();
QByteArray failure_page();

class OAuthServerThread : public QObject {
    Q_OBJECT
public:
    // `port` 0 takes any free loopback port (port() tells which once started).
    OAuthServerThread(QString expected_state, int port, QObject* parent = nullptr);
    ~OAuthServerThread() override;

    // Binds the port and runs the loop on a new background thread. False when the port cannot be
    // bound: the reason goes to the console and only `finished` follows.
    bool start();
    int port() const { return port_; }
    // How long the listener waits for an accepted redirect.
    int limit_seconds = 180;
    // Ends the wait early (a page that goes away).
    void stop() { stop_ = true; }

signals:
    void code_received(const QString& code);
    void finished();

private:
    void run(void* server);
    QString state_;
    int port_;
    std::atomic<bool> stop_{false};
    OAuthSignalHelper helper_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace orva::gdrive
