// Move assessment at estate scale (50,000 convention-named resources, 82,500 relationships): the
// whole run from loading to the stored row, and the engine alone; the Move Rules search per
// keystroke.
#include "checkpoint_wait.h"
#include "core/ingest/pipeline.h"
#include "core/migration/assessment.h"
#include "core/migration/assessment_json.h"
#include "core/migration/catalogue.h"
#include "core/migration/rule_search.h"
#include "core/migration/run_assessment.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/inventory_scan.h"
#include "core/store/store.h"
#include "estate/estate_generator.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace vantrel::bench {
namespace {

constexpr std::size_t kResources = 50'000;
constexpr std::size_t kRelationships = 82'500;

// Members are destroyed in reverse order, so the store goes before the connection it was built on,
// and the connection before the directory that holds its file. Keep dir, db and store in this
// order.
struct Prepared {
    testing::TempDir dir;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<store::Store> store;
    std::string project_id;
    std::vector<store::Resource> resources;
    std::vector<store::Relationship> relationships;
};

// Links inside each resource group, as mapping finds them: mostly strong types at high
// confidence, some weak types and low confidences that must not group anything.
void add_relationships(Prepared& p) {
    static const char* kTypes[] = {"attached_to", "contains",  "connects_to", "depends_on",
                                   "uses",        "hosted_on", "member_of",   "connects_to"};
    // Both tables are indexed by the running count of links, modulo 8 and 6, so a changed length
    // needs its modulus changed too. The pairs repeat after 24 links: attached_to comes at 0, 8
    // and 16 and gets 0.95, 0.8 and 0.6 in turn.
    static const double kConfidence[] = {0.95, 0.9, 0.8, 0.7, 0.6, 0.85};
    std::vector<std::string> ids;
    std::vector<std::string> groups;
    // A missing group is read as an empty string, so resources without one count as sharing a
    // group. The fixed order makes i + 1 below the next row of the table.
    SQLite::Statement st(*p.db, "SELECT id, coalesce(resource_group, '') FROM resources WHERE "
                                "project_id = ? ORDER BY rowid");
    st.bind(1, p.project_id);
    while (st.executeStep()) {
        ids.push_back(st.getColumn(0).getString());
        groups.push_back(st.getColumn(1).getString());
    }
    // One transaction spares a commit per link; without the commit at the end, its destructor
    // would roll all the inserts back.
    SQLite::Transaction tx(*p.db);
    std::size_t made = 0;
    // Counts links made, not resources visited, and wraps i at the end of the list. It needs at
    // least two resources: with a single one the target would always be the source and the count
    // would never grow.
    for (std::size_t i = 0; made < kRelationships; i = (i + 1) % ids.size()) {
        // Tries a scattered candidate first and takes the next row if that one lies in another
        // group. With i = 3 and made = 2 the candidate is row 23; if its group differs from row
        // 3's, the link goes to row 4.
        const std::size_t j = (i * 7 + made) % ids.size();
        const std::size_t target = groups[j] == groups[i] ? j : (i + 1) % ids.size();
        // A link to itself, as for i = 0 and made = 0, is dropped without being counted, so the
        // total is still reached exactly.
        if (target == i) continue;
        store::NewRelationship r;
        r.project_id = p.project_id;
        r.source_resource_id = ids[i];
        r.target_resource_id = ids[target];
        r.relationship_type = kTypes[made % 8];
        r.confidence = kConfidence[made % 6];
        p.store->add_relationship(r);
        ++made;
    }
    tx.commit();
}

// Built on the first call and then shared, since the library may call a benchmark function several
// times. The rows that BM_RunAssessment and BM_StoreResultRow add stay in this database for the
// benchmarks that run later.
Prepared& prepared() {
    static std::unique_ptr<Prepared> slot;
    if (slot) return *slot;
    slot = std::make_unique<Prepared>();
    Prepared& p = *slot;
    p.db = host::db::open_database(p.dir / "vantrel.db");
    p.store = std::make_unique<store::Store>(*p.db);
    p.project_id = p.store->create_project({.name = "Bench", .project_type = "assessment"}).id;
    // Must precede the import: at roughly 10 MB for 29,000 resources, this estate comes to about
    // 17 MB, over the default limit.
    p.store->set_setting("import_max_mb", "64");
    ingest::import_file(*p.store, p.project_id, "estate.csv",
                        estate_csv(generate_estate(kResources)), {});
    // Needs the imported rows for their ids, and must run before the lists are read, or
    // p.relationships would lack these links.
    add_relationships(p);
    p.resources = p.store->list_resources(p.project_id);
    p.relationships = p.store->list_project_relationships(p.project_id);
    return p;
}

// What the migration view's button does: load, assess, store one row.
void BM_RunAssessment(benchmark::State& state) {
    Prepared& p = prepared();
    migration::AssessmentRun run;
    bench::CheckpointWait checkpoint;
    for (auto _ : state) {
        run = migration::run_assessment(*p.store, p.project_id, {});
        checkpoint.untimed(state);
    }
    checkpoint.report(state);
    state.counters["resources"] = static_cast<double>(p.resources.size());
    state.counters["relationships"] = static_cast<double>(p.relationships.size());
    state.counters["groups"] = static_cast<double>(run.result.dependency_groups.size());
    state.counters["blockers"] = static_cast<double>(run.result.blockers.size());
    state.counters["MB stored"] = static_cast<double>(run.row.assessment_data.size()) / 1e6;
}
// Process CPU time also counts work done on other threads. The fixed five iterations bound how
// many result rows pile up in the shared database.
BENCHMARK(BM_RunAssessment)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(5);

void BM_AssessInMemory(benchmark::State& state) {
    Prepared& p = prepared();
    const auto& catalogue = migration::catalogue();
    for (auto _ : state)
        benchmark::DoNotOptimize(
            migration::assess(p.resources, p.relationships, {}, catalogue, "https://d.test"));
}
BENCHMARK(BM_AssessInMemory)->Unit(benchmark::kMillisecond);

void BM_ResultToJson(benchmark::State& state) {
    Prepared& p = prepared();
    const auto result =
        migration::assess(p.resources, p.relationships, {}, migration::catalogue(), "https://d");
    for (auto _ : state)
        benchmark::DoNotOptimize(migration::to_json_text(result));
}
BENCHMARK(BM_ResultToJson)->Unit(benchmark::kMillisecond);

// The run's parts on their own: reading the rows' texts (0: alone, 1: with the Azure type
// of every row), reading the relationships, and storing the result row.
void BM_ReadResourceTypes(benchmark::State& state) {
    Prepared& p = prepared();
    const bool extract = state.range(0) != 0;
    std::size_t typed = 0;
    for (auto _ : state) {
        typed = 0;
        store::visit_resource_texts(*p.db, p.project_id, [&](const store::ResourceTextView& row) {
            // With 0 this counts rows that have raw data, with 1 rows that yield an Azure type, so
            // the counter differs in meaning; the gap between the two times is about the cost of
            // the extraction.
            if (!extract)
                typed += row.raw_data.has_value();
            else
                typed += migration::assessment_type(row.type, row.raw_data, row.properties)
                             .azure_type.has_value();
        });
    }
    state.counters["typed"] = static_cast<double>(typed);
}
BENCHMARK(BM_ReadResourceTypes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ReadRelationshipLinks(benchmark::State& state) {
    Prepared& p = prepared();
    for (auto _ : state) {
        double sum = 0;
        store::visit_relationship_links(
            *p.db, p.project_id, [&](const store::RelationshipLinkView& l) {
                sum += l.confidence + static_cast<double>(l.source_resource_id.size());
            });
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadRelationshipLinks)->Unit(benchmark::kMillisecond);

void BM_StoreResultRow(benchmark::State& state) {
    Prepared& p = prepared();
    const std::string text = migration::to_json_text(
        migration::assess(p.resources, p.relationships, {}, migration::catalogue(), "https://d"));
    for (auto _ : state) {
        store::NewAssessment row;
        row.project_id = p.project_id;
        row.scenario = "different_subscription";
        state.PauseTiming();
        row.assessment_data = text;
        state.ResumeTiming();
        {
            // The inner scope destroys the checkpoint object while the clock still runs; the wait
            // after it is off the clock and keeps background work from reaching into the next
            // iteration.
            store::DeferredCheckpoint checkpoint(*p.db);
            benchmark::DoNotOptimize(p.store->add_assessment(row));
        }
        state.PauseTiming();
        store::DeferredCheckpoint::wait_for_background();
        state.ResumeTiming();
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_StoreResultRow)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every prefix of a typed query, one search per keystroke.
void BM_SearchRulesPerKeystroke(benchmark::State& state) {
    const auto& catalogue = migration::catalogue();
    const std::string typed = "microsoft.network/virtual";
    std::size_t at = 0;
    for (auto _ : state) {
        // Runs through lengths 1 to 25 and back to 1, so the query is never empty; the reported
        // time is a mean over short and long prefixes.
        at = at % typed.size() + 1;
        benchmark::DoNotOptimize(migration::search_rules(catalogue, {typed.substr(0, at), {}, {}}));
    }
}
BENCHMARK(BM_SearchRulesPerKeystroke)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vantrel::bench

BENCHMARK_MAIN();
