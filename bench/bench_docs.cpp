// Documentation runs: a twelve-section run against a provider that takes 2 s per answer, one
// section at a time and several at once, and building section prompts over 50,000 resources.
#include "core/ai/documentation_generation.h"
#include "core/ai/report_templates.h"
#include "core/ai/section_prompt.h"
#include "core/settings/secret_vault.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <benchmark/benchmark.h>

#include <sstream>

using namespace vantrel;

namespace {

// The index into this array is taken modulo 12, so a type added here needs the same change in
// inventory().
const char* kTypes[] = {
    "virtual-machine", "nic",           "disk",     "nsg",       "vnet",
    "subnet",          "app-service",   "database", "key-vault", "storage-account",
    "load-balancer",   "recovery-vault"};

std::vector<store::Resource> inventory(int count) {
    std::vector<store::Resource> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i) {
        store::Resource r;
        const std::string n = std::to_string(i);
        // BM_SectionPrompt builds its configuration keys in this same form; the two have to change
        // together.
        r.id = "id-" + n;
        r.name = "res-" + std::string(6 - std::min<size_t>(6, n.size()), '0') + n + "-payroll";
        r.type = kTypes[i % 12];
        r.resource_group = "rg-workload-" + std::to_string(i / 100);
        r.location = i % 3 ? "westeurope" : "north europe | dr";
        r.sku = i % 2 ? std::optional<std::string>("Standard_D2s_v5") : std::nullopt;
        out.push_back(std::move(r));
    }
    return out;
}

// One section's prompt over 50,000 resources (a tenth of them inspected), the section given
// by its position in the technical operations template.
void BM_SectionPrompt(benchmark::State& state) {
    const auto resources = inventory(50'000);
    ai::ConfigMap configs;
    // Every tenth id gets a configuration, 5,000 in all. The bound repeats the inventory size
    // above, so that each key belongs to a resource.
    for (int i = 0; i < 50'000; i += 10)
        configs["id-" + std::to_string(i)] = {{"vmSize", "Standard_D2s_v5"},
                                              {"osDisk", {{"caching", "ReadWrite"}}},
                                              {"networkInterfaces", {"nic-" + std::to_string(i)}}};
    // Done once before the loop, so the timing covers only the section prompt; BM_PrepareInventory
    // measures this step.
    const ai::PromptInventory inv = ai::prepare_inventory(resources, configs);
    std::vector<store::Finding> findings(40);
    for (auto& f : findings) {
        f.severity = "high";
        f.title = "Open management port";
        f.description = "RDP reachable from the internet";
    }
    // The argument is used as an index without a check, so the range registered below, 0 to 11,
    // must lie within the template's sections.
    const auto& def = ai::find_template("template-technical-ops")->sections[state.range(0)];
    ai::SectionPromptInput in;
    in.section_key = def.key;
    in.section_title = def.title;
    in.prompt_style = def.prompt_style;
    in.project_name = "Payroll estate";
    in.existing_summary = std::string(3000, 's');
    // Only sections that include evidence get the findings, so their prompts carry extra input
    // that the others lack. The vector is passed by address and has to outlive the input.
    if (def.include_evidence) in.findings = &findings;
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::build_section_prompt(inv, in));
    // Puts the section key next to the result, which otherwise shows only the position.
    state.SetLabel(def.key);
}
BENCHMARK(BM_SectionPrompt)->DenseRange(0, 11)->Unit(benchmark::kMillisecond);

// Preparing the inventory once per run: types normalised, counts, rule findings.
void BM_PrepareInventory(benchmark::State& state) {
    const auto resources = inventory(50'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::prepare_inventory(resources, {}));
}
BENCHMARK(BM_PrepareInventory)->Unit(benchmark::kMillisecond);

// A whole twelve-section run; every answer takes 2 s. Argument: sections asked at once.
void BM_DocumentationRun(benchmark::State& state) {
    // The peer, the secrets and the diagnostics stream are declared before the host, which uses
    // them, and so are destroyed after it. With one answer per section, twelve sections need at
    // least 24 s one at a time, 8 s with three at once and 4 s with six.
    testing::FakeAiPeer peer;
    peer.set_delay(std::chrono::seconds(2));
    host::secrets::MemorySecretStore secrets;
    secrets.set(settings::kApiKeySecret, "sk-bench-docs");
    std::ostringstream diagnostics;
    host::NativeHostOptions o;
    o.ai_endpoints = [&] { return settings::AiEndpoints{peer.base(), peer.base(), ""}; };
    o.diagnostics = &diagnostics;
    host::NativeHost native(secrets, std::move(o));
    testing::TestDb db;
    const auto project =
        db.store().create_project({"Payroll", "Contoso", "azure", "inherited", {}});
    for (auto _ : state) {
        const auto run = ai::generate_documentation(
            db.store(), native,
            {project.id, "template-technical-ops", static_cast<int>(state.range(0))}, {});
        // A run that saved fewer than the twelve sections could look fast for the wrong reason, so
        // it is reported as an error and not as a time.
        if (run.saved != 12) state.SkipWithError("run incomplete");
    }
}
// One iteration, since a run takes many seconds, and wall-clock time, since waiting for answers
// uses hardly any CPU.
BENCHMARK(BM_DocumentationRun)
    ->Arg(1)
    ->Arg(3)
    ->Arg(6)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
