/*
 * Streams a project's resources and relationships to a callback, one row at a time, without
 * building a list. Both resource passes differ only in their query and share one loop that turns
 * columns into text views. A caller can first ask for the range of positions, split it, and run
 * the ranged pass on each part.
 */
#include "core/store/inventory_scan.h"

#include "core/store/memory_map.h"
#include "core/store/row_reader.h"

namespace vantrel::store {

namespace {

void visit_rows(sql::RowReader& st, const std::function<void(const ResourceTextView&)>& visit) {
    // Keeps null apart from an empty string, so a visitor can tell a missing value from a blank
    // one.
    const auto opt_view = [&st](int col) -> std::optional<std::string_view> {
        if (st.is_null(col)) return std::nullopt;
        return st.view(col);
    };
    // One record is reused for all rows. Each field is assigned on every round, so nothing of the
    // previous row remains.
    ResourceTextView row;
    while (st.next()) {
        row.id = st.view(0);
        row.name = st.view(1);
        row.type = st.view(2);
        row.resource_group = opt_view(3);
        row.properties = opt_view(4);
        row.raw_data = opt_view(5);
        row.position = st.integer(6);
        visit(row);
    }
}

// visit_rows reads these by index, with rowid as 6. The trailing space lets each caller append its
// own clause.
constexpr const char* kTextColumns =
    "SELECT id, name, type, resource_group, properties, raw_data, rowid FROM resources ";

} // namespace

void visit_resource_texts(SQLite::Database& db, const std::string& project_id,
                          const std::function<void(const ResourceTextView&)>& visit) {
    // Declared before the reader so that it is destroyed after it and covers the whole pass.
    ScopedMemoryMap map(db);
    sql::RowReader st(db, std::string(kTextColumns) + "WHERE project_id = $1");
    st.bind(1, project_id);
    visit_rows(st, visit);
}

std::optional<PositionRange> resource_position_range(SQLite::Database& db,
                                                     const std::string& project_id) {
    sql::RowReader st(db, "SELECT min(rowid), max(rowid), count(*) FROM resources "
                          "WHERE project_id = $1");
    st.bind(1, project_id);
    // An aggregate query gives a row even when nothing matches, with min as null, so the null
    // check is what detects a project without resources. Rowids 4, 9 and 10 give first 4, last 10
    // and rows 3.
    if (!st.next() || st.is_null(0)) return std::nullopt;
    return PositionRange{st.integer(0), st.integer(1), st.integer(2)};
}

void visit_resource_texts(SQLite::Database& db, const std::string& project_id, PositionRange range,
                          const std::function<void(const ResourceTextView&)>& visit) {
    ScopedMemoryMap map(db);
    // Along the table itself: a project's rows were mostly stored together, and reading
    // them in file order beats jumping through the project index's type order.
    sql::RowReader st(db, std::string(kTextColumns) +
                              "NOT INDEXED WHERE project_id = $1 AND rowid BETWEEN $2 AND $3");
    st.bind(1, project_id);
    st.bind(2, range.first);
    st.bind(3, range.last);
    visit_rows(st, visit);
}

void visit_relationship_links(SQLite::Database& db, const std::string& project_id,
                              const std::function<void(const RelationshipLinkView&)>& visit) {
    sql::RowReader st(db, "SELECT source_resource_id, target_resource_id, relationship_type, "
                          "confidence FROM resource_relationships WHERE project_id = $1 "
                          "ORDER BY rowid");
    st.bind(1, project_id);
    RelationshipLinkView link;
    // The link is reused as well, with all four fields set before each call.
    while (st.next()) {
        link.source_resource_id = st.view(0);
        link.target_resource_id = st.view(1);
        link.relationship_type = st.view(2);
        link.confidence = st.real(3);
        visit(link);
    }
}

} // namespace vantrel::store
