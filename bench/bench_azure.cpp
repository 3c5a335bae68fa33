// The Azure listing: parsing Resource Manager pages and a paged listing over loopback.
// Both must grow linearly with the number of resources.
#include "fakes/fake_http.h"
#include "host/commands/azure/azure_client.h"
#include "host/commands/azure/azure_parse.h"

#include <benchmark/benchmark.h>

using namespace vantrel::host::azure;

namespace {

// A count of 0 gives an empty value array. The link is inserted without JSON escaping, so it must
// not contain quotes or backslashes.
std::string resource_page(int count, const std::string& next_link) {
    std::string out = R"({"value":[)";
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        const std::string n = std::to_string(i);
        // The index modulo 50 spreads the resources over at most 50 resource groups, while names
        // and owner tags differ for each resource.
        out +=
            R"({"id":"/subscriptions/s-1/resourceGroups/rg-)" + std::to_string(i % 50) +
            R"(/providers/Microsoft.Compute/virtualMachines/vm-)" + n + R"(","name":"vm-)" + n +
            R"(","type":"Microsoft.Compute/virtualMachines","location":"westeurope",)"
            R"("tags":{"env":"prod","owner":"team-)" +
            n +
            R"("},"sku":{"name":"Standard_D2s_v5","tier":"Standard"},)"
            R"("properties":{"provisioningState":"Succeeded","hardwareProfile":{"vmSize":"Standard_D2s_v5"}}})";
    }
    out += "]";
    if (!next_link.empty()) out += R"(,"nextLink":")" + next_link + "\"";
    return out + "}";
}

void BM_ParseResourcePage(benchmark::State& state) {
    const std::string page = resource_page(static_cast<int>(state.range(0)), "");
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_resource_page(page));
    // With linear parsing the items per second stay about level between 1,000 and 10,000
    // resources; a clear drop at the larger size points to faster growth.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}
BENCHMARK(BM_ParseResourcePage)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Pages of 1,000 resources, as Resource Manager sends them, over a loopback peer.
void BM_ListResourcesPaged(benchmark::State& state) {
    vantrel::testing::FakeHttpServer arm;
    const int pages = static_cast<int>(state.range(0));
    std::vector<std::string> bodies;
    // Each page links to the number of the next and the last has no link. With five pages the
    // tokens run from 1 to 4, and page 0 is the one asked for without a token. All bodies exist
    // before the loop, so building them is not timed.
    for (int p = 0; p < pages; ++p)
        bodies.push_back(resource_page(
            1000, p + 1 < pages ? arm.base() +
                                      "/subscriptions/s-1/resources?api-version=2023-07-01"
                                      "&%24skiptoken=" +
                                      std::to_string(p + 1)
                                : ""));
    arm.server().Get(
        "/subscriptions/s-1/resources", [&](const httplib::Request& req, httplib::Response& res) {
            // The link carries the dollar sign as %24; the server decodes it, hence the plain name
            // here.
            const std::string token = req.get_param_value("$skiptoken");
            res.set_content(bodies[token.empty() ? 0 : std::stoul(token)], "application/json");
        });
    AzureClient client({"http://127.0.0.1:1", arm.base()});
    for (auto _ : state)
        benchmark::DoNotOptimize(client.list_resources("token", "s-1"));
    state.SetItemsProcessed(state.iterations() * pages * 1000);
}
// Wall-clock time, because the calling thread's CPU time would leave out waiting for the peer.
BENCHMARK(BM_ListResourcesPaged)->Arg(5)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
