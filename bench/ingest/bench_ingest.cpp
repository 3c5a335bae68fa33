// Import at estate scale: parse + map + normalise of the convention-named CSV, and the
// whole re-import of a file (read from disk, parse, replace the previous inventory in one
// transaction) into a real database file, at 30,000 (about 10 MB), 50,000 and 100,000
// resources. CPU time is the process's: the import parses on a side thread.
#include "checkpoint_wait.h"
#include "core/ingest/file_import.h"
#include "core/ingest/pipeline.h"
#include "core/settings/import_limit.h"
#include "core/store/bulk_replacement.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/foreign_keys.h"
#include "core/store/page_cache.h"
#include "core/store/resource_binding.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"
#include "estate/estate_generator.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"
#include "host/ingest/input_file.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace vantrel::bench {
namespace {

const std::string& estate_file_text(std::size_t resources) {
    static std::map<std::size_t, std::string> cache;
    auto& text = cache[resources];
    if (text.empty()) text = estate_csv(generate_estate(resources));
    return text;
}

void BM_ParseMapNormalise(benchmark::State& state) {
    const std::string& csv = estate_file_text(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto result = ingest::parse_inventory_file("estate.csv", csv, {});
        benchmark::DoNotOptimize(result.resources.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
    state.counters["MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseMapNormalise)->Arg(30000)->Unit(benchmark::kMillisecond);

// As the command line and the upload screen run it: the file is read from disk with the
// configured limit, then imported over the previous import of the same file.
void BM_ReimportEndToEnd(benchmark::State& state) {
    const auto resources = static_cast<std::size_t>(state.range(0));
    const std::string& csv = estate_file_text(resources);
    testing::TempDir dir;
    const auto path = dir / "estate.csv";
    std::ofstream(path, std::ios::binary) << csv;
    auto db = host::db::open_database(dir / "vantrel.db");
    store::Store store(*db);
    store.set_setting(settings::kImportMaxMbKey, "64");
    const auto project = store.create_project({.name = "Bench", .project_type = "inherited"}).id;
    const int max_mb = ingest::import_max_mb(store);
    ingest::import_file(store, project, "estate.csv",
                        host::ingest::read_input_file(path, settings::megabytes_to_bytes(max_mb)),
                        {});
    std::int64_t imported = 0;
    bench::CheckpointWait checkpoint;
    for (auto _ : state) {
        const std::string bytes =
            host::ingest::read_input_file(path, settings::megabytes_to_bytes(max_mb));
        imported = ingest::import_file(store, project, "estate.csv", bytes, {}).imported;
        checkpoint.untimed(state);
    }
    checkpoint.report(state);
    state.counters["rows"] = static_cast<double>(imported);
    state.counters["MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ReimportEndToEnd)
    ->Arg(30000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Where a re-import's time goes: the steps import_file takes, one after the other on one
// thread, each timed in CPU milliseconds (the commit's copy into the database is deferred).
void BM_ReimportStages(benchmark::State& state) {
    const std::string& csv = estate_file_text(static_cast<std::size_t>(state.range(0)));
    testing::TempDir dir;
    auto db = host::db::open_database(dir / "vantrel.db");
    store::Store store(*db);
    store.set_setting(settings::kImportMaxMbKey, "64");
    const auto project = store.create_project({.name = "Bench", .project_type = "inherited"}).id;
    ingest::import_file(store, project, "estate.csv", csv, {});
    store::DeferredCheckpoint::wait_for_background();
    std::map<std::string, double> spent;
    for (auto _ : state) {
        double at = thread_cpu_ms();
        const auto lap = [&](const char* step) {
            const double now = thread_cpu_ms();
            spent[step] += now - at;
            at = now;
        };
        auto parsed = ingest::parse_inventory_file("estate.csv", csv, {});
        lap("parse_ms");
        std::vector<store::NewResource> rows;
        rows.reserve(parsed.resources.size());
        for (auto& r : parsed.resources)
            rows.push_back(ingest::to_new_resource(std::move(r), project));
        lap("rows_ms");
        {
            // The import's own transaction, with its settings, cache and joined savepoints.
            store::BulkReplacement tx(*db);
            store.reset_project_data(project);
            lap("reset_ms");
            const auto source = store.create_data_source(project, "csv", "estate.csv", 1);
            store.import_resources(project, source.id, rows);
            lap("insert_ms");
            tx.commit();
            lap("commit_ms");
        }
        state.PauseTiming();
        store::DeferredCheckpoint::wait_for_background();
        state.ResumeTiming();
    }
    for (const auto& [step, ms] : spent)
        state.counters[step] = ms / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReimportStages)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor of any plan that keeps one row per resource in SQLite: the same rows, already
// parsed, appended to an empty table of the same columns with no key and no index, in a
// new database with the given page size, as one transaction; nothing to remove first.
void BM_StorageFloor(benchmark::State& state) {
    const auto page_size = state.range(1);
    auto parsed = ingest::parse_inventory_file(
        "estate.csv", estate_file_text(static_cast<std::size_t>(state.range(0))), {});
    std::vector<store::NewResource> rows;
    for (auto& r : parsed.resources)
        rows.push_back(ingest::to_new_resource(std::move(r), "project"));
    const std::string id = "00000000-0000-4000-8000-000000000000";
    const std::string now = "2026-12-16 20:00:00";
    testing::TempDir dir;
    SQLite::Database db((dir / "floor.db").string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    db.exec("PRAGMA page_size = " + std::to_string(page_size));
    db.exec("PRAGMA journal_mode = WAL");
    db.exec("PRAGMA synchronous = NORMAL");
    db.exec("PRAGMA cache_size = -262144");
    db.exec("CREATE TABLE floor (id TEXT, project_id TEXT, data_source_id TEXT, "
            "azure_resource_id TEXT, name TEXT, type TEXT, resource_group TEXT, subscription "
            "TEXT, location TEXT, sku TEXT, tags TEXT, properties TEXT, raw_data TEXT, "
            "created_at TEXT, updated_at TEXT)");
    for (auto _ : state) {
        state.PauseTiming();
        db.exec("DELETE FROM floor");
        db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        state.ResumeTiming();
        SQLite::Transaction tx(db);
        SQLite::Statement ins(db, "INSERT INTO floor VALUES ($1, $2, $3, $4, $5, $6, $7, $8, "
                                  "$9, $10, $11, $12, $13, $14, $14)");
        for (const store::NewResource& r : rows) {
            store::bind_resource(ins, id, r.project_id, r.data_source_id, r, now);
            ins.exec();
            ins.reset();
        }
        tx.commit();
    }
    state.counters["rows"] = static_cast<double>(rows.size());
}
BENCHMARK(BM_StorageFloor)
    ->ArgsProduct({{30000}, {4096, 16384, 65536}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel::bench

BENCHMARK_MAIN();
