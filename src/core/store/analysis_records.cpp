// Relationships, evidence, findings and inspections of a project.
#include "core/store/clock.h"
#include "core/store/row_reader.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

namespace vantrel::store {

using namespace sql;

namespace {

// The order must match the member list in read_finding, which reads by position from column 0. A
// column added or moved here has to change there too.
constexpr const char* kFindingColumns =
    "id, project_id, finding_type, severity, title, description, category, evidence_ids, "
    "resource_ids, created_at";

template <typename Reader> Finding read_finding(const Reader& st) {
    Finding f;
    read_columns(st, 0, f, &Finding::id, &Finding::project_id, &Finding::finding_type,
                 &Finding::severity, &Finding::title, &Finding::description, &Finding::category,
                 &Finding::evidence_ids, &Finding::resource_ids, &Finding::created_at);
    return f;
}

// Paired by position with the members in read_evidence; keep the two in step.
constexpr const char* kEvidenceColumns =
    "id, project_id, resource_id, evidence_type, category, key, value, source, "
    "ingestion_session_id, created_at";

template <typename Reader> Evidence read_evidence(const Reader& st) {
    Evidence e;
    read_columns(st, 0, e, &Evidence::id, &Evidence::project_id, &Evidence::resource_id,
                 &Evidence::evidence_type, &Evidence::category, &Evidence::key, &Evidence::value,
                 &Evidence::source, &Evidence::ingestion_session_id, &Evidence::created_at);
    return e;
}

// Paired by position with the fourteen members in read_inspection; keep the two in step.
constexpr const char* kInspectionColumns =
    "id, project_id, resource_id, ingestion_session_id, azure_resource_type, api_version, "
    "status, inspection_data, normalized_properties, discovered_relationships, warnings, "
    "error_message, inspected_at, created_at";

template <typename Reader> Inspection read_inspection(const Reader& st) {
    Inspection i;
    read_columns(st, 0, i, &Inspection::id, &Inspection::project_id, &Inspection::resource_id,
                 &Inspection::ingestion_session_id, &Inspection::azure_resource_type,
                 &Inspection::api_version, &Inspection::status, &Inspection::inspection_data,
                 &Inspection::normalized_properties, &Inspection::discovered_relationships,
                 &Inspection::warnings, &Inspection::error_message, &Inspection::inspected_at,
                 &Inspection::created_at);
    return i;
}

// No list and an empty list stay distinct: the first gives nullopt, the second the text "[]". Two
// ids "a" and "b" give ["a","b"]. dump() throws on text that is not valid UTF-8, which happens
// before the row is inserted.
OptText json_list(const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return std::nullopt;
    return nlohmann::json(*ids).dump();
}

// Runs a query whose only parameter is one text key and collects every row through `read`. SQLite
// takes $1 as a name, so a statement may use it several times and still needs a single bind.
template <typename Row, typename Read>
std::vector<Row> select_rows(SQLite::Database& db, const std::string& text_sql,
                             const std::string& key, Read read) {
    RowReader st(db, text_sql);
    st.bind(1, key);
    std::vector<Row> out;
    while (st.next())
        out.push_back(read(st));
    return out;
}

} // namespace

// Collects what visit_project_relationships delivers, so both give the same rows in the same
// order.
std::vector<Relationship> Store::list_project_relationships(const std::string& project_id) {
    std::vector<Relationship> out;
    visit_project_relationships(project_id,
                                [&](Relationship&& rel) { out.push_back(std::move(rel)); });
    return out;
}

// Hands over one row at a time while the query is still open, so a large project need not fit in
// memory. A visitor should not change this table: SQLite leaves open whether a running query sees
// such changes. An exception from the visitor ends the walk.
void Store::visit_project_relationships(const std::string& project_id,
                                        const std::function<void(Relationship&&)>& visit) {
    RowReader st(db_, std::string("SELECT ") + kRelationshipColumns +
                          " FROM resource_relationships WHERE project_id = $1 ORDER BY rowid");
    st.bind(1, project_id);
    while (st.next())
        visit(read_relationship<RowReader>(st));
}

// Finds the resource at either end. A relationship from a resource to itself matches both
// conditions but is returned once.
std::vector<Relationship> Store::list_resource_relationships(const std::string& resource_id) {
    return select_rows<Relationship>(
        db_,
        std::string("SELECT ") + kRelationshipColumns +
            " FROM resource_relationships WHERE source_resource_id = $1 OR "
            "target_resource_id = $1 ORDER BY rowid",
        resource_id, read_relationship<RowReader>);
}

// Fills in the id, the time and the defaults for an empty direction or evidence type, then stores
// the record and returns it, so the caller sees the values as written. The initialisers go by
// position and must follow the member order of Relationship.
Relationship Store::add_relationship(const NewRelationship& in) {
    Relationship r{new_id(),
                   in.project_id,
                   in.source_resource_id,
                   in.target_resource_id,
                   in.relationship_type,
                   in.direction.empty() ? "forward" : in.direction,
                   in.evidence_type.empty() ? "direct" : in.evidence_type,
                   in.confidence,
                   in.evidence_details,
                   now_timestamp()};
    // The column list, the placeholders and the values run in the same order; a new column needs a
    // place in all three.
    exec(db_,
         "INSERT INTO resource_relationships (id, project_id, source_resource_id, "
         "target_resource_id, relationship_type, direction, evidence_type, confidence, "
         "evidence_details, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
         {v(r.id), v(r.project_id), v(r.source_resource_id), v(r.target_resource_id),
          v(r.relationship_type), v(r.direction), v(r.evidence_type), v(r.confidence),
          v(r.evidence_details), v(r.created_at)});
    return r;
}

void Store::delete_project_relationships(const std::string& project_id) {
    exec(db_, "DELETE FROM resource_relationships WHERE project_id = $1", {v(project_id)});
}

// Unlike the other add methods it returns nothing and fills in no defaults beyond id and time. A
// caller that needs the new id has to read it back through list_evidence.
void Store::add_evidence(const NewEvidence& in) {
    exec(db_,
         "INSERT INTO evidence_items (id, project_id, resource_id, evidence_type, category, "
         "key, value, source, ingestion_session_id, created_at) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
         {v(new_id()), v(in.project_id), v(in.resource_id), v(in.evidence_type), v(in.category),
          v(in.key), v(in.value), v(in.source), v(in.ingestion_session_id), v(now_timestamp())});
}

// Oldest first. Rows can share a timestamp, so rowid settles the order among them.
std::vector<Evidence> Store::list_evidence(const std::string& project_id) {
    return select_rows<Evidence>(db_,
                                 std::string("SELECT ") + kEvidenceColumns +
                                     " FROM evidence_items WHERE project_id = $1 "
                                     "ORDER BY created_at ASC, rowid ASC",
                                 project_id, read_evidence<RowReader>);
}

// An empty severity becomes "medium", which list_findings ranks between "high" and "low". The id
// lists are stored as JSON text in the row itself.
Finding Store::add_finding(const NewFinding& in) {
    Finding f{new_id(),
              in.project_id,
              in.finding_type,
              in.severity.empty() ? "medium" : in.severity,
              in.title,
              in.description,
              in.category,
              json_list(in.evidence_ids),
              json_list(in.resource_ids),
              now_timestamp()};
    exec(db_,
         "INSERT INTO findings (id, project_id, finding_type, severity, title, description, "
         "category, evidence_ids, resource_ids, created_at) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
         {v(f.id), v(f.project_id), v(f.finding_type), v(f.severity), v(f.title), v(f.description),
          v(f.category), v(f.evidence_ids), v(f.resource_ids), v(f.created_at)});
    return f;
}

// Sorted by rank, since the severity words would sort alphabetically otherwise. Findings stored as
// low, critical, high come back as critical, high, low; an unlisted severity goes last, and equal
// ones keep rowid order.
std::vector<Finding> Store::list_findings(const std::string& project_id) {
    return select_rows<Finding>(
        db_,
        std::string("SELECT ") + kFindingColumns +
            " FROM findings WHERE project_id = $1 ORDER BY CASE severity WHEN 'critical' THEN 0 "
            "WHEN 'high' THEN 1 WHEN 'medium' THEN 2 WHEN 'low' THEN 3 ELSE 4 END, rowid",
        project_id, read_finding<RowReader>);
}

// Returns the findings only while they are newer than the data they rest on, else nullopt.
// Findings made at 10:00:05 are dropped if a resource changed or an inspection was added at
// 10:00:05 or later, but a relationship outdates them only from 10:00:06. The rows come in rowid
// order, not by severity as in list_findings.
std::optional<std::vector<Finding>> Store::current_findings(const std::string& project_id) {
    RowReader st(db_, "SELECT (SELECT max(created_at) FROM findings WHERE project_id = $1), "
                      "(SELECT max(updated_at) FROM resources WHERE project_id = $1), "
                      "(SELECT max(created_at) FROM resource_inspections WHERE project_id = $1), "
                      "(SELECT max(created_at) FROM resource_relationships WHERE project_id = $1)");
    st.bind(1, project_id);
    // The query gives one row even for an unknown project, so the null test does the work: max()
    // over no findings is null. An analysis that stored no findings therefore also yields nullopt.
    if (!st.next() || st.is_null(0)) return std::nullopt;
    // The times are compared as text, which works only as long as timestamps keep one fixed format
    // that sorts by time.
    const std::string made = st.text(0);
    // Relationships are stored in the findings' own transaction, so an equal second is
    // theirs; resources and inspections come from an import or scan before any analysis.
    if (!(made > st.text(1)) || !(made > st.text(2)) || made < st.text(3)) return std::nullopt;
    return select_rows<Finding>(db_,
                                std::string("SELECT ") + kFindingColumns +
                                    " FROM findings WHERE project_id = $1 ORDER BY rowid",
                                project_id, read_finding<RowReader>);
}

// Afterwards current_findings gives nullopt for the project until a new finding is stored.
void Store::delete_project_findings(const std::string& project_id) {
    exec(db_, "DELETE FROM findings WHERE project_id = $1", {v(project_id)});
}

// Stores one inspection and returns it as written. Earlier inspections of the resource stay, so
// the table keeps a history that latest_inspection picks from.
Inspection Store::add_inspection(const NewInspection& in) {
    // Read once, so that inspected_at and created_at of a completed inspection are identical. With
    // any status other than exactly "completed", inspected_at stays empty.
    const std::string now = now_timestamp();
    Inspection i{new_id(),
                 in.project_id,
                 in.resource_id,
                 in.ingestion_session_id,
                 in.azure_resource_type,
                 in.api_version,
                 in.status,
                 in.inspection_data,
                 in.normalized_properties,
                 in.discovered_relationships,
                 in.warnings,
                 in.error_message,
                 in.status == "completed" ? OptText(now) : std::nullopt,
                 now};
    exec(db_,
         "INSERT INTO resource_inspections (id, project_id, resource_id, ingestion_session_id, "
         "azure_resource_type, api_version, status, inspection_data, normalized_properties, "
         "discovered_relationships, warnings, error_message, inspected_at, created_at) "
         "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14)",
         {v(i.id), v(i.project_id), v(i.resource_id), v(i.ingestion_session_id),
          v(i.azure_resource_type), v(i.api_version), v(i.status), v(i.inspection_data),
          v(i.normalized_properties), v(i.discovered_relationships), v(i.warnings),
          v(i.error_message), v(i.inspected_at), v(i.created_at)});
    return i;
}

// The status is not looked at, so the newest inspection may be one that did not complete. Between
// equal timestamps the higher rowid wins.
std::optional<Inspection> Store::latest_inspection(const std::string& resource_id) {
    auto rows = select_rows<Inspection>(db_,
                                        std::string("SELECT ") + kInspectionColumns +
                                            " FROM resource_inspections WHERE resource_id = $1 "
                                            "ORDER BY created_at DESC, rowid DESC LIMIT 1",
                                        resource_id, read_inspection<RowReader>);
    if (rows.empty()) return std::nullopt;
    return rows.front();
}

// Every inspection of the project, newest first by the same ordering as latest_inspection, so the
// first row met for a resource is the one that method would return.
std::vector<Inspection> Store::list_project_inspections(const std::string& project_id) {
    return select_rows<Inspection>(db_,
                                   std::string("SELECT ") + kInspectionColumns +
                                       " FROM resource_inspections WHERE project_id = $1 "
                                       "ORDER BY created_at DESC, rowid DESC",
                                   project_id, read_inspection<RowReader>);
}

} // namespace vantrel::store
