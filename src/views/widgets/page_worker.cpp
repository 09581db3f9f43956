/*
 * Keeps account of the jobs start() launches: a generation number that tells the latest from older
 * ones, a busy flag, and the watchers whose results are still to be delivered.
 */
#include "views/widgets/page_worker.h"

#include <QLabel>
#include <algorithm>
#include <atomic>

namespace orva::views {

namespace {
std::atomic<bool> g_wait_for_results{false};
}

PageWorker::PageWorker(QObject* page) : QObject(page) {}

PageWorker::~PageWorker() {
    for (QFutureWatcherBase* w : running_) w->waitForFinished();
}

void PageWorker::set_wait_for_results(bool wait) { g_wait_for_results = wait; }
bool PageWorker::wait_for_results() { return g_wait_for_results; }

void PageWorker::discard() {
    // Every job still running now holds an older number, so its delivery emits dropped() instead
    // of showing anything.
    ++generation_;
    set_busy(false);
}

void PageWorker::set_busy(bool busy) {
    if (busy_ == busy) return;
    busy_ = busy;
    emit busy_changed(busy);
}

void PageWorker::track(QFutureWatcherBase* w) { running_.push_back(w); }

void PageWorker::forget(QFutureWatcherBase* w) {
    running_.erase(std::remove(running_.begin(), running_.end(), w), running_.end());
    // deliver() can run from this watcher's own finished signal, so the watcher must outlive the
    // call.
    w->deleteLater();
}

QLabel* busy_label_of(PageWorker* worker, QWidget* parent) {
    auto* label = new QLabel(QStringLiteral("Loading…"), parent);
    label->setObjectName(QStringLiteral("busy_label"));
    label->setStyleSheet(QStringLiteral("color: #666; font-style: italic;"));
    label->setVisible(worker->busy());
    QObject::connect(worker, &PageWorker::busy_changed, label, &QLabel::setVisible);
    return label;
}

}  // namespace orva::views
