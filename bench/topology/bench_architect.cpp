// The AI architect's answer for a large estate: 2,000 resources, twelve tiers, a tenth of
// the names hidden, 3,000 connections. Parsing and checking the answer, converting it into
// the diagram and laying it out (target 50 ms together), and each stage alone.
#include "core/store/records.h"
#include "core/topology/architect_conversion.h"
#include "core/topology/architect_model.h"
#include "core/topology/layout.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <random>

using namespace vantrel;

namespace {

constexpr int kResources = 2000, kTiers = 12, kConnections = 3000;
const char* const kTypes[] = {"app-service",     "database", "storage-account",   "key-vault",
                              "virtual-machine", "nsg",      "network-interface", "log-analytics"};

// The answer is made from the names in the list, changed at most in the case of the first letter,
// so each name in it has a resource to match.
struct Input {
    std::vector<store::Resource> resources;
    std::string answer;
};

const Input& input() {
    // Built once, on the first call; the benchmarks call input() before their loops, so this work
    // is not timed.
    static const Input in = [] {
        Input out;
        char name[32];
        for (int i = 0; i < kResources; ++i) {
            store::Resource r;
            std::snprintf(name, sizeof name, "res-%05d", i);
            r.id = std::string("id-") + name;
            r.name = name;
            r.type = kTypes[i % 8];
            r.resource_group = "rg-" + std::to_string(i % 40);
            r.location = "westeurope";
            out.resources.push_back(std::move(r));
        }
        nlohmann::json model;
        // Twelve tiers over layers 0 to 3, three to a layer: tiers 0, 4 and 8 share layer 0.
        for (int t = 0; t < kTiers; ++t)
            model["groups"].push_back({{"id", "tier-" + std::to_string(t)},
                                       {"label", "Tier " + std::to_string(t)},
                                       {"layer", t % 4}});
        for (int i = 0; i < kResources; ++i) {
            // Upper case half the time: names are matched regardless of case.
            std::string n = out.resources[i].name;
            if (i % 2) n[0] = 'R';
            // Hides 5, 15, 25 and so on, 200 of the 2,000, and spreads the rest over the tiers by
            // i % 12. Resource 17 goes to tier-5 as Res-00017, while 15 is omitted as Res-00015;
            // the hidden indexes are all odd, so hidden names all carry the capital.
            if (i % 10 == 5)
                model["omit"].push_back(n);
            else
                model["assignments"].push_back(
                    {{"resource", n}, {"group", "tier-" + std::to_string(i % kTiers)}});
        }
        // The fixed seed gives the same connections in each run with the same standard library.
        // Both ends are drawn from the whole list, so a connection may touch a hidden resource,
        // repeat another or join a resource to itself.
        std::mt19937 rng(11);
        std::uniform_int_distribution<int> pick(0, kResources - 1);
        for (int c = 0; c < kConnections; ++c)
            model["connections"].push_back({{"from", out.resources[pick(rng)].name},
                                            {"to", out.resources[pick(rng)].name},
                                            {"label", "uses"},
                                            {"confidence", 0.6}});
        model["patterns"] = {"n-tier web application"};
        model["assumptions"] = {"Connections inferred from naming"};
        // Wrapped in a sentence and a code fence, so parsing includes finding the JSON within the
        // text.
        out.answer = "Here is the model:\n```json\n" + model.dump(2) + "\n```";
        return out;
    }();
    return in;
}

void BM_ParseConvertLayout(benchmark::State& state) {
    const Input& in = input();
    for (auto _ : state) {
        auto t = topology::convert_architecture(topology::parse_architecture_model(in.answer),
                                                in.resources);
        // Works in place on the converted nodes, so it has to follow the conversion.
        topology::layout(t.document.nodes);
        benchmark::DoNotOptimize(t);
    }
}
BENCHMARK(BM_ParseConvertLayout)->Unit(benchmark::kMillisecond);

void BM_ParseOnly(benchmark::State& state) {
    const Input& in = input();
    for (auto _ : state)
        benchmark::DoNotOptimize(topology::parse_architecture_model(in.answer));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_ConvertOnly(benchmark::State& state) {
    const Input& in = input();
    const auto model = topology::parse_architecture_model(in.answer);
    for (auto _ : state)
        benchmark::DoNotOptimize(topology::convert_architecture(model, in.resources));
}
BENCHMARK(BM_ConvertOnly)->Unit(benchmark::kMillisecond);

void BM_LayoutOnly(benchmark::State& state) {
    const Input& in = input();
    const auto t =
        topology::convert_architecture(topology::parse_architecture_model(in.answer), in.resources);
    for (auto _ : state) {
        // The layout changes the list it is given, so each iteration starts from a fresh copy of
        // the converted nodes; the copy is part of the time measured.
        auto nodes = t.document.nodes;
        topology::layout(nodes);
        benchmark::DoNotOptimize(nodes);
    }
}
BENCHMARK(BM_LayoutOnly)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
