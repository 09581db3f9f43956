// The remembered sign-in: the username in the settings store, the password in a protected
// credential store reached through a small interface (the platform's store in the program, an
// in-memory one in tests). The password is never written anywhere else.
#pragma once
#include <QMap>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace orva {

class CredentialStore {
public:
    enum class Status { Ok, NotFound, Unavailable, Failed };
    virtual ~CredentialStore() = default;
    virtual Status read(const QString& key, QString& secret) = 0;
    virtual Status write(const QString& key, const QString& secret) = 0;
    virtual Status remove(const QString& key) = 0;
    // The same without making the caller wait for the store's answer (a store may take long to start
    // and ask the user its own questions): `done` runs on the calling thread once the store has
    // answered, and never when it does not answer. Requests are answered in the order they were made.
    // A store that answers at once, as this default does, calls `done` before returning.
    virtual void write_async(const QString& key, const QString& secret, std::function<void(Status)> done) {
        done(write(key, secret));
    }
    virtual void remove_async(const QString& key, std::function<void(Status)> done) { done(remove(key)); }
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
