// Passes over a whole project's rows that keep only a few short fields of each: the rows
// are handed over as views into the database's own buffers instead of copied records (the
// move assessment reads 50,000 resources and 80,000 relationships per run).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace SQLite {
class Database;
}

namespace vantrel::store {

// One stored resource; the views are valid only during the call it is handed to.
// `position` orders rows as they were stored.
struct ResourceTextView {
    std::string_view id, name, type;
    std::optional<std::string_view> resource_group, properties, raw_data;
    std::int64_t position = 0;
};

// One stored relationship with what decides grouping (views, as above).
struct RelationshipLinkView {
    std::string_view source_resource_id, target_resource_id, relationship_type;
    double confidence = 1.0;
};

// Every resource of the project, in no particular order.
void visit_resource_texts(SQLite::Database& db, const std::string& project_id,
                          const std::function<void(const ResourceTextView&)>& visit);

// The positions a project's resources lie between (both included), so that a pass can be
// split into ranges, and how many they are; nothing for a project without resources.
struct PositionRange {
    std::int64_t first = 0, last = 0;
    std::int64_t rows = 0; // only as given by resource_position_range
};
std::optional<PositionRange> resource_position_range(SQLite::Database& db,
                                                     const std::string& project_id);

// The project's resources whose position lies in `range`, in position order. Read along
// the table: meant for ranges where the project's rows are most of the rows.
void visit_resource_texts(SQLite::Database& db, const std::string& project_id, PositionRange range,
                          const std::function<void(const ResourceTextView&)>& visit);

// The project's relationships in the order Store::list_project_relationships gives them.
void visit_relationship_links(SQLite::Database& db, const std::string& project_id,
                              const std::function<void(const RelationshipLinkView&)>& visit);

} // namespace vantrel::store
