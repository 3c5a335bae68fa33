/*
 * Keeps the process's current host and its secret vault as a mutex-guarded pair that AppHostScope
 * swaps in and restores, so nested scopes must end in reverse order.
 */
#include "host/app_host.h"

#include "core/error.h"
#include "core/settings/secret_vault.h"

#include <mutex>

namespace vantrel::host {

namespace {
// Installed on the UI thread at start; read from any thread afterwards.
std::mutex g_mutex;
Host* g_host = nullptr;
settings::SecretVault* g_vault = nullptr;
} // namespace

Host& app_host() {
    std::lock_guard lock(g_mutex);
    if (!g_host) throw Error("The host is not available");
    return *g_host;
}

settings::SecretVault& app_vault() {
    std::lock_guard lock(g_mutex);
    if (!g_vault) throw Error("The host is not available");
    return *g_vault;
}

AppHostScope::AppHostScope(Host& host) : vault_(std::make_unique<settings::SecretVault>(host)) {
    std::lock_guard lock(g_mutex);
    previous_ = g_host;
    g_host = &host;
    previous_vault_ = g_vault;
    g_vault = vault_.get();
}

// vault_ is freed after this body, once g_vault no longer points to it. References handed out
// earlier must not outlive the scope.
AppHostScope::~AppHostScope() {
    std::lock_guard lock(g_mutex);
    g_host = previous_;
    g_vault = previous_vault_;
}

} // namespace vantrel::host
