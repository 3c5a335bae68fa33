// Generate summary against a fake provider: what the prompt carries, the stored row, the
// usage record, stopping, failures that keep the previous summary, and the key's reach.
#include "core/ai/ai_call.h"
#include "core/ai/summary_generation.h"
#include "core/error.h"
#include "core/settings/secret_vault.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/error_of.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

using namespace vantrel;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::error_of;
using vantrel::testing::FakeAiPeer;
using vantrel::testing::TestDb;

namespace {

const std::string kKey = "sk-ant-fake.summary.key.5e4d3c2b1a";

const char* kAnswer = "## Architecture Overview\nA web tier in front of SQL.\n\n"
                      "## Resource Distribution\n- 2 app services\n"
                      "## Risks & Concerns\n- No backup vault.\n"
                      "## Onboarding Notes\nStart with rg-app.\n";

class SummaryTest : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    SummaryTest() {
        project =
            db.store().create_project({"Contoso Estate", "Contoso", "azure", "inherited", {}});
        for (const char* name : {"web-b", "web-a", "sql|main"}) {
            store::NewResource r;
            r.project_id = project.id;
            r.name = name;
            r.type = std::string(name).rfind("web", 0) == 0 ? "app-service" : "sql-server";
            r.resource_group = "rg-app";
            r.location = "westeurope";
            r.subscription = "sub-1";
            db.store().add_resource(r);
        }
        secrets.set(settings::kApiKeySecret, kKey);
        db.store().set_setting("ai_provider", "anthropic");
        peer.set_default({200, FakeAiPeer::anthropic_reply(
                                   nlohmann::json::array({FakeAiPeer::text_block(kAnswer)}),
                                   "end_turn", 900, 300)});
    }
    ai::SummaryRun run(const TaskControl& control = {}) {
        return ai::generate_summary(db.store(), native, project.id, control);
    }

    TestDb db;
    store::Project project;
};

TEST_F(SummaryTest, GeneratesStoresAndRecordsUsage) {
    const ai::SummaryRun r = run();
    ASSERT_EQ(peer.calls().size(), 1u);
    const auto sent = peer.calls()[0].json();
    EXPECT_EQ(sent["model"], "claude-sonnet-5"); // no model setting: the host's default
    EXPECT_THAT(sent["system"].get<std::string>(), HasSubstr("## Risks & Concerns\n"));
    const std::string user = sent["messages"][0]["content"];
    EXPECT_THAT(user, HasSubstr("project \"Contoso Estate\" (client: Contoso)"));
    EXPECT_THAT(user, HasSubstr("- database: 1\n- app-service: 2\n"));
    EXPECT_THAT(user, HasSubstr("- No Key Vault found, so the secrets management approach is "
                                "unclear\n"));
    // Name order, rows under their effective type, and the bar of a name cannot split the
    // table.
    EXPECT_THAT(user, HasSubstr("| sql/main | database | rg-app | westeurope | - |\n"
                                "| web-a | app-service |"));

    EXPECT_FALSE(r.truncated);
    EXPECT_EQ(r.summary.overview, "A web tier in front of SQL.");
    EXPECT_EQ(r.summary.risks, "- No backup vault.");
    EXPECT_EQ(r.summary.onboarding_notes, "Start with rg-app.");
    EXPECT_EQ(r.summary.patterns, "");
    EXPECT_EQ(r.summary.missing_docs, "");
    EXPECT_EQ(r.summary.resource_distribution, R"({"database":1,"app-service":2})");
    EXPECT_EQ(r.summary.model_used, "claude-sonnet-5");
    ASSERT_TRUE(db.store().get_summary(project.id));
    EXPECT_EQ(db.store().get_project(project.id).status, "analyzed");

    const auto usage = db.store().usage_by_model(db.store().usage_by_month().at(0).month);
    ASSERT_EQ(usage.size(), 1u);
    EXPECT_EQ(usage[0].provider, "anthropic");
    EXPECT_EQ(usage[0].model, "claude-sonnet-5");
    EXPECT_EQ(usage[0].prompt_tokens, 900);
    EXPECT_EQ(usage[0].completion_tokens, 300);
    EXPECT_EQ(usage[0].total_tokens, 1200);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage WHERE operation = 'summary' AND "
                       "project_id = '" +
                       project.id + "'"),
              1);
}

TEST_F(SummaryTest, SendsTheModelSettingAndKeepsATruncatedAnswer) {
    db.store().set_setting("ai_provider", "openai");
    db.store().set_setting("ai_model", "gpt-4o");
    peer.push({200, FakeAiPeer::openai_reply("No headings at all", "length", 10, 8192)});
    const ai::SummaryRun r = run();
    EXPECT_EQ(peer.calls()[0].json()["model"], "gpt-4o");
    EXPECT_EQ(peer.calls()[0].path, "/v1/chat/completions");
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(r.summary.overview, "No headings at all");
    EXPECT_EQ(r.summary.model_used, "gpt-4o");
    EXPECT_EQ(db.count("SELECT SUM(total_tokens) FROM token_usage"), 8202);
}

TEST_F(SummaryTest, FailuresKeepThePreviousSummaryAndRecordNothing) {
    run();
    const auto before = db.store().get_summary(project.id);
    const std::int64_t usage_rows = db.count("SELECT COUNT(*) FROM token_usage");

    // Zero tokens write no record either.
    peer.push({200, FakeAiPeer::anthropic_reply(nlohmann::json::array(), "end_turn", 0, 0)});
    EXPECT_THAT(error_of([&] { run(); }), HasSubstr("The model returned no text"));
    peer.push(
        {400, R"({"type":"error","error":{"type":"invalid_request_error","message":"bad"}})"});
    EXPECT_EQ(error_of([&] { run(); }),
              "Anthropic API error 400 Bad Request (invalid_request_error): bad");
    secrets.remove(settings::kApiKeySecret);
    EXPECT_EQ(error_of([&] { run(); }), ai::kNoApiKeyError);
    EXPECT_EQ(error_of([&] { ai::generate_summary(db.store(), native, "missing", {}); }),
              "Project not found");

    EXPECT_EQ(peer.calls().size(), 3u);
    EXPECT_EQ(db.store().get_summary(project.id)->overview, before->overview);
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage"), usage_rows);
}

TEST_F(SummaryTest, StopAbandonsTheCallAndKeepsThePreviousSummary) {
    run();
    const std::int64_t usage_rows = db.count("SELECT COUNT(*) FROM token_usage");
    peer.push({200,
               FakeAiPeer::anthropic_reply(nlohmann::json::array(
                   {FakeAiPeer::text_block("## Architecture Overview\nNew")})),
               true});
    std::stop_source stop;
    std::thread stopper([&] {
        peer.wait_for_held();
        stop.request_stop();
    });
    TaskControl control{stop.get_token(), {}};
    try {
        run(control);
        ADD_FAILURE() << "not stopped";
    } catch (const Stopped& e) {
        EXPECT_STREQ(e.what(), ai::kSummaryStopped);
    }
    stopper.join();
    peer.release();
    EXPECT_EQ(db.store().get_summary(project.id)->overview, "A web tier in front of SQL.");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage"), usage_rows);
}

TEST_F(SummaryTest, PrivateEndpointOnLoopbackNeedsNoKey) {
    secrets.remove(settings::kApiKeySecret);
    FakeAiPeer local;
    host::NativeHostOptions o;
    o.ai_endpoints = [&] { return settings::AiEndpoints{"", "", local.base()}; };
    host::NativeHost local_host(secrets, std::move(o));
    db.store().set_setting("ai_provider", "openai-compatible");
    db.store().set_setting("ai_model", "qwen2.5-7b");
    db.store().set_setting("ai_compatible_base", local.base());
    local.push({200, FakeAiPeer::openai_reply(kAnswer, "stop", 50, 60)});
    const auto r = ai::generate_summary(db.store(), local_host, project.id, {});
    EXPECT_EQ(r.summary.model_used, "qwen2.5-7b");
    EXPECT_FALSE(local.calls().at(0).has_header("Authorization"));
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage WHERE provider = 'openai-compatible'"), 1);

    // A private endpoint elsewhere still needs a key.
    db.store().set_setting("ai_compatible_base", "https://llm.corp.example");
    EXPECT_EQ(error_of([&] { ai::generate_summary(db.store(), local_host, project.id, {}); }),
              ai::kNoApiKeyError);
}

TEST_F(SummaryTest, TheKeyReachesNeitherTheDatabaseNorTheDiagnostics) {
    peer.push({503, "overloaded"});
    peer.push({200, FakeAiPeer::anthropic_reply(
                        nlohmann::json::array({FakeAiPeer::text_block(kAnswer)}))});
    run();
    db.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    for (const auto& file : {db.path(), std::filesystem::path(db.path().string() + "-wal")}) {
        if (!std::filesystem::exists(file)) continue;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(bytes.find(kKey), std::string::npos) << file;
    }
    EXPECT_THAT(diagnostics.str(), HasSubstr("Transient AI provider error (attempt 1/3): 503"));
    EXPECT_THAT(diagnostics.str(), Not(HasSubstr(kKey)));
    EXPECT_EQ(peer.calls().back().header("x-api-key"), kKey);
}

} // namespace
