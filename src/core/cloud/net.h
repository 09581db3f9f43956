// Pieces every blocking client of an outside service shares: which addresses may carry
// credentials, and waiting for one reply with a time-out on the calling thread.
#pragma once
#include <QEventLoop>
#include <QUrl>
#include <functional>

class QNetworkReply;

namespace orva::net {

// Credentials travel in the request, so only over TLS, or in the clear to this machine alone.
bool is_secure_address(const QUrl& url);

// Waits until the reply has finished or `timeout_ms` has passed (0: no limit). On time-out the
// reply is aborted and true is returned.
bool wait_for(QNetworkReply* reply, int timeout_ms,
              QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Like wait_for, but `idle_ms` bounds the connection and each wait for data (upload or download
// progress restarts it), never the whole transfer. Each arrived piece of the body goes to `sink`
// when one is given (a streamed download). True on time-out.
bool wait_idle(QNetworkReply* reply, int idle_ms, const std::function<void(QNetworkReply*)>& on_data = {});

}  // namespace orva::net
