// The program's own host for a CLI command: the keychain for secrets, and the cloud and AI
// endpoints read from the chosen database's settings.
#pragma once

#include "cli/command.h"
#include "host/native_host.h"
#include "host/secrets/keychain_secret_store.h"

namespace vantrel::cli {

class HostSession {
public:
    explicit HostSession(const Context& c);
    host::Host& host() { return native_; }

private:
    host::secrets::KeychainSecretStore keychain_;
    host::NativeHost native_;
};

} // namespace vantrel::cli
