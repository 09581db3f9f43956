#include "core/access/credential_store.h"

#include <QSettings>

#include <atomic>
#include <mutex>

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
