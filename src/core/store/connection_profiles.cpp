// Azure connection profiles' rows.
#include "core/store/clock.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

namespace vantrel::store {

using namespace sql;

namespace {

// Both SELECTs of this file are built on this list, and read_profile takes the columns by
// position, so a column added, removed or moved here needs the same change at the same place
// there. The INSERT below spells out its own list.
constexpr const char* kProfileColumns =
    "id, name, provider, tenant_id, client_id, subscription_filter, last_tested_at, "
    "last_test_result, last_test_message, created_at, updated_at";

// The statement must already stand on a row. The member pointers follow kProfileColumns from
// column 0: tenant_id is fourth in both, so a swap of two text members would compile and quietly
// mix up their values.
ConnectionProfile read_profile(SQLite::Statement& st) {
    ConnectionProfile p;
    read_columns(st, 0, p, &ConnectionProfile::id, &ConnectionProfile::name,
                 &ConnectionProfile::provider, &ConnectionProfile::tenant_id,
                 &ConnectionProfile::client_id, &ConnectionProfile::subscription_filter,
                 &ConnectionProfile::last_tested_at, &ConnectionProfile::last_test_result,
                 &ConnectionProfile::last_test_message, &ConnectionProfile::created_at,
                 &ConnectionProfile::updated_at);
    return p;
}

} // namespace

// A connection test also moves updated_at, so a profile that was just tested rises to the top of
// this list.
std::vector<ConnectionProfile> Store::list_connection_profiles() {
    // rowid breaks equal timestamps so the newest insert still comes first.
    SQLite::Statement st(db_, std::string("SELECT ") + kProfileColumns +
                                  " FROM connection_profiles ORDER BY updated_at DESC, rowid DESC");
    std::vector<ConnectionProfile> out;
    while (st.executeStep())
        out.push_back(read_profile(st));
    return out;
}

std::optional<ConnectionProfile> Store::get_connection_profile(const std::string& id) {
    SQLite::Statement st(db_, std::string("SELECT ") + kProfileColumns +
                                  " FROM connection_profiles WHERE id = $1");
    bind_all(st, {v(id)});
    if (!st.executeStep()) return std::nullopt;
    return read_profile(st);
}

// Stores the id and both timestamps exactly as they stand in the profile; none is generated here,
// so the caller fills them in first.
void Store::insert_connection_profile(const ConnectionProfile& p) {
    exec(db_,
         "INSERT INTO connection_profiles (id, name, provider, tenant_id, client_id, "
         "subscription_filter, last_tested_at, last_test_result, last_test_message, created_at, "
         "updated_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11)",
         {v(p.id), v(p.name), v(p.provider), v(p.tenant_id), v(p.client_id),
          v(p.subscription_filter), v(p.last_tested_at), v(p.last_test_result),
          v(p.last_test_message), v(p.created_at), v(p.updated_at)});
}

// Ingestion sessions outlive the profile they used: their link is cleared first, so no session is
// left pointing at a deleted row. The savepoint keeps the two statements together. An unknown id
// matches nothing in either.
void Store::delete_connection_profile(const std::string& id) {
    Savepoint tx(db_);
    exec(db_,
         "UPDATE ingestion_sessions SET connection_profile_id = NULL "
         "WHERE connection_profile_id = $1",
         {v(id)});
    exec(db_, "DELETE FROM connection_profiles WHERE id = $1", {v(id)});
    tx.commit();
}

void Store::record_connection_test(const std::string& id, bool success,
                                   const std::string& message) {
    const std::string now = now_timestamp();
    // $1 is bound once and used twice, so last_tested_at and updated_at carry the same time.
    exec(db_,
         "UPDATE connection_profiles SET last_tested_at = $1, last_test_result = $2, "
         "last_test_message = $3, updated_at = $1 WHERE id = $4",
         {v(now), v(success ? "success" : "failed"), v(message), v(id)});
}

} // namespace vantrel::store
