#include "core/cloud/net.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QTimer>

namespace orva::net {

bool is_secure_address(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() == QLatin1String("https")) return true;
    if (url.scheme() != QLatin1String("http")) return false;
    if (url.host() == QLatin1String("localhost")) return true;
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
        reply->abort();
    });
    if (timeout_ms > 0) timer.start(timeout_ms);
    if (!reply->isFinished()) loop.exec(flags);
    timer.stop();
    return timed_out;
}

}  // namespace orva::net
