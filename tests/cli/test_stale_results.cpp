// Results built from an inventory racing an import of the same project in another process:
// whatever the timing, nothing stored describes the inventory the import replaced, and no
// run fails with SQLite's bare "database is locked".
#include "core/project_lock.h"
#include "core/store/busy.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <thread>

using namespace vantrel::testing;
using nlohmann::json;

namespace {

// Every name carries its inventory's word, so a stored text shows which one it came from.
std::string inventory_csv(const std::string& word, int rows) {
    std::string csv = "name,type,resource group,location\n";
    const char* types[] = {"Microsoft.Compute/virtualMachines", "Microsoft.Storage/storageAccounts",
                           "Microsoft.Network/virtualNetworks"};
    for (int i = 0; i < rows; ++i)
        csv += word + "-" + std::to_string(i) + "," + types[i % 3] + ",rg-" + word + "-" +
               std::to_string(i % 7) + ",westeurope\n";
    return csv;
}

struct Producer {
    const char* name;
    std::vector<std::string> args; // after the project id is appended
    const char* what;              // in "The inventory changed while <what> ran."
    const char* stored;            // the query of what it stored for the project
};

void PrintTo(const Producer& p, std::ostream* os) {
    *os << p.name;
}

// The AI answers name the inventory the prompt was built from, a little later.
void answer_with_inventory(FakeAiPeer& peer) {
    peer.set_responder([](const ReceivedCall& c) -> ScriptedReply {
        const bool alpha = c.body.find("alpha-") != std::string::npos;
        const bool beta = c.body.find("beta-") != std::string::npos;
        const std::string word = alpha && beta ? "mixed" : alpha ? "alpha" : beta ? "beta" : "none";
        return {200,
                FakeAiPeer::openai_reply("Built from the " + word + " inventory.", "stop", 10, 5)};
    });
    peer.set_delay(std::chrono::milliseconds(40));
}

class StaleResults : public ::testing::TestWithParam<Producer> {};

TEST_P(StaleResults, NothingStoredDescribesAReplacedInventory) {
    const Producer& p = GetParam();
    FakeAiPeer peer;
    answer_with_inventory(peer);
    Cli cli;
    const std::string project =
        json::parse(cli.run({"--json", "projects", "create", "--name", "Race"}).out)["id"];
    ASSERT_TRUE(cli.set_settings(compatible_ai(peer.base())));
    ASSERT_TRUE(cli.set_settings({{"ai_concurrency", "1"}}));
    const std::string file_a = (cli.dir / "alpha.csv").string();
    const std::string file_b = (cli.dir / "beta.csv").string();
    std::ofstream(file_a) << inventory_csv("alpha", 600);
    std::ofstream(file_b) << inventory_csv("beta", 30);
    std::vector<std::string> args = p.args;
    args.push_back(project);

    const std::string changed =
        std::string("The inventory changed while ") + p.what + " ran. Run it again.";
    const auto acceptable_refusal = [&](const std::string& err) {
        return err.find(changed) != std::string::npos ||
               err.find(vantrel::store::kDatabaseBusy) != std::string::npos ||
               err.find(vantrel::kProjectBusy) != std::string::npos;
    };
    std::mt19937 random(33);
    // Either side starts up to 120 ms after the other.
    std::uniform_int_distribution<int> pause_ms(-60, 120);
    int refused = 0, stored_after_import = 0;
    constexpr int kTrials = 8;
    for (int trial = 0; trial < kTrials; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        ASSERT_EQ(cli.run({"import", project, file_a}).exit_code, 0);
        const int pause = pause_ms(random);
        ProcessResult produced, imported;
        std::thread producer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, -pause)));
            produced = cli.run(args);
        });
        std::thread importer([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, pause)));
            imported = cli.run({"import", project, file_b});
        });
        producer.join();
        importer.join();
        for (const ProcessResult* r : {&produced, &imported})
            EXPECT_EQ(r->err.find("database is locked"), std::string::npos) << r->err;
        if (produced.exit_code != 0) {
            EXPECT_TRUE(acceptable_refusal(produced.err)) << produced.err;
            ++refused;
        }
        if (imported.exit_code != 0) {
            EXPECT_TRUE(acceptable_refusal(imported.err)) << imported.err;
            continue;
        }
        // The import won: whatever is stored now was written after it, from its inventory.
        SQLite::Database db(cli.db, SQLite::OPEN_READONLY);
        SQLite::Statement st(db, p.stored);
        st.bind(1, project);
        while (st.executeStep()) {
            const std::string text = st.getColumn(0).getString();
            EXPECT_EQ(text.find("alpha"), std::string::npos) << text.substr(0, 200);
            EXPECT_EQ(text.find("mixed"), std::string::npos) << text.substr(0, 200);
            ++stored_after_import;
        }
    }
    // For the record: how often each outcome came up.
    RecordProperty("refused", refused);
    RecordProperty("stored_after_import", stored_after_import);
}

// A diagram saved while another process imports into another project waits for that
// import's write instead of failing: its save takes the write lock before it reads.
TEST(StaleResultsBeside, DiagramBuildsWaitForAnImportIntoAnotherProject) {
    Cli cli;
    const auto create = [&](const char* name) -> std::string {
        return json::parse(cli.run({"--json", "projects", "create", "--name", name}).out)["id"];
    };
    const std::string drawn = create("Drawn"), imported = create("Imported");
    const std::string small = (cli.dir / "small.csv").string();
    const std::string large = (cli.dir / "large.csv").string();
    std::ofstream(small) << inventory_csv("beta", 40);
    std::ofstream(large) << inventory_csv("alpha", 3000);
    ASSERT_EQ(cli.run({"import", drawn, small}).exit_code, 0);

    std::atomic<bool> importing{true};
    std::vector<ProcessResult> imports;
    std::thread importer([&] {
        for (int i = 0; i < 6; ++i)
            imports.push_back(cli.run({"import", imported, large}));
        importing = false;
    });
    int builds = 0;
    while (importing) {
        const ProcessResult r = cli.run({"topology", "build", drawn, "--rebuild"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        ++builds;
    }
    importer.join();
    for (const ProcessResult& r : imports)
        EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_GT(builds, 1);
}

INSTANTIATE_TEST_SUITE_P(
    AgainstAnImport, StaleResults,
    ::testing::Values(
        Producer{"assess",
                 {"assess"},
                 "the assessment",
                 "SELECT assessment_data FROM migration_assessments WHERE project_id = ?"},
        Producer{"summary",
                 {"summary", "generate"},
                 "the summary",
                 "SELECT overview FROM environment_summaries WHERE project_id = ?"},
        Producer{"docs",
                 {"docs", "generate", "--template", "template-executive"},
                 "the documentation",
                 "SELECT s.content FROM document_sections s JOIN documentations d "
                 "ON d.id = s.documentation_id WHERE d.project_id = ?"},
        Producer{"topology",
                 {"topology", "build", "--rebuild"},
                 "the diagram",
                 "SELECT topology_data FROM topology_drafts WHERE project_id = ?"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

} // namespace
