// Data layer throughput: bulk import against one commit per row, and the project list
// with its counts over a large database.
#include "core/store/clock.h"
#include "core/store/store.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <memory>

namespace store = vantrel::store;
using vantrel::testing::TempDir;

namespace {

// Makes n virtual machines for one project, spread over at most 500 resource groups: 50,000 rows
// put 100 in each group, while 100 rows each get a group of their own.
std::vector<store::NewResource> make_inventory(const std::string& project, int n) {
    std::vector<store::NewResource> out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const std::string rg = "rg-app-" + std::to_string(i % 500);
        const std::string name = "vm-web-prod-" + std::to_string(i);
        store::NewResource r;
        r.project_id = project;
        // Built from the same group and name as the fields below, so the id agrees with them. The
        // index in the name makes it unique within one call, but calls for different projects
        // repeat the same ids.
        r.azure_resource_id =
            "/subscriptions/0b1f6471-1bf0-4dda-aec3-cb9272f09590/resourceGroups/" + rg +
            "/providers/Microsoft.Compute/virtualMachines/" + name;
        r.name = name;
        r.type = "virtual-machine";
        r.resource_group = rg;
        r.subscription = "contoso-prod";
        r.location = "westeurope";
        r.sku = "Standard_D4s_v3";
        r.tags = R"({"env":"prod","owner":"platform-team","costCenter":"cc-1042"})";
        r.properties = R"({"osType":"Linux","vmSize":"Standard_D4s_v3","zones":["1"]})";
        // The name is spliced into the JSON without escaping, which works because it holds only
        // letters, digits and hyphens.
        r.raw_data = R"({"NAME":")" + name + R"(","TYPE":"Microsoft.Compute/virtualMachines"})";
        out.push_back(std::move(r));
    }
    return out;
}

// A new database holding one empty project: what each timed import starts from.
struct FreshProject {
    // Each member is initialised from the one before it: the directory, the database in it, the
    // store on that, then the project. Reordering them would use a member before it exists, and
    // destruction runs the other way round.
    TempDir dir;
    std::unique_ptr<SQLite::Database> db = vantrel::host::db::open_database(dir / "v.db");
    store::Store s{*db};
    store::Project p = s.create_project({"Bench", {}, "azure", "inherited", {}});
};

// Each iteration imports into a new database, so there are no earlier rows to replace. Opening it,
// creating the data source and making the rows happen with the timer paused.
void BM_ImportBulk(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FreshProject f;
        auto ds = f.s.create_data_source(f.p.id, "csv", std::string("inv.csv"), 1);
        auto rows = make_inventory(f.p.id, n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(f.s.import_resources(f.p.id, ds.id, rows));
    }
    // Turns the time into a rate: 50,000 rows in half a second are shown as 100,000 items per
    // second.
    state.SetItemsProcessed(state.iterations() * n);
}

// The naive form: every resource its own statement and its own commit.
void BM_ImportCommitPerRow(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        FreshProject f;
        // The same rows as the bulk import for the same count, so the two rates can be compared
        // directly.
        auto rows = make_inventory(f.p.id, n);
        state.ResumeTiming();
        for (const auto& r : rows)
            benchmark::DoNotOptimize(f.s.add_resource(r));
    }
    state.SetItemsProcessed(state.iterations() * n);
}

// Fills the database once per call, before the loop, and then times only the listing with its
// counts.
void BM_ListProjects(benchmark::State& state) {
    TempDir dir;
    auto db = vantrel::host::db::open_database(dir / "v.db");
    store::Store s(*db);
    {
        // 1,000 projects sharing 100,000 resources, two data sources each.
        SQLite::Transaction tx(*db);
        // The outer transaction turns thousands of separate writes into one commit, which keeps
        // the setup short. Its block ends before the loop, so the listing reads committed data.
        for (int i = 0; i < 1000; ++i) {
            auto p =
                s.create_project({"Project " + std::to_string(i), {}, "azure", "inherited", {}});
            s.create_data_source(p.id, "csv", std::string("a.csv"), 1);
            auto ds = s.create_data_source(p.id, "csv", std::string("b.csv"), 1);
            // Only the second source receives rows, 100 for each project, which gives the 100,000
            // in total. The first source stays empty.
            s.import_resources(p.id, ds.id, make_inventory(p.id, 100));
        }
        tx.commit();
    }
    for (auto _ : state) {
        auto list = s.list_projects();
        // Marks the benchmark as failed instead of reporting a time for a wrong list. The size is
        // tested first, so the first element is read only when the list has 1,000 entries.
        if (list.size() != 1000 || list[0].resource_count != 100) state.SkipWithError("bad list");
        benchmark::DoNotOptimize(list);
    }
}

} // namespace

BENCHMARK(BM_ImportBulk)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ImportCommitPerRow)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);
// No iteration count is fixed, so the library chooses one and may call the function several times
// to find it. Each call fills a new database, so this takes far longer to run than its reported
// time suggests.
BENCHMARK(BM_ListProjects)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
