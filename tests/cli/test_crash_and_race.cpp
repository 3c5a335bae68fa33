// vantrel-cli processes killed at random moments of an import or a mapping, and imports and
// mappings racing on one project from two processes: the database stays intact and the
// project holds exactly its state before or exactly a state a finished run leaves, never a
// mix, and no run reports a success whose results were thrown away.
#include "core/project_lock.h"
#include "core/store/busy.h"
#include "fixtures/cli.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace vantrel::testing;
using nlohmann::json;

namespace {

struct State {
    std::vector<std::string> names; // sorted
    std::int64_t relationships = 0, findings = 0;
    bool operator==(const State&) const = default;
};

std::ostream& operator<<(std::ostream& os, const State& s) {
    return os << s.names.size() << " resources (" << (s.names.empty() ? "" : s.names.front())
              << "...), " << s.relationships << " relationships, " << s.findings << " findings";
}

// Enough resources that a mapping and an import each take a while to write. Every four
// (a VM, its NIC, disk and network) share two name segments no other resource has, so the
// mapping links them however common the prefix and the kinds are.
std::string inventory_csv(const std::string& prefix, int rows) {
    std::string csv = "name,type,resource group,location\n";
    const char* types[] = {"Microsoft.Compute/virtualMachines",
                           "Microsoft.Network/networkInterfaces", "Microsoft.Compute/disks",
                           "Microsoft.Network/virtualNetworks"};
    const char* kinds[] = {"vm", "nic", "disk", "vnet"};
    for (int i = 0; i < rows; ++i) {
        const std::string group = std::to_string(i / 4);
        csv += prefix + "-g" + group + "-h" + group + "-" + kinds[i % 4] + "," + types[i % 4] +
               ",rg-" + prefix + "-" + std::to_string(i % 25) + ",westeurope\n";
    }
    return csv;
}

struct Harness : Cli {
    std::string project, file_a, file_b;
    State after_import_a, after_import_b, mapped_a, mapped_b;

    Harness() {
        project = json::parse(run({"--json", "projects", "create", "--name", "Race"}).out)["id"];
        file_a = write_file("a.csv", inventory_csv("alpha", 1600));
        file_b = write_file("b.csv", inventory_csv("beta", 1200));
        // The states finished runs leave, learnt by running them to the end once.
        EXPECT_EQ(run({"import", project, file_b}).exit_code, 0);
        after_import_b = state();
        EXPECT_EQ(run({"analyze", project}).exit_code, 0);
        mapped_b = state();
        EXPECT_EQ(run({"import", project, file_a}).exit_code, 0);
        after_import_a = state();
        EXPECT_EQ(run({"analyze", project}).exit_code, 0);
        mapped_a = state();
        EXPECT_GT(mapped_a.relationships, 0);
        EXPECT_GT(mapped_a.findings, 0);
        // The race test tells the two mappings apart by what they report.
        EXPECT_NE(mapped_a.relationships, mapped_b.relationships);
    }

    std::string write_file(const std::string& name, const std::string& text) {
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    }

    State state() {
        SQLite::Database conn(db, SQLite::OPEN_READONLY);
        conn.exec("PRAGMA busy_timeout = 5000");
        State s;
        SQLite::Statement names(conn,
                                "SELECT name FROM resources WHERE project_id = ? ORDER BY name");
        names.bind(1, project);
        while (names.executeStep())
            s.names.push_back(names.getColumn(0).getString());
        for (auto [table, out] : {std::pair{"resource_relationships", &s.relationships},
                                  std::pair{"findings", &s.findings}}) {
            SQLite::Statement count(conn, std::string("SELECT count(*) FROM ") + table +
                                              " WHERE project_id = ?");
            count.bind(1, project);
            count.executeStep();
            *out = count.getColumn(0).getInt64();
        }
        return s;
    }

    std::string integrity() {
        SQLite::Database conn(db, SQLite::OPEN_READWRITE);
        return conn.execAndGet("PRAGMA integrity_check").getString();
    }
};

// How long a full run of the command takes here, to spread the kills over all of it.
std::chrono::microseconds duration_of(Harness& h, const std::vector<std::string>& args) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(h.run(args).exit_code, 0);
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() -
                                                                 start);
}

TEST(CrashHarness, KilledImportsAndMappingsLeaveTheOldOrTheNewState) {
    Harness h;
    std::mt19937 random(20261216);
    const auto import_time = duration_of(h, {"import", h.project, h.file_b});
    const auto map_time = duration_of(h, {"analyze", h.project});
    ASSERT_EQ(h.state(), h.mapped_b);
    constexpr int kTrials = 30;
    for (int trial = 0; trial < kTrials; ++trial) {
        // Imports alternate between the two files, so every kill has a change to cut into.
        const State before = h.state();
        const bool to_a = before.names == h.mapped_b.names;
        const std::string& file = to_a ? h.file_a : h.file_b;
        const State finished = to_a ? h.after_import_a : h.after_import_b;
        std::uniform_int_distribution<long> pick(0, import_time.count() * 5 / 4);
        h.run_and_kill({"import", h.project, file}, std::chrono::microseconds(pick(random)));
        ASSERT_EQ(h.integrity(), "ok") << "import trial " << trial;
        const State after = h.state();
        EXPECT_TRUE(after == before || after == finished)
            << "import trial " << trial << ": " << after;
        // Bring the project back to a mapped inventory for the next trial.
        if (after != before) {
            ASSERT_EQ(h.run({"analyze", h.project}).exit_code, 0);
        }
    }
    for (int trial = 0; trial < kTrials; ++trial) {
        // Mappings over an inventory whose previous mapping was removed by a fresh import.
        const bool of_a = trial % 2 == 0;
        ASSERT_EQ(h.run({"import", h.project, of_a ? h.file_a : h.file_b}).exit_code, 0);
        const State before = h.state();
        const State finished = of_a ? h.mapped_a : h.mapped_b;
        std::uniform_int_distribution<long> pick(0, map_time.count() * 5 / 4);
        h.run_and_kill({"analyze", h.project}, std::chrono::microseconds(pick(random)));
        ASSERT_EQ(h.integrity(), "ok") << "mapping trial " << trial;
        const State after = h.state();
        EXPECT_TRUE(after == before || after == finished)
            << "mapping trial " << trial << ": " << after;
    }
}

TEST(RaceHarness, ImportAndMappingTogetherNeverMixTheirResults) {
    Harness h;
    for (int trial = 0; trial < 20; ++trial) {
        // Start from inventory A, mapped; then import B and map at the same moment.
        ASSERT_EQ(h.run({"import", h.project, h.file_a}).exit_code, 0);
        ASSERT_EQ(h.run({"analyze", h.project}).exit_code, 0);
        ProcessResult imported, mapped;
        std::thread importer([&] { imported = h.run({"import", h.project, h.file_b}); });
        std::thread mapper([&] { mapped = h.run({"--json", "analyze", h.project}); });
        importer.join();
        mapper.join();
        const State after = h.state();
        SCOPED_TRACE("trial " + std::to_string(trial) + ": " + imported.err + mapped.err);
        ASSERT_EQ(h.integrity(), "ok");
        for (const ProcessResult* r : {&imported, &mapped}) {
            if (r->exit_code != 0) {
                EXPECT_TRUE(r->err.find(vantrel::kProjectBusy) != std::string::npos ||
                            r->err.find(vantrel::store::kDatabaseBusy) != std::string::npos)
                    << r->err;
            }
        }
        // Every state a sequence of finished runs can leave, and nothing else.
        EXPECT_TRUE(after == h.mapped_a || after == h.after_import_b || after == h.mapped_b)
            << after;
        if (imported.exit_code == 0) {
            EXPECT_EQ(after.names, h.after_import_b.names);
        }
        if (mapped.exit_code == 0) {
            const auto total = json::parse(mapped.out)["statistics"]["totalRelationships"];
            const bool reported_a = total == h.mapped_a.relationships;
            const bool reported_b = total == h.mapped_b.relationships;
            EXPECT_TRUE(reported_a || reported_b) << total;
            // A mapping of B must be what is stored; one of A must have been replaced by
            // the import that followed it, or still be stored.
            if (reported_b) {
                EXPECT_EQ(after, h.mapped_b);
            }
            if (reported_a) {
                EXPECT_TRUE(after == h.mapped_a || after == h.after_import_b);
            }
        }
    }
}

} // namespace
