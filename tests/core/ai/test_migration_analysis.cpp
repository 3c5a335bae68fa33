// The AI migration analysis against a fake provider: the call and its usage record, the
// report saved on the assessment it analysed, and the failures that keep the stored one.
#include "core/ai/migration_analysis.h"
#include "core/error.h"
#include "core/migration/run_assessment.h"
#include "core/settings/secret_vault.h"
#include "core/store/store.h"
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
using vantrel::testing::error_of;
using vantrel::testing::FakeAiPeer;
using vantrel::testing::TestDb;

namespace {

// Made distinctive on purpose: the stop test searches the database files and the diagnostics for
// this exact text, so it must not occur there for another reason.
const std::string kKey = "sk-fake.migration.key.77aa88bb";

// The peer, native, secrets and diagnostics names used below come from the AiPeerHost base, which
// is constructed before db and project and outlives them.
class MigrationAnalysisTest : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    MigrationAnalysisTest() {
        project =
            db.store().create_project({"Fabrikam Move", "Fabrikam", "azure", "assessment", {}}).id;
        // One movable resource and the resource group itself, so a prompt that counts 1 shows the
        // container was dropped, while 2 would show it was kept.
        for (const auto& [name, type] :
             {std::pair{"vm-web", "virtual-machine"}, std::pair{"rg-app", "resource-group"}}) {
            store::NewResource r;
            r.project_id = project;
            r.name = name;
            r.type = type;
            r.resource_group = "rg-app";
            db.store().add_resource(r);
        }
        secrets.set(settings::kApiKeySecret, kKey);
    }
    // Each call stores a further assessment for the same project and returns its id, so calling it
    // twice gives an older and a newer one.
    std::string assess() { return migration::run_assessment(db.store(), project, {}).row.id; }
    ai::MigrationAnalysisRun run(const TaskControl& control = {}) {
        return ai::generate_migration_analysis(db.store(), native, project, control);
    }
    // Nullopt stands for SQL NULL, which keeps "no report was saved" apart from an empty report.
    // The id must belong to a stored assessment, because getColumn throws when the query gave no
    // row.
    std::optional<std::string> report_of(const std::string& assessment) {
        SQLite::Statement st(db.db(), "SELECT ai_analysis_report FROM migration_assessments "
                                      "WHERE id = ?");
        st.bind(1, assessment);
        st.executeStep();
        if (st.getColumn(0).isNull()) return std::nullopt;
        return st.getColumn(0).getString();
    }

    TestDb db;
    std::string project;
};

TEST_F(MigrationAnalysisTest, SendsThePromptsSavesTheReportAndRecordsUsage) {
    const std::string assessment = assess();
    db.store().set_setting("ai_model", "gpt-4o");
    // "length" is the OpenAI finish reason for an answer cut at the token limit, which is what
    // r.truncated reflects. The report is still saved, and 1200 + 400 tokens give the 1600 in the
    // usage row.
    peer.push({200, FakeAiPeer::openai_reply("## Executive Summary\nReady.", "length", 1200, 400)});
    const auto r = run();
    ASSERT_EQ(peer.calls().size(), 1u);
    const auto sent = peer.calls()[0].json();
    EXPECT_EQ(sent["model"], "gpt-4o");
    EXPECT_THAT(sent.dump(), HasSubstr("Azure cloud migration expert"));
    const std::string user = sent["messages"][1]["content"];
    EXPECT_THAT(user, HasSubstr("for project \"Fabrikam Move\" and generate"));
    // The resource group is a container: left out of the result, so out of the prompt.
    EXPECT_THAT(user, HasSubstr("- Total Resources: 1\n"));
    // Resource lines read "name (type)", so the bracket aims this at the group being listed as a
    // resource.
    EXPECT_THAT(user, ::testing::Not(HasSubstr("rg-app (")));

    EXPECT_EQ(r.assessment_id, assessment);
    EXPECT_TRUE(r.truncated);
    EXPECT_EQ(report_of(assessment), "## Executive Summary\nReady.");
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage WHERE operation = 'migration_analysis' "
                       "AND provider = 'openai' AND model = 'gpt-4o' AND total_tokens = 1600"),
              1);
}

TEST_F(MigrationAnalysisTest, TheReportGoesOnTheAssessmentItAnalysed) {
    const std::string older = assess();
    peer.push({200, FakeAiPeer::openai_reply("## Report\nOn the older run."), true});
    std::string newer;
    // The order matters: waiting for the held request means run() has already picked the older
    // assessment, and the newer one is stored before the answer is released. The thread opens its
    // own connection because the main thread is busy inside run() with db's store.
    std::thread meanwhile([&] {
        peer.wait_for_held();
        auto connection = host::db::open_database(db.path());
        store::Store other(*connection);
        newer = migration::run_assessment(other, project, {}).row.id;
        peer.release();
    });
    run();
    // The thread writes newer by reference, so it must be joined before that string is read.
    meanwhile.join();
    EXPECT_EQ(report_of(older), "## Report\nOn the older run.");
    EXPECT_EQ(report_of(newer), std::nullopt);
}

TEST_F(MigrationAnalysisTest, FailuresKeepTheStoredReport) {
    // The project exists but assess() has not run yet, so this reaches the missing assessment and
    // not the missing project.
    EXPECT_EQ(error_of([&] { run(); }), "No migration assessment found. Run an assessment first.");
    const std::string assessment = assess();
    peer.push({200, FakeAiPeer::openai_reply("## First\nKept.")});
    run();

    peer.push({400, R"({"error":{"message":"upstream down","type":"invalid_request_error"}})"});
    EXPECT_THAT(error_of([&] { run(); }), HasSubstr("upstream down"));
    secrets.remove(settings::kApiKeySecret);
    EXPECT_EQ(error_of([&] { run(); }), ai::kMigrationNoApiKey);
    // The key is still removed here, yet the project error is expected, so the project must be
    // checked before the key.
    EXPECT_EQ(error_of([&] { ai::generate_migration_analysis(db.store(), native, "nope", {}); }),
              "Project not found");
    EXPECT_EQ(report_of(assessment), "## First\nKept.");
    // Counts all usage rows unfiltered: the one success left a row and the four failures left
    // none.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM token_usage"), 1);
}

TEST_F(MigrationAnalysisTest, StopKeepsTheStoredReportAndTheKeyStaysOutOfTheFiles) {
    const std::string assessment = assess();
    peer.push({200, FakeAiPeer::openai_reply("## First\nKept.")});
    run();
    peer.push({200, FakeAiPeer::openai_reply("## Second\nNever saved."), true});
    std::stop_source stop;
    // The stop comes once the request has reached the peer, so it interrupts a call in progress
    // and not one that has yet to start.
    std::thread stopper([&] {
        peer.wait_for_held();
        stop.request_stop();
    });
    try {
        run(TaskControl{stop.get_token(), {}});
        ADD_FAILURE() << "not stopped";
    } catch (const Stopped& e) {
        EXPECT_STREQ(e.what(), ai::kMigrationAnalysisStopped);
    }
    stopper.join();
    // Released after run() has ended, so the second answer cannot arrive ahead of the stop and be
    // saved.
    peer.release();
    EXPECT_EQ(report_of(assessment), "## First\nKept.");

    // Moves the pages from the write-ahead log into the main file, so the byte search below covers
    // what was written so far.
    db.db().exec("PRAGMA wal_checkpoint(TRUNCATE)");
    for (const auto& file : {db.path(), std::filesystem::path(db.path().string() + "-wal")}) {
        if (!std::filesystem::exists(file)) continue;
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(bytes.find(kKey), std::string::npos) << file;
    }
    EXPECT_EQ(diagnostics.str().find(kKey), std::string::npos);
}

} // namespace
