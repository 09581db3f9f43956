#include "views/shell/keychain_store.h"

#include <QEventLoop>
#include <QTimer>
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

// Runs one job to its end, waiting on the calling thread at most `timeout_ms`.
Status run(QKeychain::Job* job, int timeout_ms) {
    job->setAutoDelete(false);
    // A plain file is never an acceptable place for a password.
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    job->start();
    if (!done) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done) {
        // The job may still finish later; let it delete itself then.
        job->setAutoDelete(true);
        return Status::Unavailable;
    }
    const Status s = status_of(job->error());
    return s;
}

// Starts one job and returns; the job reports once and then deletes itself.
void start(QKeychain::Job* job, std::function<void(Status)> done) {
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job,
                     [done = std::move(done)](QKeychain::Job* j) { done(status_of(j->error())); });
    job->start();
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service) : service_(std::move(service)) {}

Status KeychainCredentialStore::read(const QString& key, QString& secret) {
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    const Status s = run(job, timeout_ms);
    if (s == Status::Ok) secret = job->textData();
    if (job->autoDelete() == false) delete job;
    return s;
}

Status KeychainCredentialStore::write(const QString& key, const QString& secret) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    const Status s = run(job, timeout_ms);
    if (job->autoDelete() == false) delete job;
    return s;
}

Status KeychainCredentialStore::remove(const QString& key) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const Status s = run(job, timeout_ms);
    if (job->autoDelete() == false) delete job;
    return s;
}

void KeychainCredentialStore::write_async(const QString& key, const QString& secret, std::function<void(Status)> done) {
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    start(job, std::move(done));
}

void KeychainCredentialStore::remove_async(const QString& key, std::function<void(Status)> done) {
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    start(job, std::move(done));
}

std::shared_ptr<CredentialStore> default_credential_store() {
    auto store = secret_store();
    if (!store) {
        store = std::make_shared<KeychainCredentialStore>();
        set_secret_store(store);
    }
    return store;
}

void set_default_credential_store(std::shared_ptr<CredentialStore> store) { set_secret_store(std::move(store)); }

}  // namespace orva::views
