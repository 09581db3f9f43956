#include "core/access/credential_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QSemaphore>
#include <QSettings>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace orva {

CredentialStore::Status MemoryCredentialStore::read(const QString& key, QString& secret) {
    if (!available) return Status::Unavailable;
    const auto it = entries.constFind(key);
    if (it == entries.constEnd()) return Status::NotFound;
    secret = *it;
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::write(const QString& key, const QString& secret) {
    if (!available) return Status::Unavailable;
    entries.insert(key, secret);
    return Status::Ok;
}

CredentialStore::Status MemoryCredentialStore::remove(const QString& key) {
    if (!available) return Status::Unavailable;
    return entries.remove(key) ? Status::Ok : Status::NotFound;
}

namespace {
std::mutex g_store_mutex;
std::shared_ptr<CredentialStore> g_store;
}  // namespace

std::shared_ptr<CredentialStore> secret_store() {
    std::lock_guard lock(g_store_mutex);
    return g_store;
}

void set_secret_store(std::shared_ptr<CredentialStore> store) {
    std::lock_guard lock(g_store_mutex);
    g_store = std::move(store);
}

// ---- the store on its own thread

struct ThreadedCredentialStore::Shared : std::enable_shared_from_this<Shared> {
    struct Known {
        Status status = Status::NotFound;
        QString value;
    };
    mutable std::mutex mutex;
    QHash<QString, Known> known;  // answers of the store, and what this run wrote since
    int preloads_pending = 0;
    bool is_absent = false;
    bool closing = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiters;

    QThread* thread = nullptr;
    bool own_thread = false;
    QObject* agent = nullptr;  // lives on the store's thread: requests are its events
    QObject* home = nullptr;   // lives on the thread that made the store: answers are its events
    std::unique_ptr<Backend> backend;  // touched on the store's thread only
    int answer_ms = 1000;

    void on_store(std::function<void()> fn) { QMetaObject::invokeMethod(agent, std::move(fn), Qt::QueuedConnection); }

    void at_home(std::function<void()> fn) {
        std::lock_guard lock(mutex);
        if (closing || !home) return;
        QMetaObject::invokeMethod(home, std::move(fn), Qt::QueuedConnection);
    }

    // Under the lock: the waiters run at home, each once.
    void release_waiters_locked() {
        auto waiting = std::move(waiters);
        waiters.clear();
        if (closing || !home) return;
        for (auto& [context, fn] : waiting)
            QMetaObject::invokeMethod(
                home, [context, fn = std::move(fn)] { if (context) fn(); }, Qt::QueuedConnection);
    }

    void mark_absent() {
        std::lock_guard lock(mutex);
        if (is_absent) return;
        is_absent = true;
        known.clear();
        preloads_pending = 0;
        release_waiters_locked();
    }

    bool absent() const {
        std::lock_guard lock(mutex);
        return is_absent;
    }

    // Store thread only: the requests the backend has not answered yet, and the time it has been
    // silent while some were waiting.
    std::map<quint64, std::function<void(Status, const QString&)>> waiting;
    quint64 last_id = 0;
    QTimer* silence = nullptr;

    // Nothing answered for `answer_ms` while requests waited: the store is absent from here on.
    void give_up() {
        mark_absent();
        auto given_up = std::move(waiting);
        waiting.clear();
        for (auto& entry : given_up) entry.second(Status::Unavailable, QString());
    }

    // Asks the backend on the store's thread; `settle` runs there exactly once with the answer, or
    // with Unavailable when the store has been given up on.
    void ask(std::function<void(Backend&, std::function<void(Status, const QString&)>)> start,
             std::function<void(Status, const QString&)> settle) {
        auto self = shared_from_this();
        on_store([self, start = std::move(start), settle = std::move(settle)]() mutable {
            if (self->absent() || !self->backend || !self->silence) {
                settle(Status::Unavailable, QString());
                return;
            }
            const quint64 id = ++self->last_id;
            self->waiting.emplace(id, std::move(settle));
            if (!self->silence->isActive()) self->silence->start(self->answer_ms);
            start(*self->backend, [self, id](Status status, const QString& value) {
                const auto it = self->waiting.find(id);
                if (it == self->waiting.end()) return;  // given up on already
                auto settle_now = std::move(it->second);
                self->waiting.erase(it);
                if (self->silence) {
                    if (self->waiting.empty()) self->silence->stop();
                    else self->silence->start(self->answer_ms);
                }
                settle_now(status, value);
            });
        });
    }

    void write(const QString& key, const QString& secret, std::function<void(Status)> done) {
        auto self = shared_from_this();
        ask([key, secret](Backend& b, auto answer) { b.write(key, secret, [answer](Status s) { answer(s, {}); }); },
            [self, key, secret, done = std::move(done)](Status status, const QString&) {
                {
                    std::lock_guard lock(self->mutex);
                    if (!self->is_absent) {
                        if (status == Status::Ok) self->known.insert(key, {Status::Ok, secret});
                        else if (self->known.value(key).value == secret) self->known.insert(key, {Status::Failed, {}});
                    }
                }
                if (done) self->at_home([done, status] { done(status); });
            });
    }

    void remove(const QString& key, std::function<void(Status)> done) {
        auto self = shared_from_this();
        ask([key](Backend& b, auto answer) { b.remove(key, [answer](Status s) { answer(s, {}); }); },
            [self, key, done = std::move(done)](Status status, const QString&) {
                {
                    std::lock_guard lock(self->mutex);
                    if (!self->is_absent && (status == Status::Ok || status == Status::NotFound))
                        self->known.insert(key, {Status::NotFound, {}});
                }
                if (done) self->at_home([done, status] { done(status); });
            });
    }
};

ThreadedCredentialStore::ThreadedCredentialStore(std::function<std::unique_ptr<Backend>()> make_backend,
                                                 QStringList preload, QThread* thread, int answer_ms)
    : d_(std::make_shared<Shared>()) {
    d_->answer_ms = answer_ms;
    d_->home = new QObject;
    if (thread) {
        d_->thread = thread;
    } else {
        d_->thread = new QThread;
        d_->thread->setObjectName(QStringLiteral("credential store"));
        d_->own_thread = true;
        d_->thread->start();
    }
    d_->agent = new QObject;
    d_->agent->moveToThread(d_->thread);
    auto self = d_;
    d_->on_store([self, make_backend = std::move(make_backend)] {
        self->backend = make_backend();
        self->silence = new QTimer(self->agent);
        self->silence->setSingleShot(true);
        QObject::connect(self->silence, &QTimer::timeout, self->agent, [self] { self->give_up(); });
    });
    preload.removeDuplicates();
    d_->preloads_pending = int(preload.size());
    for (const QString& key : preload) {
        d_->ask([key](Backend& b, auto answer) { b.read(key, answer); },
                [self, key](Status status, const QString& value) {
                    std::lock_guard lock(self->mutex);
                    if (self->is_absent) return;
                    // A value written in this run meanwhile is newer than the store's answer.
                    if (!self->known.contains(key)) self->known.insert(key, {status, value});
                    if (--self->preloads_pending == 0) self->release_waiters_locked();
                });
    }
}

ThreadedCredentialStore::~ThreadedCredentialStore() {
    {
        std::lock_guard lock(d_->mutex);
        d_->closing = true;
        d_->waiters.clear();
    }
    // The backend goes on the thread it was made on; a store thread that hangs is left behind.
    auto done = std::make_shared<QSemaphore>();
    auto self = d_;
    const bool own = d_->own_thread;
    d_->on_store([self, done, own] {
        self->waiting.clear();
        self->silence = nullptr;  // goes with the agent
        self->backend.reset();
        self->agent->deleteLater();
        if (own) QThread::currentThread()->quit();
        done->release();
    });
    const bool finished = done->tryAcquire(1, 3000);
    if (own && finished && d_->thread->wait(3000)) delete d_->thread;
    delete d_->home;
    d_->home = nullptr;
}

CredentialStore::Status ThreadedCredentialStore::read(const QString& key, QString& secret) {
    std::lock_guard lock(d_->mutex);
    if (d_->is_absent) return Status::Unavailable;
    const auto it = d_->known.constFind(key);
    if (it == d_->known.constEnd()) return Status::Unavailable;
    if (it->status == Status::Ok) secret = it->value;
    return it->status;
}

CredentialStore::Status ThreadedCredentialStore::write(const QString& key, const QString& secret) {
    {
        std::lock_guard lock(d_->mutex);
        if (d_->is_absent) return Status::Unavailable;
        d_->known.insert(key, {Status::Ok, secret});
    }
    d_->write(key, secret, {});
    return Status::Ok;
}

CredentialStore::Status ThreadedCredentialStore::remove(const QString& key) {
    {
        std::lock_guard lock(d_->mutex);
        if (d_->is_absent) return Status::Unavailable;
        d_->known.insert(key, {Status::NotFound, {}});
    }
    d_->remove(key, {});
    return Status::Ok;
}

void ThreadedCredentialStore::write_async(const QString& key, const QString& secret, std::function<void(Status)> done) {
    d_->write(key, secret, std::move(done));
}

void ThreadedCredentialStore::remove_async(const QString& key, std::function<void(Status)> done) {
    d_->remove(key, std::move(done));
}

bool ThreadedCredentialStore::ready() const {
    std::lock_guard lock(d_->mutex);
    return d_->is_absent || d_->preloads_pending == 0;
}

void ThreadedCredentialStore::when_ready(QObject* context, std::function<void()> fn) {
    std::lock_guard lock(d_->mutex);
    d_->waiters.emplace_back(QPointer<QObject>(context), std::move(fn));
    if (d_->is_absent || d_->preloads_pending == 0) d_->release_waiters_locked();
}

bool ThreadedCredentialStore::absent() const { return d_->absent(); }

QThread* ThreadedCredentialStore::store_thread() const { return d_->thread; }

namespace remembered_login {
namespace {
QSettings login_settings() { return QSettings(QStringLiteral("OrvaSystem"), QStringLiteral("Login")); }
const QString kKey = QString::fromLatin1(kPasswordKey);
// Counts the changes of the remembered sign-in; an answer belongs to the latest change or to none.
std::atomic<quint64> g_change{0};
}  // namespace

std::optional<Remembered> read(CredentialStore& store) {
    const QString username = login_settings().value(QStringLiteral("username")).toString();
    // Without a remembered name the credential store is not asked at all.
    if (username.isEmpty()) return std::nullopt;
    QString password;
    if (store.read(kKey, password) != CredentialStore::Status::Ok || password.isEmpty()) return std::nullopt;
    return Remembered{username, password};
}

bool store(CredentialStore& store, const QString& username, const QString& password) {
    ++g_change;
    QSettings settings = login_settings();
    if (store.write(kKey, password) != CredentialStore::Status::Ok) {
        // The two items belong together: a name without its password is not a remembered sign-in.
        settings.remove(QStringLiteral("username"));
        return false;
    }
    settings.setValue(QStringLiteral("username"), username);
    return true;
}

void store_async(CredentialStore& store, const QString& username, const QString& password,
                 std::function<void(bool)> done) {
    const quint64 change = ++g_change;
    store.write_async(kKey, password, [change, username, done = std::move(done)](CredentialStore::Status status) {
        if (change != g_change) return;
        QSettings settings = login_settings();
        const bool stored = status == CredentialStore::Status::Ok;
        // The two items belong together: a name without its password is not a remembered sign-in.
        if (stored)
            settings.setValue(QStringLiteral("username"), username);
        else
            settings.remove(QStringLiteral("username"));
        if (done) done(stored);
    });
}

void forget(CredentialStore& store) {
    ++g_change;
    login_settings().remove(QStringLiteral("username"));
    store.remove_async(kKey, [](CredentialStore::Status) {});
}

}  // namespace remembered_login
}  // namespace orva
