/*
 * Passes secret reads, writes and deletions on to the host, each after an attempt at the legacy
 * move, whose progress is kept in two flags under a mutex.
 */
#include "core/settings/secret_vault.h"

#include <iostream>

namespace vantrel::settings {

std::string profile_secret_key(const std::string& profile_id) {
    return "profile:" + profile_id + ":client_secret";
}

SecretVault::SecretVault(host::Host& host, std::ostream* console)
    : host_(host), console_(console ? console : &std::cerr) {}

void SecretVault::ensure_legacy_migration() {
    // Held during the move itself, so a second thread waits for the outcome instead of starting
    // another move. It is released before the caller's own secret operation runs.
    std::lock_guard lock(mutex_);
    if (migrated_) return;
    try {
        host_.migrate_legacy_secrets();
        migrated_ = true;
    } catch (const std::exception& e) {
        if (!warned_) {
            *console_ << "Legacy secret migration failed; continuing without it: " << e.what()
                      << '\n';
            warned_ = true;
        }
    }
}

std::optional<std::string> SecretVault::get(const std::string& key) {
    ensure_legacy_migration();
    return host_.get_secret(key);
}

void SecretVault::set(const std::string& key, const std::string& value) {
    ensure_legacy_migration();
    host_.set_secret(key, value);
}

void SecretVault::remove(const std::string& key) {
    ensure_legacy_migration();
    host_.delete_secret(key);
}

} // namespace vantrel::settings
