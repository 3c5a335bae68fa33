// Azure connection profiles: rows of `connection_profiles` with the client secret in the
// keychain, and the operations the "Azure Connection" tab and discovery run on them.
#pragma once

#include "core/host/host.h"
#include "core/settings/secret_vault.h"
#include "core/store/store.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace vantrel::settings {

using ConnectionProfile = store::ConnectionProfile;

host::Json to_json(const ConnectionProfile& p);

struct NewProfile {
    std::string name, tenant_id, client_id, client_secret;
    std::optional<std::vector<std::string>> subscription_filter;
    std::optional<host::AzureTestResult> test_result; // recorded as the profile's last test
};

class ConnectionProfiles {
public:
    ConnectionProfiles(SQLite::Database& db, host::Host& host, SecretVault& vault)
        : store_(db), host_(host), vault_(vault) {}

    // Newest `updated_at` first.
    std::vector<ConnectionProfile> list();
    std::optional<ConnectionProfile> get(const std::string& id);
    // Writes the row, then the secret; when the secret cannot be stored the row is removed
    // again and the failure passed on, so no profile without a secret is left behind.
    ConnectionProfile create(const NewProfile& input);
    // Detaches the profile's ingestion sessions, deletes the row, then its secret.
    void remove(const std::string& id);
    // Tests the stored credentials and records the outcome on the profile.
    host::AzureTestResult test(const ConnectionProfile& profile);
    std::string access_token(const std::string& id);
    // The same token request with its stated lifetime, for callers that renew ahead of it.
    host::TokenResponse authenticate(const std::string& id);
    // The stored client secret; fails with "Client secret not found in secure storage".
    std::string client_secret(const std::string& id) { return secret_of(id); }

private:
    std::string secret_of(const std::string& id);

    store::Store store_;
    host::Host& host_;
    SecretVault& vault_;
};

// The connection form's last test, valid only for the credentials it was made with: once
// tenant, client id or secret change, it is forgotten. Holds a digest, not the secret.
class TestMemo {
public:
    void remember(const std::string& tenant_id, const std::string& client_id,
                  const std::string& client_secret, host::AzureTestResult result);
    std::optional<host::AzureTestResult> result_for(const std::string& tenant_id,
                                                    const std::string& client_id,
                                                    const std::string& client_secret) const;
    void forget() { result_.reset(); }

private:
    using Digest = std::array<unsigned char, 32>;
    static Digest digest(const std::string& tenant_id, const std::string& client_id,
                         const std::string& client_secret);
    Digest digest_{};
    std::optional<host::AzureTestResult> result_;
};

} // namespace vantrel::settings
