// The secret operations as the screens and workflows use them: every one first makes sure
// the legacy secret file has been moved into the keychain, and secrets have fixed keys.
#pragma once

#include "core/host/host.h"

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kApiKeySecret = "ai_api_key";
std::string profile_secret_key(const std::string& profile_id);

class SecretVault {
public:
    // Diagnostics go to the console stream (standard error when null).
    explicit SecretVault(host::Host& host, std::ostream* console = nullptr);

    std::optional<std::string> get(const std::string& key);
    void set(const std::string& key, const std::string& value);
    void remove(const std::string& key);

    std::optional<std::string> profile_secret(const std::string& id) {
        return get(profile_secret_key(id));
    }
    void set_profile_secret(const std::string& id, const std::string& v) {
        set(profile_secret_key(id), v);
    }
    void remove_profile_secret(const std::string& id) { remove(profile_secret_key(id)); }
    std::optional<std::string> api_key() { return get(kApiKeySecret); }
    void set_api_key(const std::string& v) { set(kApiKeySecret, v); }
    void remove_api_key() { remove(kApiKeySecret); }

private:
    // Runs the legacy move until it succeeds once; a failure is reported once per run and
    // the secret operation that waited goes on regardless.
    void ensure_legacy_migration();

    host::Host& host_;
    std::ostream* console_;
    std::mutex mutex_;
    bool migrated_ = false;
    bool warned_ = false;
};

} // namespace vantrel::settings
