// Replaces a project's relationships or findings wholesale in one transaction, with one
// prepared insert reused for every row: a failure leaves the previous rows in place.
#pragma once

#include "core/analysis/relationship_inference.h"
#include "core/store/records.h"

#include <vector>

namespace SQLite {
class Database;
}

namespace vantrel::analysis {

// `resources` is the list the links' positions refer to.
std::vector<store::Relationship>
replace_relationships(SQLite::Database& db, const std::string& project_id,
                      const std::vector<store::Resource>& resources,
                      const std::vector<InferredLink>& links);

std::vector<store::Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                             const std::vector<store::NewFinding>& findings);

} // namespace vantrel::analysis
