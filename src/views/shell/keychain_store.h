// The platform's protected credential store (the secret service on Linux desktops, the credential
// vault on Windows) behind the CredentialStore interface. It never falls back to a plain file.
#pragma once
#include "core/access/credential_store.h"

#include <memory>

namespace orva::views {

class KeychainCredentialStore : public CredentialStore {
public:
    explicit KeychainCredentialStore(QString service = QStringLiteral("OrvaSystem"));
    Status read(const QString& key, QString& secret) override;
    Status write(const QString& key, const QString& secret) override;
    Status remove(const QString& key) override;
    // Start the job and return; `done` runs when the store answers, however long it takes to start.
    void write_async(const QString& key, const QString& secret, std::function<void(Status)> done) override;
    void remove_async(const QString& key, std::function<void(Status)> done) override;
    // How long one request may take before the store counts as unavailable.
    int timeout_ms = 10000;

private:
    QString service_;
};

// The store the sign-in page uses: the platform's, unless another was put in force (tests).
std::shared_ptr<CredentialStore> default_credential_store();
void set_default_credential_store(std::shared_ptr<CredentialStore> store);

}  // namespace orva::views
