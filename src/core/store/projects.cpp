// Projects: listing with counts, create, delete, reset and the dashboard figures.
#include "core/error.h"
#include "core/store/clock.h"
#include "core/store/inventory_generation.h"
#include "core/store/page_cache.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

#include <string_view>

namespace vantrel::store {

using namespace sql;

namespace {

// Counts come from one grouped pass over each table rather than a lookup per project:
// data_sources has no project index, so a correlated count would scan it once per project.
const std::string kListSelect =
    "SELECT p.id, p.name, p.client_name, p.cloud_provider, p.project_type, p.notes, p.status, "
    "p.created_at, p.updated_at, COALESCE(r.n, 0) AS resource_count, "
    "COALESCE(d.n, 0) AS datasource_count FROM projects p "
    "LEFT JOIN (SELECT project_id, COUNT(*) AS n FROM resources GROUP BY project_id) r "
    "ON r.project_id = p.id "
    "LEFT JOIN (SELECT project_id, COUNT(*) AS n FROM data_sources GROUP BY project_id) d "
    "ON d.project_id = p.id ";

// One project: direct counts through the indexes are cheaper than grouping everything.
const std::string kOneSelect =
    "SELECT p.id, p.name, p.client_name, p.cloud_provider, p.project_type, p.notes, p.status, "
    "p.created_at, p.updated_at, "
    "(SELECT COUNT(*) FROM resources r WHERE r.project_id = p.id), "
    "(SELECT COUNT(*) FROM data_sources d WHERE d.project_id = p.id) "
    "FROM projects p WHERE p.id = $1";

// Both kListSelect and kOneSelect put the nine project columns at 0 to 8 and the two counts at 9
// and 10, which is why one reader serves both. A column added to one query has to be added to the
// other at the same place, and the two indexes here moved with it.
ProjectListEntry read_list_entry(SQLite::Statement& st) {
    ProjectListEntry e;
    read_project(st, e);
    e.resource_count = integer(st, 9);
    e.datasource_count = integer(st, 10);
    return e;
}

} // namespace

// Probes for the row first, so a database without it is left unwritten. Being noexcept, it needs
// the catch-all: an exception that got out would end the process.
void Store::purge_plaintext_api_key() noexcept {
    try {
        SQLite::Statement probe(db_, "SELECT 1 FROM settings WHERE key = 'ai_api_key'");
        if (!probe.executeStep()) return;
        // Ends the probe's read. A SELECT still open on this connection would keep the checkpoint
        // below from running.
        probe.reset();
        // Must come before the DELETE: with it on, SQLite overwrites deleted content with zeros
        // instead of only marking the space as free. The setting stays on for this connection
        // afterwards.
        db_.exec("PRAGMA secure_delete = ON");
        db_.exec("DELETE FROM settings WHERE key = 'ai_api_key'");
        // With a write-ahead log, earlier page images can still hold the deleted text. This moves
        // the log's pages into the database file and cuts the log to zero length.
        db_.exec("PRAGMA wal_checkpoint(TRUNCATE)");
    } catch (...) {
        // Nothing depends on it; the key is no longer read from this table.
    }
}

// Most recently updated projects come first; the rowid decides between equal timestamps, so the
// order stays the same from call to call.
std::vector<ProjectListEntry> Store::list_projects() {
    SQLite::Statement st(db_, kListSelect + "ORDER BY p.updated_at DESC, p.rowid DESC");
    std::vector<ProjectListEntry> out;
    while (st.executeStep())
        out.push_back(read_list_entry(st));
    return out;
}

// Reports an unknown id as nullopt, where get_project throws, and reads the bare row without
// counts.
std::optional<Project> Store::find_project(const std::string& project_id) {
    SQLite::Statement st(db_,
                         std::string("SELECT ") + kProjectColumns + " FROM projects WHERE id = $1");
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) return std::nullopt;
    Project p;
    read_project(st, p);
    return p;
}

ProjectDetail Store::get_project(const std::string& project_id) {
    SQLite::Statement st(db_, kOneSelect);
    bind_all(st, {v(project_id)});
    if (!st.executeStep()) throw project_not_found();
    ProjectDetail d;
    static_cast<ProjectListEntry&>(d) = read_list_entry(st);
    SQLite::Statement flags(
        db_, "SELECT EXISTS(SELECT 1 FROM environment_summaries WHERE project_id = $1), "
             "EXISTS(SELECT 1 FROM documentations WHERE project_id = $1), "
             "(SELECT COUNT(*) FROM export_history WHERE project_id = $1)");
    bind_all(flags, {v(project_id)});
    flags.executeStep();
    d.has_summary = integer(flags, 0) != 0;
    d.has_documentation = integer(flags, 1) != 0;
    d.export_count = integer(flags, 2);
    return d;
}

// The returned project is built in memory and not read back, so each value set here has to match
// what the INSERT writes.
Project Store::create_project(const NewProject& input) {
    Project p;
    p.id = new_id();
    p.name = input.name;
    p.client_name = nonempty(input.client_name);
    // NewProject already defaults to azure; this covers a caller that blanked the field.
    p.cloud_provider = input.cloud_provider.empty() ? "azure" : input.cloud_provider;
    p.project_type = input.project_type;
    p.notes = nonempty(input.notes);
    p.status = "created";
    // One clock reading serves both fields, just as $7 fills both columns in the INSERT.
    p.created_at = p.updated_at = now_timestamp();
    exec(db_,
         "INSERT INTO projects (id, name, client_name, cloud_provider, project_type, notes, "
         "status, created_at, updated_at) VALUES ($1, $2, $3, $4, $5, $6, 'created', $7, $7)",
         {v(p.id), v(p.name), v(p.client_name), v(p.cloud_provider), v(p.project_type), v(p.notes),
          v(p.created_at)});
    return p;
}

// Names only the projects row, unlike reset_project_data, which clears the dependent tables one by
// one. An id that matches no row is not reported.
void Store::delete_project(const std::string& project_id) {
    exec(db_, "DELETE FROM projects WHERE id = $1", {v(project_id)});
}

// Passes an empty id as the session to keep, so the condition id <> $2 spares no session that has
// a real id.
void Store::reset_project_data(const std::string& project_id) {
    reset_project_data(project_id, std::string());
}

namespace {

// In the table's own order: the project's index runs by type, and removing the rows in that
// order visits the table's pages at random, each many times, far more often than a bulk
// write's page cache can hold them.
constexpr const char* kResourcesOfProject =
    "DELETE FROM resources WHERE rowid IN "
    "(SELECT rowid FROM resources WHERE project_id = $1 ORDER BY rowid)";

// Two seeks in the project index: is any resource filed under another project?
bool other_projects_have_resources(SQLite::Database& db, const std::string& project_id) {
    SQLite::Statement st(db, "SELECT EXISTS (SELECT 1 FROM resources WHERE project_id < $1) "
                             "OR EXISTS (SELECT 1 FROM resources WHERE project_id > $1)");
    st.bind(1, project_id);
    return st.executeStep() && st.getColumn(0).getInt() != 0;
}

} // namespace

void Store::reset_project_data(const std::string& project_id, const std::string& keep_session_id) {
    // Children before the rows they reference without cascade: inspections and evidence
    // before sessions, resources and sessions before data sources.
    static constexpr const char* kDeletes[] = {
        "DELETE FROM export_history WHERE project_id = $1",
        "DELETE FROM topology_drafts WHERE project_id = $1",
        "DELETE FROM migration_assessments WHERE project_id = $1",
        "DELETE FROM resource_inspections WHERE project_id = $1",
        "DELETE FROM evidence_items WHERE project_id = $1",
        "DELETE FROM resource_relationships WHERE project_id = $1",
        "DELETE FROM findings WHERE project_id = $1",
        "DELETE FROM document_sections WHERE documentation_id IN "
        "(SELECT id FROM documentations WHERE project_id = $1)",
        "DELETE FROM documentations WHERE project_id = $1",
        "DELETE FROM documentation_runs WHERE project_id = $1",
        "DELETE FROM environment_summaries WHERE project_id = $1",
        kResourcesOfProject,
        "DELETE FROM ingestion_sessions WHERE project_id = $1 AND id <> $2",
        "DELETE FROM data_sources WHERE project_id = $1",
    };
    ScopedPageCache cache(db_, kBulkWriteCacheKib);
    Savepoint tx(db_);
    // When the project holds every resource of the database (one estate per file is
    // common), the table is emptied as a whole: SQLite then hands its pages back without
    // visiting each row and its index entries. It does so only where no per-row work
    // (foreign-key actions) is asked for; otherwise it removes row by row.
    const bool alone = !other_projects_have_resources(db_, project_id);
    for (const char* statement : kDeletes) {
        if (alone && statement == kResourcesOfProject) {
            exec(db_, "DELETE FROM resources", {});
            continue;
        }
        if (std::string_view(statement).find("$2") != std::string_view::npos)
            exec(db_, statement, {v(project_id), v(keep_session_id)});
        else
            exec(db_, statement, {v(project_id)});
    }
    exec(db_, "UPDATE projects SET status = 'created', updated_at = $1 WHERE id = $2",
         {v(now_timestamp()), v(project_id)});
    bump_inventory_generation(db_, project_id);
    tx.commit();
}

// An exported project also counts as documented. The exported total counts distinct projects:
// three exports of one project add 1, not 3.
DashboardStats Store::dashboard_stats() {
    DashboardStats s;
    SQLite::Statement st(
        db_, "SELECT (SELECT COUNT(*) FROM projects), (SELECT COUNT(*) FROM resources), "
             "(SELECT COUNT(*) FROM projects WHERE status IN ('documented', 'exported')), "
             "(SELECT COUNT(DISTINCT project_id) FROM export_history)");
    if (st.executeStep()) {
        s.total_projects = integer(st, 0);
        s.total_resources = integer(st, 1);
        s.total_documented = integer(st, 2);
        s.total_exported = integer(st, 3);
    }
    // Uses the same order as list_projects, so these are the first five entries of that list.
    SQLite::Statement recent(db_, kListSelect + "ORDER BY p.updated_at DESC, p.rowid DESC LIMIT 5");
    while (recent.executeStep())
        s.recent_projects.push_back(read_list_entry(recent));
    return s;
}

} // namespace vantrel::store
