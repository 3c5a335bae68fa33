// `docs generate` killed with SIGKILL at random moments: `docs show --json` marks as stale
// exactly the sections the last run that stored anything did not get to write, and the
// next full run clears the marks.
#include "fakes/fake_ai_peer.h"
#include "fixtures/cli.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <random>

using namespace vantrel::testing;
using nlohmann::json;

namespace {

const std::string kProject = "seed-contoso-001";

std::string run_mark(int run) {
    return "[run " + std::to_string(run) + "]";
}

TEST(DocsInterrupted, SectionsOfTheOlderRunAreExactlyTheStaleOnes) {
    FakeAiPeer peer;
    std::atomic<int> run{0};
    peer.set_responder([&run](const ReceivedCall&) -> ScriptedReply {
        return {200, FakeAiPeer::openai_reply("Written by " + run_mark(run), "stop", 10, 5)};
    });
    peer.set_delay(std::chrono::milliseconds(15));
    Cli cli;
    ASSERT_EQ(cli.run({"demo", "load"}).exit_code, 0);
    ASSERT_TRUE(cli.set_settings(compatible_ai(peer.base())));
    ASSERT_TRUE(cli.set_settings({{"ai_concurrency", "1"}}));

    const auto show = [&] {
        const ProcessResult r = cli.run({"docs", "show", kProject, "--json"});
        EXPECT_EQ(r.exit_code, 0) << r.err;
        return json::parse(r.out);
    };
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(cli.run({"docs", "generate", kProject}).exit_code, 0);
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - started);
    for (const json& s : show())
        EXPECT_FALSE(s["stale"].get<bool>()) << s["title"];

    std::mt19937 random(3333);
    std::uniform_int_distribution<long> pick(0, full.count());
    int latest_storing = 0; // the last run that stored a section
    int partial = 0;
    for (int trial = 1; trial <= 14; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        run = trial;
        cli.run_and_kill({"docs", "generate", kProject}, std::chrono::microseconds(pick(random)));
        const json sections = show();
        ASSERT_EQ(sections.size(), 11u);
        std::size_t written = 0;
        for (const json& s : sections)
            written += s["content"].get<std::string>().find(run_mark(trial)) != std::string::npos;
        if (written > 0) latest_storing = trial;
        if (written > 0 && written < sections.size()) ++partial;
        int stale = 0;
        for (const json& s : sections) {
            const bool of_latest =
                s["content"].get<std::string>().find(run_mark(latest_storing)) != std::string::npos;
            EXPECT_EQ(s["stale"].get<bool>(), !of_latest) << s["title"] << ": " << s["content"];
            stale += !of_latest;
        }
        // The text form says so on its error stream, leaving the Markdown as it was.
        const std::string said = cli.run({"docs", "show", kProject}).err;
        if (stale > 0)
            EXPECT_EQ(said.find(std::to_string(stale) + " of 11 sections are from an earlier run"),
                      0u)
                << said;
        else
            EXPECT_EQ(said, "");
        SQLite::Database db(cli.db, SQLite::OPEN_READWRITE);
        ASSERT_EQ(db.execAndGet("PRAGMA integrity_check").getString(), "ok");
    }
    EXPECT_GT(partial, 0) << "no kill fell inside a run";

    // A run to the end clears every mark.
    run = 99;
    ASSERT_EQ(cli.run({"docs", "generate", kProject}).exit_code, 0);
    for (const json& s : show())
        EXPECT_FALSE(s["stale"].get<bool>()) << s["title"];
    EXPECT_EQ(cli.run({"docs", "show", kProject}).err, "");
}

} // namespace
