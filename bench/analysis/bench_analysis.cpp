// Relationship mapping and findings at estate scale: the full run over the database
// (load, infer, store, findings), inference alone, and the nested-loop reference. The
// inventory is the convention-named estate, imported from its CSV as a user imports it,
// with deep-scan inspections for a quarter of the VMs.
#include "checkpoint_wait.h"
#include "core/analysis/analysis_run.h"
#include "core/analysis/findings_rules.h"
#include "core/analysis/relationship_inference.h"
#include "core/ingest/pipeline.h"
#include "core/store/analysis_write.h"
#include "core/store/deferred_checkpoint.h"
#include "core/store/store.h"
#include "estate/estate_generator.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"
#include "reference_inference.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>

namespace vantrel::bench {
namespace {

// One database per inventory size, filled once and shared by the benchmarks.
struct Prepared {
    // Members are destroyed in reverse order, so the store goes first, then the database it was
    // built on, and last the directory that holds the database file. Keep this order when adding
    // members.
    testing::TempDir dir;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<store::Store> store;
    std::string project_id;
    // Rows and inspections as read back from the store after the import. The benchmarks that time
    // inference or storage alone take them from here, so loading is no part of their time.
    std::vector<store::Resource> resources;
    std::vector<store::Inspection> inspections;
};

// Returns the filled database for one inventory size, building it on the first call for that size.
// Benchmarks call it before their timed loop, so neither the import nor the generation is
// measured. What one benchmark writes stays in the database for the next one of the same size.
// References into a std::map stay valid when other sizes are added.
Prepared& prepared(int resources) {
    static std::map<int, std::unique_ptr<Prepared>> cache;
    auto& slot = cache[resources];
    if (slot) return *slot;
    slot = std::make_unique<Prepared>();
    Prepared& p = *slot;
    p.db = host::db::open_database(p.dir / "vantrel.db");
    p.store = std::make_unique<store::Store>(*p.db);
    // Set before the import so that the limit is in place for it. At about 350 bytes a row,
    // 100,000 resources make about 35 MB of CSV, which fits within 64.
    p.store->set_setting("import_max_mb", "64");

    p.project_id = p.store->create_project({.name = "Bench", .project_type = "inherited"}).id;
    const Estate estate = generate_estate(static_cast<std::size_t>(resources));
    ingest::import_file(*p.store, p.project_id, "estate.csv", estate_csv(estate), {});
    p.resources = p.store->list_resources(p.project_id);
    // The inspections are made from the stored rows, so the resources have to be imported and read
    // back first.
    for (const auto& i : estate_inspections(estate, p.project_id, p.resources))
        p.store->add_inspection(i);
    p.inspections = p.store->list_project_inspections(p.project_id);
    return p;
}

// Counts the stored links whose evidence is a name pattern, so it has to run after a mapping run.
// COUNT(*) gives one row even when nothing matches, so the single step has a row to read and the
// result is then 0.
double name_pattern_links(Prepared& p) {
    SQLite::Statement count(*p.db, "SELECT COUNT(*) FROM resource_relationships WHERE "
                                   "project_id = ? AND evidence_type = 'name_pattern'");
    count.bind(1, p.project_id);
    count.executeStep();
    return static_cast<double>(count.getColumn(0).getInt64());
}

// Times a whole run over an inventory that may already be mapped: repetitions share one database,
// so from the second on a run finds the relationships and findings of the one before. The counters
// describe the last outcome.
void BM_MapAndGenerate(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    analysis::AnalysisOutcome outcome;
    bench::CheckpointWait checkpoint;
    for (auto _ : state) {
        outcome = analysis::map_and_generate(*p.store, p.project_id);
        checkpoint.untimed(state);
    }
    checkpoint.report(state);
    state.counters["resources"] = static_cast<double>(p.resources.size());
    state.counters["relationships"] = static_cast<double>(outcome.statistics.total_relationships);
    // An average per resource: 100,000 name links over 50,000 resources would give 2.0.
    state.counters["name_links_per_resource"] =
        name_pattern_links(p) / static_cast<double>(p.resources.size());
    state.counters["common_segments"] =
        static_cast<double>(outcome.statistics.common_name_segments.size());
    state.counters["findings"] = static_cast<double>(outcome.findings.size());
}

// The first run over an inventory: no previous relationships or findings to replace.
void BM_FirstRun(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    analysis::AnalysisOutcome outcome;
    for (auto _ : state) {
        state.PauseTiming();
        // Waits before deleting, so that background work left by an earlier bulk write does not
        // overlap the timed run.
        store::DeferredCheckpoint::wait_for_background();
        // Clearing both tables with the timer paused gives each iteration the state of a project
        // never mapped, while the imported resources and inspections stay.
        p.db->exec("DELETE FROM resource_relationships WHERE project_id = '" + p.project_id +
                   "'; DELETE FROM findings WHERE project_id = '" + p.project_id + "'");
        state.ResumeTiming();
        outcome = analysis::map_and_generate(*p.store, p.project_id);
    }
    state.counters["relationships"] = static_cast<double>(outcome.statistics.total_relationships);
}

// A full run timed from the end of loading: inference, findings and storage.
void BM_InferFindingsStore(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        store::DeferredCheckpoint::wait_for_background(); // the previous run's, untimed
        // Written by the progress callback through its reference capture and read after the run
        // returns, so it must outlive the call.
        std::chrono::steady_clock::time_point loaded;
        TaskControl control;
        control.progress = [&](const TaskProgress& progress) {
            // Only a report with nothing done yet marks the start of inference. Later reports of
            // the same phase have a higher count and leave the start time alone.
            if (progress.phase == analysis::kInferringPhase && progress.done == 0)
                loaded = std::chrono::steady_clock::now();
        };
        analysis::map_and_generate(*p.store, p.project_id, control);
        // Hands the library the time from the end of loading to the return of the run. If loading
        // ends at 400 ms and the run returns at 1,000 ms, 600 ms are reported. This counts only
        // because the registration below asks for manual time.
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - loaded).count());
    }
}

// Time spent in each stage of one full run, as counters (milliseconds).
void BM_Stages(benchmark::State& state) {
    // Splits a run by its progress reports: when the phase changes, the time since the previous
    // change is added to the phase just left. If inference is first reported 120 ms after the
    // start, loading is charged 120 ms.
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    std::map<std::string, double> spent;
    for (auto _ : state) {
        auto last = std::chrono::steady_clock::now();
        std::string current = analysis::kLoadingPhase;
        TaskControl control;
        control.progress = [&](const TaskProgress& progress) {
            // Further reports within the same phase change nothing, so the elapsed time keeps
            // growing until another phase is named.
            if (progress.phase == current) return;
            const auto now = std::chrono::steady_clock::now();
            spent[current] += std::chrono::duration<double, std::milli>(now - last).count();
            last = now;
            current = progress.phase;
        };
        analysis::map_and_generate(*p.store, p.project_id, control);
    }
    // The sums cover all iterations, so dividing gives the mean per run: 360 ms over three
    // iterations is reported as 120. A phase that was never charged reads as 0, because the map
    // creates the missing entry.
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = spent[analysis::kLoadingPhase] / n;
    state.counters["infer_ms"] = spent[analysis::kInferringPhase] / n;
    state.counters["store_ms"] = spent[analysis::kStoringPhase] / n;
    state.counters["findings_ms"] = spent[analysis::kFindingsPhase] / n;
}

// Inference runs once, outside the loop, so only the writing of its links is timed. Each iteration
// writes the same set again over what the project already holds.
void BM_StoreRelationships(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    const auto links = analysis::infer_relationships(p.resources, p.inspections);
    for (auto _ : state)
        store::replace_relationships(*p.db, p.project_id, p.resources, links);
    state.counters["relationships"] = static_cast<double>(links.size());
}

// What a run reads: outlines of the resources, and the inspections.
void BM_LoadInventory(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each result is a temporary that dies at the end of its statement, so freeing the rows is
        // part of the measured time, as it is in BM_LoadFullResources.
        benchmark::DoNotOptimize(p.store->list_resource_outlines(p.project_id));
        benchmark::DoNotOptimize(p.store->list_project_inspections(p.project_id));
    }
}

// Full rows, for comparison: tags, location and the raw source rows as well.
void BM_LoadFullResources(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(p.store->list_resources(p.project_id));
}

// Works on the rows held in memory and does not touch the database inside the loop. Only the
// number of links is kept; the list itself is freed within the timed statement.
void BM_InferOnly(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    size_t links = 0;
    for (auto _ : state)
        links = analysis::infer_relationships(p.resources, p.inspections).size();
    state.counters["resources"] = static_cast<double>(p.resources.size());
    state.counters["relationships"] = static_cast<double>(links);
}

// Takes the same arguments as BM_InferOnly and reports the same counters, so the two can be
// compared per resource and per link.
void BM_NestedLoopReference(benchmark::State& state) {
    Prepared& p = prepared(static_cast<int>(state.range(0)));
    size_t links = 0;
    for (auto _ : state)
        links = testing::reference_inference(p.resources, p.inspections).size();
    state.counters["resources"] = static_cast<double>(p.resources.size());
    state.counters["relationships"] = static_cast<double>(links);
}

// Each of the seven repetitions calls the function again, but the cached inventory is built once
// per size. Wall-clock time is the main figure, and CPU time covers the whole process, so work on
// other threads is counted too.
BENCHMARK(BM_MapAndGenerate)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
// Manual time makes the library use the value passed to SetIterationTime instead of its own timer.
BENCHMARK(BM_InferFindingsStore)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FirstRun)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_Stages)->Arg(50000)->Arg(5000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_StoreRelationships)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadInventory)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadFullResources)
    ->Arg(50000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
// The falling sizes show how the cost grows: from 50,000 to 25,000, linear work halves while
// quadratic work drops to a quarter.
BENCHMARK(BM_InferOnly)
    ->Arg(50000)
    ->Arg(25000)
    ->Arg(10000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);
// Kept small because pairs grow with the square: 2,000 resources make 4 million ordered pairs,
// 50,000 would make 2.5 billion.
BENCHMARK(BM_NestedLoopReference)
    ->Arg(2000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace
} // namespace vantrel::bench

BENCHMARK_MAIN();
