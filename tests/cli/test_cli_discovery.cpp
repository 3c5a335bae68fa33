// vantrel-cli's profiles and discover commands, run as a user would run them, against a fake
// estate on loopback. Runs inside a private Secret Service (the client secret goes to the
// keychain), so it is started through run_with_secret_service.sh.
#include "fakes/fake_azure_estate.h"
#include "fixtures/cli.h"

#include <SQLiteCpp/Database.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;
using vantrel::testing::Cli;
using vantrel::testing::FakeAzureEstate;
using vantrel::testing::ProcessResult;

namespace {

// A disk in the first subscription's group "rg", listed with `tags` when given; its full
// document holds its size.
void add_disk(FakeAzureEstate& estate, const std::string& name, int size_gb,
              const std::optional<Json>& tags = std::nullopt) {
    // The same id goes into the listing and is the key of the full document below, so the two must
    // stay identical for a disk to be listed and then inspected.
    const std::string id =
        "/subscriptions/sub-1/resourceGroups/rg/providers/Microsoft.Compute/disks/" + name;
    Json listed = {{"id", id},
                   {"name", name},
                   {"type", "Microsoft.Compute/disks"},
                   {"location", "westeurope"}};
    // Without tags the member is left out altogether, not written as null.
    if (tags) listed["tags"] = *tags;
    // Needs a first subscription, so callers fill estate.subscriptions before they add disks.
    estate.subscriptions[0].resources.push_back(std::move(listed));
    estate.documents[id] = {{"id", id}, {"properties", {{"diskSizeGB", size_gb}}}};
}

// What points discovery at the fake estate's identity platform and Resource Manager.
vantrel::testing::Settings estate_settings(const FakeAzureEstate& estate) {
    return {{"azure_cloud", "custom"},
            {"azure_login_base", estate.login_base()},
            {"azure_arm_base", estate.arm_base()}};
}

// A connection profile for the fake estate's service principal and an empty project, made
// as a user makes them; {profile id, project id}, or empty ids when either fails.
std::pair<std::string, std::string> profile_and_project(Cli& cli, const FakeAzureEstate& estate,
                                                        const std::string& profile_name) {
    // The client secret goes in on standard input, ended by a newline, and is not among the
    // arguments.
    const ProcessResult created = cli.run({"profiles", "create", "--name", profile_name, "--tenant",
                                           "tenant-1", "--client", "client-1"},
                                          estate.secret + "\n");
    EXPECT_EQ(created.exit_code, 0) << created.err;
    // A function that returns a value cannot use ASSERT, so the failure is recorded above and the
    // empty ids tell the caller to stop.
    if (created.exit_code != 0) return {};
    // Drops the newline after the printed id, which would otherwise become part of the argument in
    // later commands.
    const std::string profile = created.out.substr(0, created.out.size() - 1);
    const ProcessResult project = cli.run({"projects", "create", "--name", "Estate", "--json"});
    EXPECT_EQ(project.exit_code, 0) << project.err;
    if (project.exit_code != 0) return {};
    return {profile, Json::parse(project.out)["id"]};
}

TEST(CliDiscovery, CreatesTestsAndDeletesProfilesAndRunsScans) {
    FakeAzureEstate estate;
    estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    for (const char* name : {"disk-a", "disk-b"})
        add_disk(estate, name, 32);
    Cli cli;
    ASSERT_TRUE(cli.set_settings(estate_settings(estate)));
    // The limit that the max_in_flight check after the deep scan relies on.
    ASSERT_TRUE(cli.set_settings({{"discovery_concurrency", "2"}}));
    // A value out of range is refused, and the 2 set above has to survive the attempt for the
    // later check to hold.
    EXPECT_EQ(cli.run({"settings", "set", "discovery_concurrency", "17"}).exit_code, 1);

    // The client id is left out here, and the command refuses before any profile is made: the list
    // further down has the new profile first.
    EXPECT_EQ(
        cli.run({"profiles", "create", "--name", "P", "--tenant", "t"}, estate.secret + "\n").err,
        "All fields are required\n");
    const ProcessResult created = cli.run({"profiles", "create", "--name", "Production Azure",
                                           "--tenant", "tenant-1", "--client", "client-1"},
                                          estate.secret + "\n");
    ASSERT_EQ(created.exit_code, 0) << created.err;
    const std::string profile = created.out.substr(0, created.out.size() - 1);
    // 36 characters is the length of a UUID written with its hyphens. The count also shows that
    // exactly the newline was cut off.
    EXPECT_EQ(profile.size(), 36u);

    const ProcessResult listed = cli.run({"profiles", "list", "--json"});
    ASSERT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(Json::parse(listed.out)[0]["id"], profile);

    const ProcessResult tested = cli.run({"profiles", "test", profile});
    EXPECT_EQ(tested.exit_code, 0) << tested.err;
    EXPECT_EQ(tested.out, "Connected successfully. Found 1 subscription(s).\n");

    const ProcessResult project = cli.run({"projects", "create", "--name", "Estate", "--json"});
    const std::string project_id = Json::parse(project.out)["id"];
    const ProcessResult deep =
        cli.run({"discover", project_id, "--profile", profile, "--mode", "deep", "--json"});
    ASSERT_EQ(deep.exit_code, 0) << deep.err;
    // Standard output must hold the JSON document alone for this parse to work. The progress lines
    // are looked for on standard error further down.
    const Json result = Json::parse(deep.out);
    EXPECT_EQ(result["scanMode"], "deep");
    EXPECT_EQ(result["totalImported"], 2);
    EXPECT_EQ(result["totalInspected"], 2);
    EXPECT_EQ(result["inspectedTypes"]["disk"], 2) << result.dump();
    std::vector<std::string> keys;
    // Json is the ordered type, so the keys come out as the command wrote them and ElementsAre
    // checks both the set and the order.
    for (auto it = result.begin(); it != result.end(); ++it)
        keys.push_back(it.key());
    EXPECT_THAT(keys, ::testing::ElementsAre("sessionId", "totalDiscovered", "totalImported",
                                             "totalSkipped", "totalErrors", "warnings", "scanMode",
                                             "totalInspected", "totalInspectionFailed",
                                             "totalInspectionSkipped", "durationMs",
                                             "inspectedTypes", "skippedTypes"));
    EXPECT_THAT(deep.err, HasSubstr("Authenticating...\nListing subscriptions...\n"));
    EXPECT_THAT(deep.err, HasSubstr("Inspecting 2 resources...\n"));
    // An upper bound and not an exact number: whether two requests really overlap depends on
    // timing.
    EXPECT_LE(estate.max_in_flight(), 2);

    // Without --mode and --json the command prints a single line. Both disks are already stored by
    // the deep scan, and the count is still 2.
    const ProcessResult quick = cli.run({"discover", project_id, "--profile", profile});
    EXPECT_EQ(quick.exit_code, 0) << quick.err;
    EXPECT_EQ(quick.out, "Discovered 2 resources\n");

    const ProcessResult missing = cli.run({"discover", project_id, "--profile", "nope"});
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_THAT(missing.err, HasSubstr("Connection profile not found\n"));

    // The profile still exists, so this run gets past the lookup that stopped the previous one and
    // fails at the login instead. The message carries both the HTTP status and the body of the
    // reply.
    estate.login_fails = true;
    const ProcessResult refused = cli.run({"discover", project_id, "--profile", profile, "--json"});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_THAT(
        refused.err,
        HasSubstr("Authentication failed (401 Unauthorized): {\"error\":\"invalid_client\"}\n"));

    // Checked before the profile is deleted, so the search covers a database that still holds the
    // profile and the results of the scans.
    EXPECT_THAT(cli.database_bytes(), Not(HasSubstr("LEAKCHECK")));

    EXPECT_EQ(cli.run({"profiles", "delete", profile}).exit_code, 0);
    EXPECT_EQ(Json::parse(cli.run({"profiles", "list", "--json"}).out).size(), 0u);
    // A deleted profile gives the same message as an id that never existed.
    EXPECT_EQ(cli.run({"profiles", "test", profile}).err, "Connection profile not found\n");
}

// The desktop program keeps a connection open, sometimes inside an unfinished read, while
// the command line scans the same database; a connection it opens afterwards must read
// the scan's result whole.
TEST(CliDiscovery, AReaderHeldOpenAcrossADeepScanReadsItWhole) {
    FakeAzureEstate estate;
    estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    // 400 disks with 400 bytes of padding each come to about 160 kB of tags alone, so a scan
    // writes across many database pages and not just a few.
    for (int i = 0; i < 400; ++i)
        add_disk(estate, "disk-" + std::to_string(i), i, Json{{"pad", std::string(400, 'x')}});
    Cli cli;
    ASSERT_TRUE(cli.set_settings(estate_settings(estate)));
    const auto [profile, project_id] = profile_and_project(cli, estate, "P");
    ASSERT_FALSE(profile.empty());

    // Whole-inventory reads map the file into memory for their length.
    SQLite::Database held(cli.db, SQLite::OPEN_READWRITE, 5000);
    // 256 MiB, far more than this database needs, so the whole file can be mapped.
    held.exec("PRAGMA mmap_size = 268435456");
    SQLite::Statement unfinished(held, "SELECT key FROM settings");
    // One step without a reset leaves the statement, and with it a read transaction, open for the
    // rest of the test. The settings written above make sure there is a row to stop at.
    ASSERT_TRUE(unfinished.executeStep());
    // A screen's whole-inventory read: a read-only connection inside its own transaction.
    SQLite::Database snapshot(cli.db, SQLite::OPEN_READONLY);
    // A plain BEGIN is deferred: SQLite takes the snapshot only at the first read. The step below
    // is what pins it, and it must come before the scans.
    snapshot.exec("BEGIN");
    SQLite::Statement reading(snapshot, "SELECT id FROM projects");
    ASSERT_TRUE(reading.executeStep());
    // The second round scans over the first one's rows while both readers still hold their old
    // view. The counts must stay 400, not grow to 800.
    for (int round = 0; round < 2; ++round) {
        const ProcessResult deep =
            cli.run({"discover", project_id, "--profile", profile, "--mode", "deep"});
        ASSERT_EQ(deep.exit_code, 0) << deep.err;
        // Opened only after the scan's process has ended, and closed again at the end of the
        // round, so each round checks with a connection that has no earlier state.
        SQLite::Database fresh(cli.db, SQLite::OPEN_READWRITE, 5000);
        fresh.exec("PRAGMA mmap_size = 268435456");
        // quick_check gives the single row "ok" when it finds nothing wrong, and otherwise rows
        // that describe the problems, so the first value is enough.
        EXPECT_EQ(fresh.execAndGet("PRAGMA quick_check").getString(), "ok");
        EXPECT_EQ(fresh.execAndGet("SELECT count(*) FROM resources").getInt(), 400);
        EXPECT_EQ(fresh.execAndGet("SELECT count(*) FROM resource_inspections").getInt(), 400);
        // The same count through a read-only connection that has not asked for memory mapping, the
        // other way of reading the file.
        SQLite::Database fresh_reader(cli.db, SQLite::OPEN_READONLY);
        EXPECT_EQ(fresh_reader.execAndGet("SELECT count(*) FROM resource_inspections").getInt(),
                  400);
    }
}

// A deep scan killed with SIGKILL midway: its session is not left "completed" with nothing
// inspected beside the inspections it stored; the next start writes it down as interrupted.
TEST(CliDiscovery, ADeepScanKilledMidwayIsInterrupted) {
    FakeAzureEstate estate;
    estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    for (int i = 0; i < 60; ++i)
        add_disk(estate, "disk-" + std::to_string(i), 32);
    // Together with a concurrency of 1 this spreads the inspections out: 60 × 25 ms is at least
    // 1.5 seconds, against a poll every 5 ms, which leaves room to kill the scan midway.
    estate.details_latency = std::chrono::milliseconds(25);
    Cli cli;
    ASSERT_TRUE(cli.set_settings(estate_settings(estate)));
    ASSERT_TRUE(cli.set_settings({{"discovery_concurrency", "1"}}));
    const auto [profile, project] = profile_and_project(cli, estate, "Prod");
    ASSERT_FALSE(profile.empty());

    // Opens a new connection for each query, so every call sees what is committed by then and
    // holds no read open between calls. The timeout lets it wait up to five seconds while the scan
    // has the database locked.
    const auto scalar = [&](const std::string& sql) {
        SQLite::Database db(cli.db, SQLite::OPEN_READONLY);
        db.setBusyTimeout(5000);
        return db.execAndGet(sql).getString();
    };
    const auto inspected = [&] {
        return std::stoi(scalar("SELECT COUNT(*) FROM resource_inspections"));
    };
    // The callback blocks until the scan should die: once five inspections are stored, or after 60
    // seconds, so that a scan that makes no progress cannot hang the test.
    cli.run_and_kill({"discover", project, "--profile", profile, "--mode", "deep"}, [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (inspected() < 5 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    // Counted again after the kill, since the scan may have stored more between the last poll and
    // its end. Fewer than 5 means the wait timed out, and 60 means there was nothing left to
    // interrupt.
    const int stored = inspected();
    ASSERT_GE(stored, 5);
    ASSERT_LT(stored, 60) << "the scan ended before the kill";

    ASSERT_EQ(cli.run({"projects", "list"}).exit_code, 0); // a next start
    // Only one scan was started on this database, so the first row is the killed session.
    EXPECT_EQ(scalar("SELECT status FROM ingestion_sessions"), "interrupted");
    EXPECT_EQ(scalar("SELECT is_open FROM ingestion_sessions"), "0");
    EXPECT_EQ(scalar("SELECT integrity_check FROM pragma_integrity_check"), "ok");
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
