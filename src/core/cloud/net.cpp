/*
 * Decides which addresses may carry credentials and turns Qt's asynchronous replies into blocking
 * calls. Both waits run a nested event loop on the calling thread, so other events of that thread
 * may be handled meanwhile. The reply stays the caller's to delete.
 */
#include "core/cloud/net.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QIODevice>
#include <QTimer>

namespace orva::net {

bool is_secure_address(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host() == QLatin1String("localhost")) return true;
    // No name is looked up: a host that is not an IP literal gives a null address and is refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool wait_for(QNetworkReply* reply, int timeout_ms, QEventLoop::ProcessEventsFlags flags) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timed_out = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timed_out = true;
        // Makes the reply emit finished(), which ends the loop.
        reply->abort();
    });
    if (timeout_ms > 0) timer.start(timeout_ms);
    // A finished reply does not emit finished() again, so the loop would have nothing to end it.
    if (!reply->isFinished()) loop.exec(flags);
    timer.stop();
    return timed_out;
}

bool wait_idle(QNetworkReply* reply, int idle_ms, const std::function<void(QNetworkReply*)>& on_data) {
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    bool timed_out = false;
    auto restart = [&] {
        if (idle_ms > 0) timer.start(idle_ms);
    };
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::uploadProgress, &loop, restart);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, restart);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, restart);
    if (on_data) QObject::connect(reply, &QIODevice::readyRead, &loop, [&] { on_data(reply); });
    QObject::connect(&timer, &QTimer::timeout, reply, [&] {
        timed_out = true;
        reply->abort();
    });
    restart();
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    // Bytes can remain when the reply finished before the loop was entered.
    if (on_data && reply->bytesAvailable() > 0) on_data(reply);
    return timed_out;
}

}  // namespace orva::net
