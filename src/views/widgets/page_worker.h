// Runs a page's reads on a worker thread and hands the result back on the interface thread, so a
// report or a long list never freezes the window. Only the result of the latest start() is shown:
// one that ends after the user asked again or moved on (start() or discard() meanwhile) is dropped.
//
// The job gets plain values (company id, period, filters, the user's id), never widgets, and opens
// its own read sessions (each thread has its own connection). It runs marked as a reading thread: a
// write session asked for there throws at once instead of queuing behind the interface thread's saves.
// A failed job hands its exception to the page, which reports it as it always did.
#pragma once
#include "core/db/models.h"
#include "core/db/reading_thread.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

class QLabel;
class QWidget;

namespace orva::views {

class PageWorker : public QObject {
    Q_OBJECT
public:
    explicit PageWorker(QObject* page);
    // Waits for the jobs still running: no read outlives its page (nor the file it reads).
    ~PageWorker() override;

    // Starts `job` (returning T) on a worker. When it ends and it is still the latest, `done(T)` runs on
    // the interface thread, or `failed(const std::exception&)` when it threw.
    template <class T, class Job, class Done, class Failed>
    void start(Job job, Done done, Failed failed);

    // The user moved on (another company, sign-out): what is running will not be shown.
    void discard();
    // discard() when the page passes to another user, or to none (sign-out).
    void follow_user(const std::optional<User>& before, const std::optional<User>& now) {
        if (!now || !before || now->id != before->id) discard();
    }
    bool busy() const { return busy_; }

    // Tests that read a page right after asking for it: the job still runs on a worker, but start()
    // waits for it and shows its result before returning. Off in the program.
    static void set_wait_for_results(bool wait);
    static bool wait_for_results();

signals:
    // True from a start() until its result or failure is shown, or until discard().
    void busy_changed(bool busy);
    // The latest job's result was shown (true) or its failure reported (false).
    void settled(bool ok);
    // A job ended after a later start() or a discard(): its result was not shown.
    void dropped();

private:
    void set_busy(bool busy);
    void track(QFutureWatcherBase* w);
    void forget(QFutureWatcherBase* w);

    int generation_ = 0;
    bool busy_ = false;
    std::vector<QFutureWatcherBase*> running_;
};

template <class T, class Job, class Done, class Failed>
void PageWorker::start(Job job, Done done, Failed failed) {
    struct Outcome {
        std::optional<T> value;
        std::exception_ptr error;
    };
    using Result = std::shared_ptr<Outcome>;
    const int generation = ++generation_;
    set_busy(true);
    auto* watcher = new QFutureWatcher<Result>(this);
    track(watcher);
    auto deliver = [this, watcher, generation, done = std::move(done), failed = std::move(failed)]() mutable {
        Result out = watcher->result();
        forget(watcher);
        if (generation != generation_) {  // asked again or moved on meanwhile
            emit dropped();
            return;
        }
        set_busy(false);
        if (out->error) {
            try {
                std::rethrow_exception(out->error);
            } catch (const std::exception& e) {
                failed(e);
            } catch (...) {
                failed(std::runtime_error("unknown error"));
            }
            emit settled(false);
            return;
        }
        done(std::move(*out->value));
        emit settled(true);
    };
    watcher->setFuture(QtConcurrent::run([job = std::move(job)]() mutable {
        auto out = std::make_shared<Outcome>();
        // Also when the wait below runs the job on the interface thread itself: the mark ends with it.
        const database::ReadingThread reading;
        try {
            out->value.emplace(job());
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    }));
    if (wait_for_results()) {
        watcher->waitForFinished();
        deliver();
        return;
    }
    connect(watcher, &QFutureWatcherBase::finished, this, std::move(deliver));
}

// The italic "Loading…" a page shows while its worker is busy; hidden otherwise.
QLabel* busy_label_of(PageWorker* worker, QWidget* parent);

}  // namespace orva::views
