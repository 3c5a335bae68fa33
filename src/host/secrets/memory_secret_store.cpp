/*
 * Serves secrets from a map behind two checks: an empty key is refused first, then a non-empty
 * failure text for that kind of operation is thrown. Both come before the map is touched, so a
 * failed set or remove leaves the items as they were.
 */
#include "core/error.h"
#include "host/secrets/secret_store.h"

namespace vantrel::host::secrets {

namespace {
void check_key(const std::string& key) {
    if (key.empty()) throw Error("Failed to access secure storage: the secret key is empty");
}
} // namespace

std::optional<std::string> MemorySecretStore::get(const std::string& key) {
    check_key(key);
    if (!fail_reads.empty()) throw Error("Failed to read secret securely: " + fail_reads);
    auto it = items_.find(key);
    if (it == items_.end()) return std::nullopt;
    return it->second;
}

void MemorySecretStore::set(const std::string& key, const std::string& value) {
    check_key(key);
    if (!fail_writes.empty()) throw Error("Failed to store secret securely: " + fail_writes);
    items_[key] = value;
}

void MemorySecretStore::remove(const std::string& key) {
    check_key(key);
    if (!fail_deletes.empty()) throw Error("Failed to delete secret securely: " + fail_deletes);
    // Erasing an absent key does nothing, so a repeated remove succeeds.
    items_.erase(key);
}

} // namespace vantrel::host::secrets
