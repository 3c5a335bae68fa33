// Replaces a project's relationships or findings wholesale in one transaction, with one
// prepared insert reused for every row: a failure leaves the previous rows in place.
#pragma once

#include "core/store/records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace vantrel::store {

// The connection's data version: it changes when another connection commits. Read in the
// transaction that loads an inventory, it tells a later write whether that inventory can
// have changed since.
std::int64_t data_version(SQLite::Database& db);

// The text of a run that lost the race against another writer of the inventory.
inline constexpr const char* kInventoryChanged =
    "The inventory changed while relationships were being mapped. Run the mapping again.";

// Replaces a project's relationships, and with them its findings when asked, in one
// transaction. Opening it begins the transaction and removes the previous relationships,
// so that can happen while the new ones are still being inferred; nothing is final until
// commit(), and destroying it uncommitted restores the previous rows.
class RelationshipWrite {
public:
    RelationshipWrite(SQLite::Database& db, const std::string& project_id);
    ~RelationshipWrite();
    RelationshipWrite(const RelationshipWrite&) = delete;
    RelationshipWrite& operator=(const RelationshipWrite&) = delete;

    // `resources` is the list the links' positions refer to; rows are stored in the links'
    // order. `read_at_version` is the data version the resources were read at, if known.
    // Throws vantrel::Refusal(kInventoryChanged) when the project's inventory is no longer
    // the one read (a resource gone or added), so nothing computed from it is stored.
    void insert(const std::vector<Resource>& resources, const std::vector<PositionalLink>& links,
                std::optional<std::int64_t> read_at_version = std::nullopt);
    // Replaces the findings too, in the same transaction (after insert()).
    std::vector<Finding> replace_findings(const std::vector<NewFinding>& findings);
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole write at once.
void replace_relationships(SQLite::Database& db, const std::string& project_id,
                           const std::vector<Resource>& resources,
                           const std::vector<PositionalLink>& links);

std::vector<Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                      const std::vector<NewFinding>& findings);

} // namespace vantrel::store
