// The platform's protected credential store (the secret service on Linux desktops, the credential
// vault on Windows) behind the CredentialStore interface. Every request runs on the store's own
// thread; it never falls back to a plain file.
#pragma once
#include "core/access/credential_store.h"

#include <memory>

namespace orva::views {

class KeychainCredentialStore : public ThreadedCredentialStore {
public:
    // `preload`: the keys whose values are asked for at once and then read without waiting.
    explicit KeychainCredentialStore(QString service = QStringLiteral("OrvaSystem"), QStringList preload = {},
                                     int answer_ms = 1000);
};

// The keys of the program's own secrets: the remembered password, the SMS service's secret, the
// drive client's secret and refresh token.
QStringList program_secret_keys();

// The store the program uses: the platform's, unless another was put in force (tests).
std::shared_ptr<CredentialStore> default_credential_store();
void set_default_credential_store(std::shared_ptr<CredentialStore> store);

}  // namespace orva::views
