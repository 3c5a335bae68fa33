// Secrets in the operating system's keychain through QtKeychain: service = the application
// identifier, account = the key. The plain-file fallback is off, so a desktop without a
// keychain fails loudly instead of writing secrets to disk. Needs a QCoreApplication.
#pragma once

#include "host/secrets/secret_store.h"

#include <functional>
#include <memory>

namespace vantrel::host::secrets {

class KeychainSecretStore : public SecretStore {
public:
    explicit KeychainSecretStore(std::string service);
    ~KeychainSecretStore() override;
    std::optional<std::string> get(const std::string& key) override;
    void set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    struct Thread; // the keychain's own thread

private:
    // Every keychain call runs on one thread of its own, shared by the stores of the
    // process, whichever thread asks: a caller waits only for the keychain, never for the
    // UI thread's event loop (which may itself be waiting for a worker).
    void on_keychain_thread(const std::function<void()>& call);

    std::string service_;
};

} // namespace vantrel::host::secrets
