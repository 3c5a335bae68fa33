#include "core/analysis/analysis_writer.h"

#include "core/store/clock.h"
#include "core/store/savepoint.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>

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

// Row ids are random, so every insert lands on a random page of each id index; with
// SQLite's small default page cache a large run spends most of its time re-reading and
// spilling pages. The cache is raised for the duration of one write and restored after.
class ScopedPageCache {
public:
    explicit ScopedPageCache(SQLite::Database& db) : db_(db) {
        const int current = db_.execAndGet("PRAGMA cache_size").getInt();
        // A negative size is in KiB, a positive one in pages.
        const long long page = db_.execAndGet("PRAGMA page_size").getInt64();
        const long long kib =
            current < 0 ? -static_cast<long long>(current) : current * page / 1024;
        if (kib >= kKibibytes) return;
        db_.exec("PRAGMA cache_size = -" + std::to_string(kKibibytes));
        previous_ = current;
    }
    ~ScopedPageCache() {
        if (!previous_) return;
        try {
            db_.exec("PRAGMA cache_size = " + std::to_string(*previous_));
        } catch (...) {
            // Only the cache size is lost; the write itself is already decided.
        }
    }
    ScopedPageCache(const ScopedPageCache&) = delete;
    ScopedPageCache& operator=(const ScopedPageCache&) = delete;

private:
    static constexpr long long kKibibytes = 128 * 1024;
    SQLite::Database& db_;
    std::optional<int> previous_;
};

// Fresh random ids handed out in ascending order: each is as random as any other, but
// inserting them in key order walks the id index forward instead of touching a random
// page per row.
std::vector<std::string> ascending_ids(std::size_t count) {
    std::vector<std::string> ids(count);
    for (std::string& id : ids) id = store::new_id();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// One prepared statement, rebound for every row.
template <typename Row, typename Bind>
void insert_rows(SQLite::Database& db, const char* sql, const std::vector<Row>& rows,
                 Bind bind_row) {
    SQLite::Statement st(db, sql);
    for (const Row& row : rows) {
        st.reset();
        bind_row(st, row);
        st.exec();
    }
}

} // namespace

std::vector<store::Relationship>
replace_relationships(SQLite::Database& db, const std::string& project_id,
                      const std::vector<store::Resource>& resources,
                      const std::vector<InferredLink>& links) {
    const std::string now = store::now_timestamp();
    std::vector<store::Relationship> rows;
    rows.reserve(links.size());
    auto ids = ascending_ids(links.size());
    for (std::size_t i = 0; i < links.size(); ++i) {
        const InferredLink& link = links[i];
        rows.push_back({std::move(ids[i]), project_id, resources.at(link.source).id,
                        resources.at(link.target).id, link.relationship_type, link.direction,
                        link.evidence_type, link.confidence, details_json(link.details), now});
    }
    ScopedPageCache cache(db);
    store::Savepoint tx(db);
    SQLite::Statement erase(db, "DELETE FROM resource_relationships WHERE project_id = $1");
    erase.bind(1, project_id);
    erase.exec();
    insert_rows(db,
                "INSERT INTO resource_relationships (id, project_id, source_resource_id, "
                "target_resource_id, relationship_type, direction, evidence_type, confidence, "
                "evidence_details, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                rows, [](SQLite::Statement& st, const store::Relationship& r) {
                    st.bind(1, r.id);
                    st.bind(2, r.project_id);
                    st.bind(3, r.source_resource_id);
                    st.bind(4, r.target_resource_id);
                    st.bind(5, r.relationship_type);
                    st.bind(6, r.direction);
                    st.bind(7, r.evidence_type);
                    st.bind(8, r.confidence);
                    bind_optional(st, 9, r.evidence_details);
                    st.bind(10, r.created_at);
                });
    tx.commit();
    return rows;
}

std::vector<store::Finding> replace_findings(SQLite::Database& db, const std::string& project_id,
                                             const std::vector<store::NewFinding>& findings) {
    const std::string now = store::now_timestamp();
    std::vector<store::Finding> rows;
    rows.reserve(findings.size());
    for (const store::NewFinding& in : findings) {
        rows.push_back({store::new_id(), project_id, in.finding_type, in.severity, in.title,
                        in.description, in.category, id_list(in.evidence_ids),
                        id_list(in.resource_ids), now});
    }
    store::Savepoint tx(db);
    SQLite::Statement erase(db, "DELETE FROM findings WHERE project_id = $1");
    erase.bind(1, project_id);
    erase.exec();
    insert_rows(db,
                "INSERT INTO findings (id, project_id, finding_type, severity, title, "
                "description, category, evidence_ids, resource_ids, created_at) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                rows, [](SQLite::Statement& st, const store::Finding& f) {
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
                });
    tx.commit();
    return rows;
}

} // namespace vantrel::analysis
