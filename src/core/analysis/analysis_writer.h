// Replaces a project's relationships or findings wholesale in one transaction, with one
// prepared insert reused for every row: a failure leaves the previous rows in place.
#pragma once

#include "core/analysis/relationship_inference.h"
#include "core/store/records.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace SQLite {
class Database;
}

namespace vantrel::analysis {

// The connection's data version: it changes when another connection commits. Read in the
// transaction that loads an inventory, it tells a later write whether that inventory can
// have changed since.
std::int64_t data_version(SQLite::Database& db);

// Replaces a project's relationships. Opening it begins the transaction and removes the
// previous rows, so that can happen while the new ones are still being inferred; nothing
// is final until commit(), and destroying it uncommitted restores the previous rows.
// Construction and the calls may happen on different threads, one at a time.
class RelationshipWrite {
public:
    RelationshipWrite(SQLite::Database& db, const std::string& project_id);
    ~RelationshipWrite();
    RelationshipWrite(const RelationshipWrite&) = delete;
    RelationshipWrite& operator=(const RelationshipWrite&) = delete;

    // `resources` is the list the links' positions refer to; rows are stored in the links'
    // order. `read_at_version` is the data version the resources were read at, if known.
    // Throws Error when a resource a link names is gone.
    void insert(const std::vector<store::Resource>& resources,
                const std::vector<InferredLink>& links,
                std::optional<std::int64_t> read_at_version = std::nullopt);
    void commit();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole write at once.
void replace_relationships(SQLite::Database& db, const std::string& project_id,
                           const std::vector<store::Resource>& resources,
                           const std::vector<InferredLink>& links);

std::vector<store::Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                             const std::vector<store::NewFinding>& findings);

} // namespace vantrel::analysis
