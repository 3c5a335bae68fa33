#include "core/settings/connection_profiles.h"

#include "core/error.h"
#include "core/store/clock.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"

#include <SQLiteCpp/Database.h>
#include <sodium.h>

namespace vantrel::settings {

using namespace store::sql;

namespace {

constexpr const char* kColumns =
    "id, name, provider, tenant_id, client_id, subscription_filter, last_tested_at, "
    "last_test_result, last_test_message, created_at, updated_at";

ConnectionProfile read(SQLite::Statement& st) {
    ConnectionProfile p;
    p.id = text(st, 0);
    p.name = text(st, 1);
    p.provider = text(st, 2);
    p.tenant_id = opt_text(st, 3);
    p.client_id = opt_text(st, 4);
    p.subscription_filter = opt_text(st, 5);
    p.last_tested_at = opt_text(st, 6);
    p.last_test_result = opt_text(st, 7);
    p.last_test_message = opt_text(st, 8);
    p.created_at = text(st, 9);
    p.updated_at = text(st, 10);
    return p;
}

host::Json opt(const OptText& s) {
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
    // rowid breaks equal timestamps so the newest insert still comes first.
    SQLite::Statement st(db_, std::string("SELECT ") + kColumns +
                                  " FROM connection_profiles ORDER BY updated_at DESC, rowid DESC");
    std::vector<ConnectionProfile> out;
    while (st.executeStep())
        out.push_back(read(st));
    return out;
}

std::optional<ConnectionProfile> ConnectionProfiles::get(const std::string& id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kColumns +
                                  " FROM connection_profiles WHERE id = $1");
    bind_all(st, {v(id)});
    if (!st.executeStep()) return std::nullopt;
    return read(st);
}

ConnectionProfile ConnectionProfiles::create(const NewProfile& in) {
    const std::string id = store::new_id();
    const std::string now = store::now_timestamp();
    OptText filter;
    if (in.subscription_filter) filter = host::Json(*in.subscription_filter).dump();
    OptText tested_at, result, message;
    if (in.test_result) {
        tested_at = now;
        result = in.test_result->success ? "success" : "failed";
        message = in.test_result->message;
    }
    exec(db_,
         "INSERT INTO connection_profiles (id, name, provider, tenant_id, client_id, "
         "subscription_filter, last_tested_at, last_test_result, last_test_message, created_at, "
         "updated_at) VALUES ($1, $2, 'azure', $3, $4, $5, $6, $7, $8, $9, $9)",
         {v(id), v(in.name), v(in.tenant_id), v(in.client_id), v(filter), v(tested_at), v(result),
          v(message), v(now)});
    try {
        vault_.set_profile_secret(id, in.client_secret);
    } catch (...) {
        try {
            exec(db_, "DELETE FROM connection_profiles WHERE id = $1", {v(id)});
        } catch (...) {
            // The secret failure is the one to report; the row removal is best effort.
        }
        throw;
    }
    return *get(id);
}

void ConnectionProfiles::remove(const std::string& id) {
    {
        store::Savepoint tx(db_);
        exec(db_,
             "UPDATE ingestion_sessions SET connection_profile_id = NULL "
             "WHERE connection_profile_id = $1",
             {v(id)});
        exec(db_, "DELETE FROM connection_profiles WHERE id = $1", {v(id)});
        tx.commit();
    }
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
    const std::string now = store::now_timestamp();
    exec(db_,
         "UPDATE connection_profiles SET last_tested_at = $1, last_test_result = $2, "
         "last_test_message = $3, updated_at = $1 WHERE id = $4",
         {v(now), v(r.success ? "success" : "failed"), v(r.message), v(p.id)});
    return r;
}

std::string ConnectionProfiles::access_token(const std::string& id) {
    return authenticate(id).access_token;
}

host::TokenResponse ConnectionProfiles::authenticate(const std::string& id) {
    const auto p = get(id);
    if (!p) throw Error("Connection profile not found");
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
