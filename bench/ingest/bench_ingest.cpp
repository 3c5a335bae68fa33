// Import throughput: parse + map + normalise of a 10 MB CSV, and the whole import with
// storage into a real database file.
#include "core/ingest/file_import.h"
#include "core/ingest/pipeline.h"
#include "core/store/store.h"
#include "host/db/database.h"
#include "ingest/inventory_generator.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace {

// About 10 MB: 40,000 rows of 12 columns.
const std::string& inventory() {
    static const std::string csv = vantrel::bench::make_inventory_csv(40000);
    return csv;
}

void BM_ParseMapNormalise(benchmark::State& state) {
    const std::string& csv = inventory();
    for (auto _ : state) {
        auto result = vantrel::ingest::parse_inventory_file("inventory.csv", csv, {});
        benchmark::DoNotOptimize(result.resources.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
    state.counters["rows"] = 40000;
    state.counters["MB"] = static_cast<double>(csv.size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_ParseMapNormalise)->Unit(benchmark::kMillisecond);

void BM_ImportEndToEnd(benchmark::State& state) {
    const std::string& csv = inventory();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("vantrel-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        auto db = vantrel::host::db::open_database(dir / "vantrel.db");
        vantrel::store::Store store(*db);
        vantrel::store::NewProject p;
        p.name = "Bench";
        p.project_type = "inherited";
        const auto project = store.create_project(p).id;
        for (auto _ : state) {
            auto report = vantrel::ingest::import_file(store, project, "inventory.csv", csv, {});
            benchmark::DoNotOptimize(report.imported);
        }
    }
    std::filesystem::remove_all(dir);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * csv.size()));
}
BENCHMARK(BM_ImportEndToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
