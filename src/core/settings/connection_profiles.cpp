#include "core/settings/connection_profiles.h"

#include "core/error.h"
#include "core/store/clock.h"

#include <sodium.h>

namespace vantrel::settings {

namespace {

host::Json opt(const store::OptText& s) {
    return s ? host::Json(*s) : host::Json(nullptr);
}

} // namespace

host::Json to_json(const ConnectionProfile& p) {
    return {{"id", p.id},
            {"name", p.name},
            {"provider", p.provider},
            {"tenant_id", opt(p.tenant_id)},
            {"client_id", opt(p.client_id)},
            {"subscription_filter", opt(p.subscription_filter)},
            {"last_tested_at", opt(p.last_tested_at)},
            {"last_test_result", opt(p.last_test_result)},
            {"last_test_message", opt(p.last_test_message)},
            {"created_at", p.created_at},
            {"updated_at", p.updated_at}};
}

std::vector<ConnectionProfile> ConnectionProfiles::list() {
    return store_.list_connection_profiles();
}

std::optional<ConnectionProfile> ConnectionProfiles::get(const std::string& id) {
    return store_.get_connection_profile(id);
}

ConnectionProfile ConnectionProfiles::create(const NewProfile& in) {
    ConnectionProfile row;
    row.id = store::new_id();
    row.name = in.name;
    row.provider = "azure";
    row.tenant_id = in.tenant_id;
    row.client_id = in.client_id;
    if (in.subscription_filter)
        row.subscription_filter = host::Json(*in.subscription_filter).dump();
    row.created_at = row.updated_at = store::now_timestamp();
    if (in.test_result) {
        row.last_tested_at = row.created_at;
        row.last_test_result = in.test_result->success ? "success" : "failed";
        row.last_test_message = in.test_result->message;
    }
    const std::string& id = row.id;
    store_.insert_connection_profile(row);
    try {
        vault_.set_profile_secret(id, in.client_secret);
    } catch (...) {
        try {
            store_.delete_connection_profile(id);
        } catch (...) {
            // The secret failure is the one to report; the row removal is best effort.
        }
        throw;
    }
    return *get(id);
}

void ConnectionProfiles::remove(const std::string& id) {
    store_.delete_connection_profile(id);
    vault_.remove_profile_secret(id);
}

std::string ConnectionProfiles::secret_of(const std::string& id) {
    auto secret = vault_.profile_secret(id);
    if (!secret) throw Error("Client secret not found in secure storage");
    return *secret;
}

host::AzureTestResult ConnectionProfiles::test(const ConnectionProfile& p) {
    const std::string secret = secret_of(p.id);
    host::AzureTestResult r =
        host_.azure_test_connection(p.tenant_id.value_or(""), p.client_id.value_or(""), secret);
    store_.record_connection_test(p.id, r.success, r.message);
    return r;
}

std::string ConnectionProfiles::access_token(const std::string& id) {
    return authenticate(id).access_token;
}

host::TokenResponse ConnectionProfiles::authenticate(const std::string& id) {
    const auto p = get(id);
    if (!p) throw Error("Connection profile not found", ErrorCode::NotFound);
    const std::string secret = secret_of(id);
    return host_.azure_authenticate(p->tenant_id.value_or(""), p->client_id.value_or(""), secret);
}

TestMemo::Digest TestMemo::digest(const std::string& tenant_id, const std::string& client_id,
                                  const std::string& client_secret) {
    static const auto kKey = [] {
        std::array<unsigned char, crypto_generichash_KEYBYTES> key{};
        if (sodium_init() < 0) throw Error("libsodium could not be initialised");
        randombytes_buf(key.data(), key.size());
        return key;
    }();
    crypto_generichash_state state;
    crypto_generichash_init(&state, kKey.data(), kKey.size(), 32);
    // Lengths first, so the three fields cannot run into each other.
    for (const std::string* s : {&tenant_id, &client_id, &client_secret}) {
        const std::uint64_t n = s->size();
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&n), sizeof n);
        crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(s->data()),
                                  s->size());
    }
    Digest d{};
    crypto_generichash_final(&state, d.data(), d.size());
    return d;
}

void TestMemo::remember(const std::string& tenant_id, const std::string& client_id,
                        const std::string& client_secret, host::AzureTestResult result) {
    digest_ = digest(tenant_id, client_id, client_secret);
    result_ = std::move(result);
}

std::optional<host::AzureTestResult> TestMemo::result_for(const std::string& tenant_id,
                                                          const std::string& client_id,
                                                          const std::string& client_secret) const {
    if (!result_ || digest(tenant_id, client_id, client_secret) != digest_) return std::nullopt;
    return result_;
}

} // namespace vantrel::settings
