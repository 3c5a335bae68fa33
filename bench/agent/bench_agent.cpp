// The analyst's tools and the loop's own work per turn at estate scale: each project tool
// on 50,000 imported resources (mapped, with deep-scan inspections for a quarter of the
// VMs), the once-per-run reading of the inventory the tools answer from, and building a
// 30-message conversation's body and parsing a reply for each provider.
#include "core/ai/agent/project_tools.h"
#include "core/ai/agent/provider_format.h"
#include "core/analysis/analysis_run.h"
#include "core/ingest/pipeline.h"
#include "core/store/store.h"
#include "estate/estate_generator.h"
#include "fixtures/temp_dir.h"
#include "host/db/database.h"

#include <SQLiteCpp/Database.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

namespace vantrel::bench {
namespace {

using ai::agent::Json;

struct Prepared {
    testing::TempDir dir;
    std::unique_ptr<SQLite::Database> db;
    std::unique_ptr<store::Store> store;
    std::string project_id, vm_id;
};

Prepared& prepared() {
    static std::unique_ptr<Prepared> p;
    if (p) return *p;
    p = std::make_unique<Prepared>();
    p->db = host::db::open_database(p->dir / "vantrel.db");
    p->store = std::make_unique<store::Store>(*p->db);
    p->store->set_setting("import_max_mb", "64");
    p->project_id = p->store->create_project({.name = "Bench", .project_type = "inherited"}).id;
    const Estate estate = generate_estate(50'000);
    ingest::import_file(*p->store, p->project_id, "estate.csv", estate_csv(estate), {});
    const auto stored = p->store->list_resources(p->project_id);
    for (const auto& i : estate_inspections(estate, p->project_id, stored))
        p->store->add_inspection(i);
    p->vm_id = p->store->list_project_inspections(p->project_id).front().resource_id;
    // Mapped a moment after the import, as a user does: the stored findings are current.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    analysis::map_and_generate(*p->store, p->project_id);
    return *p;
}

void BM_ToolSetPreparation(benchmark::State& state) {
    Prepared& p = prepared();
    for (auto _ : state)
        benchmark::DoNotOptimize(ai::agent::project_tool_set(*p.store, p.project_id));
}
BENCHMARK(BM_ToolSetPreparation)->Unit(benchmark::kMillisecond);

void BM_ToolCall(benchmark::State& state) {
    Prepared& p = prepared();
    const auto tools = ai::agent::project_tool_set(*p.store, p.project_id);
    const struct {
        std::size_t tool;
        Json args;
    } calls[] = {
        {0, Json::object()},
        {1, Json::object()},
        {1, {{"typeContains", "virtual"}, {"limit", 200}}},
        {1, {{"resourceGroup", "prod"}, {"typeContains", "disk"}, {"limit", 200}}},
        {2, {{"id", p.vm_id}}},
        {3, Json::object()},
    };
    const auto& c = calls[state.range(0)];
    state.SetLabel(tools[c.tool].name + " " + c.args.dump());
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string result = tools[c.tool].execute(c.args);
        bytes = result.size();
        benchmark::DoNotOptimize(result);
    }
    state.counters["result_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ToolCall)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The first "get_findings" of a run: the stored findings are current, so they are read
// back instead of running the engine again.
void BM_FirstFindingsCall(benchmark::State& state) {
    Prepared& p = prepared();
    for (auto _ : state) {
        state.PauseTiming();
        const auto tools = ai::agent::project_tool_set(*p.store, p.project_id);
        state.ResumeTiming();
        benchmark::DoNotOptimize(tools[3].execute(Json::object()));
    }
}
BENCHMARK(BM_FirstFindingsCall)->Unit(benchmark::kMillisecond);

// A conversation of 30 messages: the question, then assistant turns of two tool calls
// each followed by their results, each result a listing of a few kilobytes.
std::vector<ai::agent::Message> conversation() {
    using ai::agent::Message;
    std::vector<Message> out(1);
    out[0].text = "What resources are exposed to the internet?";
    const std::string result = Json{{"resources", Json::array()}}.dump() + std::string(3000, 'r');
    for (int turn = 0; out.size() < 30; ++turn) {
        Message a;
        a.role = Message::Role::Assistant;
        for (int k = 0; k < 2; ++k)
            a.tool_calls.push_back({"call_" + std::to_string(turn * 2 + k), "list_resources",
                                    Json{{"typeContains", "public-ip"}, {"limit", 50}}});
        out.push_back(a);
        for (const auto& call : a.tool_calls) {
            Message t;
            t.role = Message::Role::Tool;
            t.tool_call_id = call.id;
            t.name = call.name;
            t.result = result;
            out.push_back(t);
        }
    }
    out.resize(30);
    return out;
}

void BM_TurnOverhead(benchmark::State& state) {
    const bool anthropic = state.range(0) == 1;
    const auto messages = conversation();
    Prepared& p = prepared();
    const auto tools = ai::agent::project_tool_set(*p.store, p.project_id);
    ai::agent::TurnRequest request;
    request.provider = anthropic ? "anthropic" : "openai";
    request.model = anthropic ? "claude-sonnet-5" : "gpt-5.6-terra";
    request.system = std::string(4000, 's');
    request.messages = &messages;
    request.tools = &tools;
    const std::string answer(4000, 'a');
    const std::string reply =
        anthropic
            ? Json{{"model", "claude-sonnet-5"},
                   {"content", {{{"type", "text"}, {"text", answer}}}},
                   {"stop_reason", "end_turn"},
                   {"usage", {{"input_tokens", 9000}, {"output_tokens", 900}}}}
                  .dump()
            : Json{{"model", "gpt-5.6-terra"},
                   {"choices", {{{"message", {{"content", answer}}}, {"finish_reason", "stop"}}}},
                   {"usage", {{"prompt_tokens", 9000}, {"completion_tokens", 900}}}}
                  .dump();
    state.SetLabel(request.provider);
    for (auto _ : state) {
        const std::string body = ai::agent::request_body(request).dump();
        const auto turn =
            ai::agent::parse_reply(request.provider, Json::parse(reply), request.model);
        benchmark::DoNotOptimize(body);
        benchmark::DoNotOptimize(turn);
    }
}
BENCHMARK(BM_TurnOverhead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vantrel::bench

BENCHMARK_MAIN();
