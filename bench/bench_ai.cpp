// The AI gateway and the summary prompt: building the prompt of a large inventory, and the
// host's own cost per generation beyond the loopback transfer it makes.
#include "core/ai/prompt_data.h"
#include "core/ai/summary_prompt.h"
#include "fakes/fake_ai_peer.h"
#include "host/commands/ai/ai_gateway.h"
#include "host/commands/ai/ai_reply.h"

#include <benchmark/benchmark.h>

#include <sstream>

using namespace vantrel;

namespace {

// Builds rows from the index alone, so the same count gives the same inventory and the same prompt
// on every run.
std::vector<store::Resource> inventory(int count) {
    static const char* kTypes[] = {"virtual-machine",
                                   "nic",
                                   "disk",
                                   "nsg",
                                   "vnet",
                                   "app-service",
                                   "sql-database",
                                   "key-vault",
                                   "storage-account",
                                   "public-ip"};
    std::vector<store::Resource> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        store::Resource r;
        const std::string n = std::to_string(i);
        // Pads the number to six digits: 42 gets four zeros and becomes "res-000042-payroll". The
        // min keeps the unsigned subtraction from wrapping when the number is longer than six
        // digits.
        r.name = "res-" + std::string(6 - std::min<size_t>(6, n.size()), '0') + n + "-payroll";
        // The divisor must match the number of entries in kTypes. The types take turns, so each
        // makes up a tenth of a count divisible by ten.
        r.type = kTypes[i % 10];
        // A hundred consecutive rows share a group: rows 200 to 299 are in "rg-workload-2", and
        // 50,000 rows make 500 groups.
        r.resource_group = "rg-workload-" + std::to_string(i / 100);
        r.subscription = "sub-" + std::to_string(i % 4);
        // Every third row, starting with row 0, has a location containing spaces and a pipe, so
        // the prompt is also built from values that are not plain words.
        r.location = i % 3 ? "westeurope" : "north europe | dr";
        // Even rows have no SKU, so the missing value is exercised as often as the present one.
        r.sku = i % 2 ? std::optional<std::string>("Standard_D2s_v5") : std::nullopt;
        out.push_back(std::move(r));
    }
    return out;
}

// Times the type counts, the prompt and the distribution text together. The rows and the project
// are made beforehand and are not measured.
void BM_SummaryPrompt(benchmark::State& state) {
    const auto resources = inventory(static_cast<int>(state.range(0)));
    store::Project project;
    project.name = "Payroll estate";
    for (auto _ : state) {
        const auto counts = ai::type_counts(resources);
        std::string prompt = ai::summary_user_prompt(project, resources);
        std::string distribution = ai::distribution_json(counts);
        benchmark::DoNotOptimize(prompt);
        benchmark::DoNotOptimize(distribution);
    }
}
BENCHMARK(BM_SummaryPrompt)->Arg(5'000)->Arg(50'000)->Unit(benchmark::kMillisecond);

// The peer and the texts that both transfer benchmarks share, so they send the same system text
// and the same prompt over 300 resources. The peer answers with status 200 and a 4,000-character
// text.
struct Loopback {
    testing::FakeAiPeer peer;
    std::string system = ai::kSummarySystemPrompt;
    std::string user;
    Loopback() {
        store::Project p;
        p.name = "Payroll estate";
        user = ai::summary_user_prompt(p, inventory(300));
        peer.set_default({200, testing::FakeAiPeer::openai_reply(std::string(4000, 'x'))});
    }
};

// Built on first use and kept until the program ends, so starting the peer falls outside both
// timed loops.
Loopback& loopback() {
    static Loopback l;
    return l;
}

// The transfer alone: the same body and headers over the same client.
void BM_LoopbackPostOnly(benchmark::State& state) {
    auto& l = loopback();
    const host::http::Client client(host::ai::kAiProvider);
    const auto url = host::http::Url::parse(l.peer.base() + "/v1/chat/completions");
    // Serialised once before the loop. Building the body is therefore left out here but counted in
    // BM_GenerateAiText, and the difference between the two is the host's own cost.
    const std::string body =
        host::ai::generate_body(host::ai::Provider::OpenAi, "gpt-4o", l.system, l.user).dump();
    const host::http::Headers headers = {{"Authorization", "Bearer sk-bench"},
                                         {"Content-Type", "application/json"}};
    for (auto _ : state)
        benchmark::DoNotOptimize(client.post(url, headers, body));
}
BENCHMARK(BM_LoopbackPostOnly)->Unit(benchmark::kMicrosecond);

// A whole generation through the gateway: body building, the transfer, reply reading.
void BM_GenerateAiText(benchmark::State& state) {
    auto& l = loopback();
    std::ostringstream diagnostics;
    // The first two addresses both lead to the local peer. Diagnostics go to a string stream, not
    // the console; it is declared before the gateway so that it outlives it.
    const host::ai::AiGateway gateway({l.peer.base(), l.peer.base(), ""}, {},
                                      host::ai::real_retry_sleep, diagnostics);
    // The values are positional, with the user text before the system text, the reverse of the
    // generate_body call above. Both are strings, so a swap would still compile.
    const host::AiGenerateInput input{l.user, l.system, "openai", "gpt-4o", "sk-bench"};
    for (auto _ : state)
        benchmark::DoNotOptimize(gateway.generate(input, {}));
}
BENCHMARK(BM_GenerateAiText)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
