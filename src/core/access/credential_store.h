// The remembered sign-in: the username in the settings store, the password in a protected
// credential store reached through a small interface (the platform's store in the program, an
// in-memory one in tests). The password is never written anywhere else.
#pragma once
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QThread;

namespace orva {

class CredentialStore {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    virtual ~CredentialStore() = default;
    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;
    // The same without making the caller wait for the store's answer (a store may take long to start
    // and ask the user its own questions): `done` runs on the interface thread once the store has
    // answered or has been given up on. Requests are answered in the order they were made. A store
    // that answers at once, as this default does, calls `done` before returning.
    virtual void write_async(const QString& key, const QString& secret, std::function<void(Status)> done) {
        done(write(key, secret));
    }
    virtual void remove_async(const QString& key, std::function<void(Status)> done) { done(remove(key)); }
    // True once the values asked for at start are known (or the store has been given up on), so a
    // read tells what the store holds. A store that answers at once is always ready.
    virtual bool ready() const { return true; }
    // Runs `fn` on the interface thread once ready() holds, unless `context` is gone by then; at once
    // when the store is ready already and answers at once, as this default does.
    virtual void when_ready(QObject* context, std::function<void()> fn) {
        (void)context;
        fn();
    }
};

// A store whose every request goes to one thread of its own, with its own event loop, where the
// backend (the platform's store, or a stand-in in tests) is made, asked and destroyed; nothing else
// ever touches the backend. The values of the keys named at construction are asked for at once and
// kept here, so reads never wait and can be made from any thread. A backend that stays silent for
// `answer_ms` while a request waits (the backend answers its requests one after another) is taken as
// absent for the rest of the run: every later read and write reports Unavailable and the backend is
// not asked again.
class ThreadedCredentialStore : public CredentialStore {
public:
    // Each call answers through `done` once, on the store's thread, or never.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void read(const QString& key, std::function<void(Status, const QString&)> done) = 0;
        virtual void write(const QString& key, const QString& secret, std::function<void(Status)> done) = 0;
        virtual void remove(const QString& key, std::function<void(Status)> done) = 0;
    };

    // `make_backend` runs on the store's thread. `thread`: a running thread to serve on (not owned),
    // for a backend whose library keeps objects of its own on the first thread that used it; null
    // starts a thread of this store's own. Answers are delivered to the thread that makes the store.
    ThreadedCredentialStore(std::function<std::unique_ptr<Backend>()> make_backend, QStringList preload,
                            QThread* thread = nullptr, int answer_ms = 1000);
    ~ThreadedCredentialStore() override;
    ThreadedCredentialStore(const ThreadedCredentialStore&) = delete;
    ThreadedCredentialStore& operator=(const ThreadedCredentialStore&) = delete;

    // What the store answered for `key` (or what this run wrote since); Unavailable while its answer
    // is awaited, for a key not asked at start, and once the store is absent.
    Status read(const QString& key, QString& secret) override;
    // Kept here at once and handed to the store behind; Unavailable when the store is absent. A later
    // refusal by the store makes the key read as Failed.
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
    void write_async(const QString& key, const QString& secret, std::function<void(Status)> done) override;
    void remove_async(const QString& key, std::function<void(Status)> done) override;
    bool ready() const override;
    void when_ready(QObject* context, std::function<void()> fn) override;

    bool absent() const;
    QThread* store_thread() const;

    struct Shared;

private:
    std::shared_ptr<Shared> d_;
};

// Stands in for the platform store; `available = false` behaves like a computer without one.
class MemoryCredentialStore : public CredentialStore {
public:
    bool available = true;
    QMap<QString, QString> entries;
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
};

// The credential store in force for the program's secrets. The program puts the platform's store in
// force at start (tests an in-memory one); null until then.
std::shared_ptr<CredentialStore> secret_store();
void set_secret_store(std::shared_ptr<CredentialStore> store);

namespace remembered_login {

// The one entry of this program in the credential store.
inline constexpr const char* kPasswordKey = "remembered-sign-in";

struct Remembered {
    QString username;
    QString password;
};

// Both items, or nothing when either is missing or cannot be read.
std::optional<Remembered> read(CredentialStore& store);
// Replaces the remembered sign-in. False when the password could not be stored; then nothing
// is remembered at all.
bool store(CredentialStore& store, const QString& username, const QString& password);
// Replaces the remembered sign-in without waiting on the store: the name is kept once the store has
// taken the password, and `done` then hears true; when the store answers with a failure nothing is
// remembered and `done` hears false. A later store_async or forget takes over from one still waiting:
// the earlier answer then changes nothing and `done` is not called.
void store_async(CredentialStore& store, const QString& username, const QString& password,
                 std::function<void(bool stored)> done);
// Removes both items: the name at once, the password without waiting on the store.
void forget(CredentialStore& store);

}  // namespace remembered_login
}  // namespace orva
