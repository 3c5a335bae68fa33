// The rows a diagram is drawn from, stepped one at a time: a diagram of a large estate keeps
// only what it shows, so it reads the inventory without holding it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
}

namespace vantrel::store {

// Views into the current row, valid during the call only; empty for NULL.
struct DiagramResourceRow {
    std::string_view id, name, type, resource_group, subscription, location, sku, azure_resource_id;
};

struct DiagramLinkRow {
    std::string_view id, source, target, relationship_type, evidence_type;
    double confidence = 0;
};

// A project's resources in storage order.
void for_each_diagram_resource(SQLite::Database& db, const std::string& project_id,
                               const std::function<void(const DiagramResourceRow&)>& row);

// A project's relationships in storage order.
void for_each_diagram_link(SQLite::Database& db, const std::string& project_id,
                           const std::function<void(const DiagramLinkRow&)>& row);

// How many resources of each stored type the project holds.
void for_each_type_count(SQLite::Database& db, const std::string& project_id,
                         const std::function<void(std::string_view type, std::size_t)>& row);

} // namespace vantrel::store
