/*
 * Streams one project's resources, links and per-type counts to a callback, one call per row. Each
 * function prepares its query, binds the project id and then steps, so no result list is built
 * here and a project without rows gives no calls. An exception from the callback ends the pass and
 * reaches the caller.
 */
#include "core/store/topology_rows.h"

#include "core/store/row_reader.h"

namespace vantrel::store {

using sql::RowReader;

void for_each_diagram_resource(SQLite::Database& db, const std::string& project_id,
                               const std::function<void(const DiagramResourceRow&)>& row) {
    // The row is filled by position, so the select list and DiagramResourceRow's fields must keep
    // the same order.
    RowReader st(db, "SELECT id, name, type, resource_group, subscription, location, sku, "
                     "azure_resource_id FROM resources WHERE project_id = $1 ORDER BY rowid");
    st.bind(1, project_id);
    while (st.next())
        row({st.view(0), st.view(1), st.view(2), st.view(3), st.view(4), st.view(5), st.view(6),
             st.view(7)});
}

void for_each_diagram_link(SQLite::Database& db, const std::string& project_id,
                           const std::function<void(const DiagramLinkRow&)>& row) {
    RowReader st(db, "SELECT id, source_resource_id, target_resource_id, relationship_type, "
                     "evidence_type, confidence FROM resource_relationships "
                     "WHERE project_id = $1 ORDER BY rowid");
    st.bind(1, project_id);
    while (st.next())
        row({st.view(0), st.view(1), st.view(2), st.view(3), st.view(4), st.real(5)});
}

void for_each_type_count(SQLite::Database& db, const std::string& project_id,
                         const std::function<void(std::string_view, std::size_t)>& row) {
    // Without ORDER BY the order of types is not promised.
    RowReader st(db, "SELECT type, COUNT(*) FROM resources WHERE project_id = $1 GROUP BY type");
    st.bind(1, project_id);
    while (st.next())
        row(st.view(0), static_cast<std::size_t>(st.integer(1)));
}

} // namespace vantrel::store
