// The host of this process: the desktop program installs its native host at start and
// screens reach the keychain and Azure through it; widget tests install a host of their own.
#pragma once

#include "core/host/host.h"

#include <memory>

namespace vantrel::settings {
class SecretVault;
}

namespace vantrel::host {

// Throws vantrel::Error when no host is installed.
Host& app_host();
// The secret operations over the installed host; the legacy secret move runs once per
// installed host. Throws vantrel::Error when no host is installed.
settings::SecretVault& app_vault();

// Installs a host for the lifetime of this object (the previous one comes back after).
class AppHostScope {
public:
    explicit AppHostScope(Host& host);
    ~AppHostScope();
    AppHostScope(const AppHostScope&) = delete;
    AppHostScope& operator=(const AppHostScope&) = delete;

private:
    Host* previous_;
    std::unique_ptr<settings::SecretVault> vault_;
    settings::SecretVault* previous_vault_ = nullptr;
};

} // namespace vantrel::host
