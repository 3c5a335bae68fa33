#include "core/analysis/analysis_writer.h"

#include "core/store/clock.h"
#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace vantrel::analysis {

namespace {

void bind_optional(SQLite::Statement& st, int index, const store::OptText& value) {
    if (value)
        st.bind(index, *value);
    else
        st.bind(index);
}

// Names from files may carry bytes that are not UTF-8; they are replaced rather than
// failing the run.
std::string details_json(const std::string& details) {
    return nlohmann::json{{"details", details}}.dump(-1, ' ', false,
                                                     nlohmann::json::error_handler_t::replace);
}

store::OptText id_list(const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return std::nullopt;
    return nlohmann::json(*ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

std::vector<store::Relationship>
replace_relationships(SQLite::Database& db, const std::string& project_id,
                      const std::vector<store::Resource>& resources,
                      const std::vector<InferredLink>& links) {
    const std::string now = store::now_timestamp();
    std::vector<store::Relationship> rows;
    rows.reserve(links.size());
    store::Savepoint tx(db);
    SQLite::Statement erase(db, "DELETE FROM resource_relationships WHERE project_id = $1");
    erase.bind(1, project_id);
    erase.exec();
    SQLite::Statement insert(
        db, "INSERT INTO resource_relationships (id, project_id, source_resource_id, "
            "target_resource_id, relationship_type, direction, evidence_type, confidence, "
            "evidence_details, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)");
    for (const InferredLink& link : links) {
        store::Relationship r{store::new_id(),
                              project_id,
                              resources.at(link.source).id,
                              resources.at(link.target).id,
                              link.relationship_type,
                              link.direction,
                              link.evidence_type,
                              link.confidence,
                              details_json(link.details),
                              now};
        insert.reset();
        insert.bind(1, r.id);
        insert.bind(2, r.project_id);
        insert.bind(3, r.source_resource_id);
        insert.bind(4, r.target_resource_id);
        insert.bind(5, r.relationship_type);
        insert.bind(6, r.direction);
        insert.bind(7, r.evidence_type);
        insert.bind(8, r.confidence);
        bind_optional(insert, 9, r.evidence_details);
        insert.bind(10, r.created_at);
        insert.exec();
        rows.push_back(std::move(r));
    }
    tx.commit();
    return rows;
}

std::vector<store::Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                             const std::vector<store::NewFinding>& findings) {
    const std::string now = store::now_timestamp();
    std::vector<store::Finding> rows;
    rows.reserve(findings.size());
    store::Savepoint tx(db);
    SQLite::Statement erase(db, "DELETE FROM findings WHERE project_id = $1");
    erase.bind(1, project_id);
    erase.exec();
    SQLite::Statement insert(
        db, "INSERT INTO findings (id, project_id, finding_type, severity, title, description, "
            "category, evidence_ids, resource_ids, created_at) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)");
    for (const store::NewFinding& in : findings) {
        store::Finding f{store::new_id(),
                         project_id,
                         in.finding_type,
                         in.severity,
                         in.title,
                         in.description,
                         in.category,
                         id_list(in.evidence_ids),
                         id_list(in.resource_ids),
                         now};
        insert.reset();
        insert.bind(1, f.id);
        insert.bind(2, f.project_id);
        insert.bind(3, f.finding_type);
        insert.bind(4, f.severity);
        insert.bind(5, f.title);
        bind_optional(insert, 6, f.description);
        bind_optional(insert, 7, f.category);
        bind_optional(insert, 8, f.evidence_ids);
        bind_optional(insert, 9, f.resource_ids);
        insert.bind(10, f.created_at);
        insert.exec();
        rows.push_back(std::move(f));
    }
    tx.commit();
    return rows;
}

} // namespace vantrel::analysis
