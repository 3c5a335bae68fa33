#include "core/store/analysis_write.h"

#include "core/error.h"
#include "core/store/clock.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/foreign_keys.h"
#include "core/store/page_cache.h"
#include "core/store/row_reader.h"
#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <unordered_set>

namespace vantrel::store {

namespace {

void bind_optional(SQLite::Statement& st, int index, const OptText& value) {
    if (value)
        st.bind(index, *value);
    else
        st.bind(index);
}

// Evidence texts are almost always plain ASCII and are written as they stand; anything
// else goes through the JSON library, which replaces bytes that are not UTF-8 (names from
// files may carry them) rather than failing the run.
void details_json(const std::string& details, std::string& out) {
    const bool plain = std::all_of(details.begin(), details.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 0x20 && u < 0x80 && c != '"' && c != '\\';
    });
    if (!plain) {
        out = nlohmann::json{{"details", details}}.dump(-1, ' ', false,
                                                        nlohmann::json::error_handler_t::replace);
        return;
    }
    out.assign(R"({"details":")");
    out += details;
    out += R"("})";
}

OptText id_list(const std::optional<std::vector<std::string>>& ids) {
    if (!ids) return std::nullopt;
    return nlohmann::json(*ids).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// What the foreign keys would have enforced, and more: the project and exactly the
// resources that were read still exist. The inventory was read before the transaction
// began, so a reset, re-import or manual entry from another connection can have replaced
// it; then neither the links nor findings computed from it may be stored.
void verify_inventory(SQLite::Database& db, const std::string& project_id,
                      const std::vector<Resource>& resources) {
    SQLite::Statement project(db, "SELECT 1 FROM projects WHERE id = $1");
    project.bind(1, project_id);
    if (!project.executeStep()) throw Refusal(kInventoryChanged);
    std::unordered_set<std::string> stored;
    stored.reserve(resources.size());
    sql::RowReader ids(db, "SELECT id FROM resources WHERE project_id = $1");
    ids.bind(1, project_id);
    while (ids.next())
        stored.insert(ids.text(0));
    if (stored.size() != resources.size()) throw Refusal(kInventoryChanged);
    for (const Resource& r : resources)
        if (!stored.count(r.id)) throw Refusal(kInventoryChanged);
}

} // namespace

std::int64_t data_version(SQLite::Database& db) {
    return db.execAndGet("PRAGMA data_version").getInt64();
}

struct RelationshipWrite::State {
    State(SQLite::Database& database, const std::string& project)
        : db(database), project_id(project), cache(db), references(db), checkpoint(db), tx(db) {
        SQLite::Statement erase(db, "DELETE FROM resource_relationships WHERE project_id = $1");
        erase.bind(1, project_id);
        erase.exec();
    }

    SQLite::Database& db;
    const std::string project_id;
    ScopedPageCache cache;
    ForeignKeysCheckedInBulk references;
    DeferredCheckpoint checkpoint;
    Savepoint tx;
};

RelationshipWrite::RelationshipWrite(SQLite::Database& db, const std::string& project_id)
    : state_(std::make_unique<State>(db, project_id)) {}

RelationshipWrite::~RelationshipWrite() = default;

void RelationshipWrite::insert(const std::vector<Resource>& resources,
                               const std::vector<PositionalLink>& links,
                               std::optional<std::int64_t> read_at_version) {
    SQLite::Database& db = state_->db;
    const std::string& project_id = state_->project_id;
    // The write lock is held from the delete on, so an unchanged version means no other
    // connection has touched the inventory since it was read.
    if (state_->references.checked_in_bulk() &&
        (!read_at_version || *read_at_version != data_version(db)))
        verify_inventory(db, project_id, resources);
    const std::string now = now_timestamp();
    const std::vector<std::string> ids = new_ids_ascending(links.size());
    SQLite::Statement insert(
        db, "INSERT INTO resource_relationships (id, project_id, source_resource_id, "
            "target_resource_id, relationship_type, direction, evidence_type, confidence, "
            "evidence_details, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    std::string details;
    // Every bound text outlives the statement's use of it, so none is copied.
    for (std::size_t i = 0; i < links.size(); ++i) {
        const PositionalLink& link = links[i];
        insert.reset();
        insert.bindNoCopy(1, ids[i]);
        insert.bindNoCopy(2, project_id);
        insert.bindNoCopy(3, resources.at(link.source).id);
        insert.bindNoCopy(4, resources.at(link.target).id);
        insert.bindNoCopy(5, link.relationship_type);
        insert.bindNoCopy(6, link.direction);
        insert.bindNoCopy(7, link.evidence_type);
        insert.bind(8, link.confidence);
        details_json(link.details, details);
        insert.bindNoCopy(9, details);
        insert.bindNoCopy(10, now);
        insert.exec();
    }
}

std::vector<Finding> RelationshipWrite::replace_findings(const std::vector<NewFinding>& findings) {
    return store::replace_findings(state_->db, state_->project_id, findings);
}

void RelationshipWrite::commit() {
    state_->tx.commit();
}

void replace_relationships(SQLite::Database& db, const std::string& project_id,
                           const std::vector<Resource>& resources,
                           const std::vector<PositionalLink>& links) {
    RelationshipWrite write(db, project_id);
    write.insert(resources, links);
    write.commit();
}

std::vector<Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                      const std::vector<NewFinding>& findings) {
    const std::string now = now_timestamp();
    std::vector<Finding> rows;
    rows.reserve(findings.size());
    for (const NewFinding& in : findings) {
        rows.push_back({new_id(), project_id, in.finding_type, in.severity, in.title,
                        in.description, in.category, id_list(in.evidence_ids),
                        id_list(in.resource_ids), now});
    }
    ScopedPageCache cache(db);
    Savepoint tx(db);
    SQLite::Statement erase(db, "DELETE FROM findings WHERE project_id = $1");
    erase.bind(1, project_id);
    erase.exec();
    SQLite::Statement st(db, "INSERT INTO findings (id, project_id, finding_type, severity, "
                             "title, description, category, evidence_ids, resource_ids, "
                             "created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const Finding& f : rows) {
        st.reset();
        st.bind(1, f.id);
        st.bind(2, f.project_id);
        st.bind(3, f.finding_type);
        st.bind(4, f.severity);
        st.bind(5, f.title);
        bind_optional(st, 6, f.description);
        bind_optional(st, 7, f.category);
        bind_optional(st, 8, f.evidence_ids);
        bind_optional(st, 9, f.resource_ids);
        st.bind(10, f.created_at);
        st.exec();
    }
    tx.commit();
    return rows;
}

} // namespace vantrel::store
