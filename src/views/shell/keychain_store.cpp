#include "views/shell/keychain_store.h"

#include "core/cloud/gdrive.h"
#include "core/cloud/sms_verify.h"

#include <QCoreApplication>
#include <QThread>
#include <qt6keychain/keychain.h>

namespace orva::views {
namespace {

using Status = CredentialStore::Status;

Status status_of(QKeychain::Error error) {
    switch (error) {
    case QKeychain::NoError: return Status::Ok;
    case QKeychain::EntryNotFound: return Status::NotFound;
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied: return Status::Unavailable;
    default: return Status::Failed;
    }
}

// The keychain library keeps a queue of its jobs on the first thread that starts one, so every
// store of the process serves on this one thread; it runs until the application object goes.
QThread* g_keychain_thread = nullptr;

void stop_keychain_thread() {
    if (!g_keychain_thread) return;
    g_keychain_thread->quit();
    if (g_keychain_thread->wait(3000)) delete g_keychain_thread;
    g_keychain_thread = nullptr;
}

QThread* keychain_thread() {
    if (!g_keychain_thread) {
        g_keychain_thread = new QThread;
        g_keychain_thread->setObjectName(QStringLiteral("keychain"));
        g_keychain_thread->start();
        qAddPostRoutine(stop_keychain_thread);
    }
    return g_keychain_thread;
}

// Runs on the keychain thread only: every job is made, started, answered and deleted there.
class KeychainBackend : public ThreadedCredentialStore::Backend {
public:
    explicit KeychainBackend(QString service) : service_(std::move(service)) {}

    void read(const QString& key, std::function<void(Status, const QString&)> done) override {
        auto* job = new QKeychain::ReadPasswordJob(service_);
        job->setKey(key);
        start(job, [done = std::move(done)](QKeychain::Job* j) {
            const Status s = status_of(j->error());
            done(s, s == Status::Ok ? static_cast<QKeychain::ReadPasswordJob*>(j)->textData() : QString());
        });
    }
    void write(const QString& key, const QString& secret, std::function<void(Status)> done) override {
        auto* job = new QKeychain::WritePasswordJob(service_);
        job->setKey(key);
        job->setTextData(secret);
        start(job, [done = std::move(done)](QKeychain::Job* j) { done(status_of(j->error())); });
    }
    void remove(const QString& key, std::function<void(Status)> done) override {
        auto* job = new QKeychain::DeletePasswordJob(service_);
        job->setKey(key);
        start(job, [done = std::move(done)](QKeychain::Job* j) { done(status_of(j->error())); });
    }

private:
    // The job reports once and then deletes itself, on this thread; one that never answers stays.
    static void start(QKeychain::Job* job, std::function<void(QKeychain::Job*)> finished) {
        job->setAutoDelete(true);
        // A plain file is never an acceptable place for a secret.
        job->setInsecureFallback(false);
        QObject::connect(job, &QKeychain::Job::finished, job, std::move(finished));
        job->start();
    }
    QString service_;
};

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QStringList preload, int answer_ms)
    : ThreadedCredentialStore([service] { return std::make_unique<KeychainBackend>(service); }, std::move(preload),
                              keychain_thread(), answer_ms) {}

QStringList program_secret_keys() {
    return {QString::fromLatin1(remembered_login::kPasswordKey), QString::fromLatin1(sms::kApiSecretKey),
            QString::fromLatin1(gdrive::kClientSecretKey), QString::fromLatin1(gdrive::kRefreshTokenKey)};
}

std::shared_ptr<CredentialStore> default_credential_store() {
    auto store = secret_store();
    if (!store) {
        store = std::make_shared<KeychainCredentialStore>(QStringLiteral("OrvaSystem"), program_secret_keys());
        set_secret_store(store);
    }
    return store;
}

void set_default_credential_store(std::shared_ptr<CredentialStore> store) { set_secret_store(std::move(store)); }

}  // namespace orva::views
