// Where secrets live: one item per key. The keychain in the program, memory in unit tests.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace vantrel::host::secrets {

// Each operation throws vantrel::Error with the user-facing failure text.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // Null when no item exists for the key.
    virtual std::optional<std::string> get(const std::string& key) = 0;
    // Creates the item or replaces its value.
    virtual void set(const std::string& key, const std::string& value) = 0;
    // Succeeds also when no item exists.
    virtual void remove(const std::string& key) = 0;
};

// Keeps secrets in process memory; can be told to fail, to stand in for a refusing keychain.
class MemorySecretStore : public SecretStore {
public:
    std::optional<std::string> get(const std::string& key) override;
    void set(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;

    // The keychain layer's text for the next failures; empty for none.
    std::string fail_reads, fail_writes, fail_deletes;
    const std::map<std::string, std::string>& items() const { return items_; }

private:
    std::map<std::string, std::string> items_;
};

} // namespace vantrel::host::secrets
