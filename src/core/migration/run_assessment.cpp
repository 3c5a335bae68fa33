#include "core/migration/run_assessment.h"

#include "core/alongside.h"
#include "core/migration/assessment_json.h"
#include "core/migration/catalogue.h"
#include "core/settings/move_support_docs.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/inventory_generation.h"
#include "core/store/inventory_scan.h"
#include "core/store/memory_map.h"
#include "core/store/shared_snapshot.h"
#include "core/store/store.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <unordered_map>

namespace vantrel::migration {

namespace {

// What the run keeps of a stored row: its Azure type is read from the row's texts while
// the database still holds them, so the texts themselves are never copied.
struct ReadRow {
    std::string id, name, type;
    std::optional<std::string> azure_type;
    std::int64_t position = 0;
};

// A relationship that can group resources, kept until the resources are all in.
struct ReadLink {
    std::string source, target, type;
    double confidence = 0;
};

// The project's resources in scope as read (put in the store's name order afterwards, so
// that the database's sorter never carries the rows' long texts), and, when they were read
// alongside, the relationships in the store's order.
struct ReadInventory {
    std::vector<ReadRow> rows;
    std::int64_t containers = 0;
    std::optional<std::vector<ReadLink>> links;
};

// The rows read by one connection over one range, and the containers passed over there.
struct ReadPart {
    std::vector<ReadRow> rows;
    std::int64_t containers = 0;
};

class RowCollector {
public:
    RowCollector(const Assessor& assessor, ReadPart& part) : assessor_(assessor), part_(part) {}
    void operator()(const store::ResourceTextView& row) const {
        if (!assessor_.in_scope(row.resource_group)) return;
        auto typed = assessment_type(row.type, row.raw_data, row.properties);
        if (typed.container) {
            ++part_.containers;
            return;
        }
        part_.rows.push_back({std::string(row.id), std::string(row.name), std::string(row.type),
                              std::move(typed.azure_type), row.position});
    }

private:
    const Assessor& assessor_;
    ReadPart& part_;
};

std::vector<ReadLink> read_links(SQLite::Database& db, const std::string& project_id) {
    std::vector<ReadLink> links;
    store::visit_relationship_links(db, project_id, [&](const store::RelationshipLinkView& l) {
        if (!Assessor::groups_by(l.relationship_type, l.confidence)) return;
        links.push_back({std::string(l.source_resource_id), std::string(l.target_resource_id),
                         std::string(l.relationship_type), l.confidence});
    });
    return links;
}

// Ranges of positions handed out to whichever connection is free, so that the thread
// that also reads the relationships takes fewer of them.
constexpr std::int64_t kRanges = 8;

// Below this many rows, one thread classifies them all.
constexpr std::size_t kSplitFrom = 4096;

// Reading a large inventory is most of a run: with a second connection on the same
// snapshot, the relationships and part of the resources are read on a second thread.
ReadInventory read_inventory(store::Store& store, const std::string& project_id,
                             const Assessor& assessor) {
    ReadInventory out;
    store::SharedSnapshot snapshot(store.database());
    if (!snapshot.ready()) {
        ReadPart whole;
        store::visit_resource_texts(store.database(), project_id, RowCollector(assessor, whole));
        out.rows = std::move(whole.rows);
        out.containers = whole.containers;
        return out;
    }
    SQLite::Database& first = snapshot.first();
    SQLite::Database& second = snapshot.second();
    // Split only where the project's rows are most of the rows between its first and its
    // last: elsewhere each range would pass over the other projects' rows in between.
    const auto span = store::resource_position_range(first, project_id);
    const bool dense = span && span->last - span->first < 2 * span->rows;
    std::vector<store::PositionRange> ranges;
    if (dense) {
        const std::int64_t step = (span->last - span->first) / kRanges + 1;
        for (std::int64_t at = span->first; at <= span->last; at += step)
            ranges.push_back({at, std::min(span->last, at + step - 1)});
    }
    std::vector<ReadPart> parts(ranges.size() + 1); // the last: read whole
    std::atomic<std::size_t> next{0};
    const auto read_ranges = [&](SQLite::Database& connection) {
        store::ScopedMemoryMap map(connection);
        for (std::size_t i; (i = next.fetch_add(1)) < ranges.size();)
            store::visit_resource_texts(connection, project_id, ranges[i],
                                        RowCollector(assessor, parts[i]));
    };
    run_alongside(
        [&] {
            store::ScopedMemoryMap map(second);
            out.links = read_links(second, project_id);
            read_ranges(second);
        },
        [&] {
            try {
                if (span && !dense)
                    store::visit_resource_texts(first, project_id,
                                                RowCollector(assessor, parts.back()));
                read_ranges(first);
            } catch (...) {
                next = ranges.size(); // the other thread takes no further range
                throw;
            }
        });
    std::size_t total = 0;
    for (const auto& part : parts)
        total += part.rows.size();
    out.rows.reserve(total);
    for (auto& part : parts) {
        std::move(part.rows.begin(), part.rows.end(), std::back_inserter(out.rows));
        out.containers += part.containers;
    }
    return out;
}

std::vector<std::uint32_t> name_order(const std::vector<ReadRow>& rows) {
    std::vector<std::uint32_t> order(rows.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const ReadRow& x = rows[a];
        const ReadRow& y = rows[b];
        const int c = x.name.compare(y.name);
        return c != 0 ? c < 0 : x.position < y.position;
    });
    return order;
}

// A read link with both ends among the rows read, named by their places in the rows.
struct RowLink {
    std::uint32_t source, target;
    const ReadLink* link;
};

std::vector<RowLink> match_links(const std::vector<ReadRow>& rows,
                                 const std::vector<ReadLink>& links) {
    std::unordered_map<std::string_view, std::uint32_t> place;
    place.reserve(rows.size());
    for (std::uint32_t i = 0; i < rows.size(); ++i)
        place.emplace(rows[i].id, i);
    std::vector<RowLink> out;
    out.reserve(links.size());
    for (const ReadLink& link : links) {
        const auto source = place.find(link.source);
        const auto target = place.find(link.target);
        if (source != place.end() && target != place.end())
            out.push_back({source->second, target->second, &link});
    }
    return out;
}

// Adds the rows in name order and then the relationships, matched to the rows alongside
// the sort when they were read already.
void add_inventory(Assessor& assessor, ReadInventory& read, store::Store& store,
                   const std::string& project_id) {
    std::vector<std::uint32_t> order;
    std::vector<RowLink> matched;
    if (read.links)
        run_alongside([&] { matched = match_links(read.rows, *read.links); },
                      [&] { order = name_order(read.rows); });
    else
        order = name_order(read.rows);

    // Classified in two halves of the name order at once, each thread with its own texts.
    const std::size_t n = order.size();
    std::vector<std::uint32_t> added_at(n);
    std::vector<AssessedResource> classified(n);
    const auto classify = [&](std::size_t from, std::size_t to) {
        Assessor::TextCache cache;
        for (std::size_t k = from; k < to; ++k) {
            ReadRow& row = read.rows[order[k]];
            added_at[order[k]] = static_cast<std::uint32_t>(k);
            classified[k] =
                assessor.classify(std::move(row.id), std::move(row.name), std::move(row.type),
                                  std::move(row.azure_type), cache);
        }
    };
    if (n >= kSplitFrom)
        run_alongside([&] { classify(n / 2, n); }, [&] { classify(0, n / 2); });
    else
        classify(0, n);
    assessor.add_resources(std::move(classified));
    if (read.links) {
        for (const RowLink& m : matched)
            assessor.add_link(added_at[m.source], added_at[m.target], m.link->type,
                              m.link->confidence);
        return;
    }
    store::visit_relationship_links(
        store.database(), project_id, [&](const store::RelationshipLinkView& link) {
            assessor.add_relationship(link.source_resource_id, link.target_resource_id,
                                      link.relationship_type, link.confidence);
        });
}

} // namespace

AssessmentRun run_assessment(store::Store& store, const std::string& project_id,
                             const AssessmentInput& input, const TaskControl& control) {
    store.get_project(project_id);
    const std::int64_t generation = store::inventory_generation(store.database(), project_id);
    control.report("Loading resources...");
    const std::string docs_base = settings::move_support_docs_url(store.get_settings());
    Assessor assessor(input, catalogue(), docs_base);
    ReadInventory read = read_inventory(store, project_id, assessor);
    control.throw_if_stopped();

    control.report("Assessing resources...", 0, read.rows.size());
    assessor.add_excluded_containers(read.containers);
    add_inventory(assessor, read, store, project_id);
    read = {};
    AssessmentRun run;
    run.result = assessor.finish();
    control.throw_if_stopped();

    const auto& s = run.result.summary;
    store::NewAssessment row;
    row.project_id = project_id;
    row.scenario = run.result.scenario;
    row.scope = run.result.scope;
    row.total_resources = s.total;
    row.supported_count = s.movable();
    row.blocked_count = s.blocked();
    row.unknown_count = s.unknown;
    row.complexity = run.result.complexity;
    row.assessment_data = to_json_text(run.result);
    // Tens of megabytes for a large project: the copy into the database file follows on
    // a background thread instead of holding up the run.
    store::DeferredCheckpoint checkpoint(store.database());
    run.row = store::write_if_unchanged(store.database(), project_id, generation, "the assessment",
                                        [&] { return store.add_assessment(std::move(row)); });
    return run;
}

} // namespace vantrel::migration
