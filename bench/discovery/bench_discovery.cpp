// Live discovery end to end against a fake estate on loopback: a quick scan of 100,000
// resources including storage, and a deep scan of 10,000 inspectable resources whose
// details answer after 50 ms, one request at a time against eight side by side.
#include "checkpoint_wait.h"
#include "core/discovery/scan_fixture.h"

#include <benchmark/benchmark.h>

using namespace vantrel;
using vantrel::testing::FakeAzureEstate;

namespace {

// The test suite's scan fixture (project, profile, host on the fake estate) with a large
// estate of one resource type.
struct Bench : testing::ScanFixture {
    // Fills the estate in two places under the same id: the subscription's resource list and the
    // document with the details of one resource. Resource 17 of subscription 3 is res-3-17 in
    // rg-17 of sub-3.
    Bench(int subscriptions, int per_subscription, const char* type) {
        for (int s = 0; s < subscriptions; ++s) {
            FakeAzureEstate::Subscription sub{
                "sub-" + std::to_string(s), "Sub " + std::to_string(s), {}, false};
            for (int i = 0; i < per_subscription; ++i) {
                const std::string name = "res-" + std::to_string(s) + "-" + std::to_string(i);
                // Resource groups repeat after 40, so resources 1 and 41 of a subscription share
                // rg-1.
                const std::string id = "/subscriptions/" + sub.id + "/resourceGroups/rg-" +
                                       std::to_string(i % 40) + "/providers/" + type + "/" + name;
                sub.resources.push_back({{"id", id},
                                         {"name", name},
                                         {"type", type},
                                         {"location", "westeurope"},
                                         {"tags", {{"env", "prod"}}},
                                         {"sku", {{"name", "Premium_LRS"}}},
                                         {"properties", {{"diskSizeGB", 128}}}});
                // The key must equal the id in the list, since that is what ties a listed resource
                // to its details.
                estate.documents[id] = {
                    {"id", id},
                    {"name", name},
                    {"managedBy", "/vm/" + name},
                    {"sku", {{"name", "Premium_LRS"}, {"tier", "Premium"}}},
                    {"properties",
                     {{"diskSizeGB", 128},
                      {"diskState", "Attached"},
                      {"osType", "Linux"},
                      {"timeCreated", "2025-01-01T00:00:00Z"},
                      {"encryption", {{"type", "EncryptionAtRestWithPlatformKey"}}},
                      {"networkAccessPolicy", "AllowAll"}}}};
            }
            // Moved last, because the loop above still reads sub.id.
            estate.subscriptions.push_back(std::move(sub));
        }
    }
};

void BM_QuickScan(benchmark::State& state) {
    // 20 subscriptions of 5,000 make the 100,000 that the check and the item count below expect;
    // change them together.
    Bench b(20, 5000, "Microsoft.Compute/disks");
    bench::CheckpointWait checkpoint;
    for (auto _ : state) {
        const auto r = b.scan("quick", 8);
        if (r.totalImported != 100000) state.SkipWithError("not every resource was imported");
        // Waits for the background copy after the scan, so that it is not charged to the scan
        // time.
        checkpoint.untimed(state);
    }
    checkpoint.report(state);
    state.SetItemsProcessed(state.iterations() * 100000);
}
// Wall-clock time is used because waiting for replies hardly shows in the CPU time of the calling
// thread.
BENCHMARK(BM_QuickScan)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

void BM_DeepScan(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int concurrency = static_cast<int>(state.range(1));
    Bench b(1, count, "Microsoft.Compute/disks");
    // At one details request per resource, 10,000 resources wait at least 500 s one by one and
    // 62.5 s at eight side by side.
    b.estate.details_latency = std::chrono::milliseconds(50);
    for (auto _ : state) {
        const auto r = b.scan("deep", concurrency);
        if (r.totalInspected != count) state.SkipWithError("not every resource was inspected");
    }
    // Reports the concurrency the fake estate saw, to compare with the one asked for.
    state.counters["max_in_flight"] = b.estate.max_in_flight();
}
// The arguments are the resource count, then the concurrency.
BENCHMARK(BM_DeepScan)
    ->Args({10000, 8})
    ->Args({10000, 1})
    ->Args({1000, 8})
    ->Args({1000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
