/*
 * Runs the stored call on the new thread and turns its outcome into one result_ready signal, with
 * FirebaseError caught ahead of its base std::exception so that its own message text is used.
 */
#include "core/cloud/cloud_worker.h"

#include "core/cloud/firebase_service.h"

namespace orva {

_CloudWorker::_CloudWorker(std::function<QVariant()> call, QObject* parent) : QThread(parent), call_(std::move(call)) {}

void _CloudWorker::run() {
    try {
        const QVariant result = call_();
        emit result_ready(true, result, {});
    } catch (const firebase::FirebaseError& e) {
        emit result_ready(false, {}, e.message());
    } catch (const std::exception& e) {
        emit result_ready(false, {}, QString::fromUtf8(e.what()));
    } catch (...) {
        emit result_ready(false, {}, QStringLiteral("The cloud call failed."));
    }
}

}  // namespace orva
