// Secrets in the operating system's keychain through QtKeychain: service = the application
// identifier, account = the key. The plain-file fallback is off, so a desktop without a
// keychain fails loudly instead of writing secrets to disk. Needs a QCoreApplication.
#pragma once

#include "host/secrets/secret_store.h"

namespace vantrel::host::secrets {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(std::string service);
    std::optional<std::string> get(const std::string& key) override;
    void set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

private:
    std::string service_;
};

} // namespace vantrel::host::secrets
