// Quick and deep scans end to end: the program's own host against a fake identity platform
// and Resource Manager on loopback, stored in a real database.
#include "core/error.h"
#include "core/ingest/pipeline.h"
#include "core/project_lock.h"
#include "fixtures/error_of.h"
#include "scan_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <SQLiteCpp/Statement.h>

#include <sys/wait.h>
#include <unistd.h>

namespace vantrel::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using Json = nlohmann::ordered_json;

// Replaces the whole list with subscriptions that hold no resources, so it has to run before
// f.add, which picks a subscription by its index here.
void two_subscriptions(ScanFixture& f) {
    f.estate.subscriptions = {{"sub-1", "Prod", {}, false}, {"sub-2", "Dev", {}, false}};
}

// Follows one quick scan from the progress phases to the stored rows, session and data source,
// with a project that already holds a row.
TEST(QuickScan, ImportsEverySubscriptionPageByPageAndReplacesTheProject) {
    ScanFixture f;
    two_subscriptions(f);
    // Three machines at two per page force a second page for the first subscription.
    f.estate.page_size = 2;
    for (const char* name : {"vm-a", "vm-b", "vm-c"})
        f.add(0, "MyRG", "Microsoft.Compute/virtualMachines", name);
    f.add(1, "rg-dev", "Microsoft.Network/virtualNetworks", "vnet-dev");
    // The stored row then shows "sub-2", while the progress text keeps the empty name, as in
    // "Discovering resources in ...".
    f.estate.subscriptions[1].name = ""; // the subscription is then read from the id
    // Put in before the scan to show that the import replaces the project's rows instead of adding
    // to them.
    ingest::add_manual_resource(f.db.store(), f.project_id,
                                {"old-vm", "virtual-machine", "", "", "", ""});

    std::vector<std::string> phases;
    const auto r = f.scan("quick", 4, {}, [&](const discovery::DiscoveryProgress& p) {
        // Drops only immediate repeats, so several reports within a phase count once but a phase
        // that came back later would still show up.
        if (phases.empty() || phases.back() != p.phase) phases.push_back(p.phase);
    });

    EXPECT_EQ(r.totalDiscovered, 4);
    EXPECT_EQ(r.totalImported, 4);
    EXPECT_EQ(r.totalErrors, 0);
    EXPECT_TRUE(r.inspectedTypes.empty());
    EXPECT_THAT(phases,
                ElementsAre("Starting scan...", "Authenticating...", "Listing subscriptions...",
                            "Discovering resources in Prod...", "Discovering resources in ...",
                            "Importing resources...", "Recording evidence...", "Complete"));
    const auto rows = f.db.store().list_resources(f.project_id);
    // Fatal on purpose: the lines below index into rows.
    ASSERT_EQ(rows.size(), 4u); // the hand-added row went with the reset
    EXPECT_EQ(rows[0].name, "vm-a");
    EXPECT_EQ(rows[0].type, "virtual-machine");
    EXPECT_EQ(rows[0].resource_group, "MyRG");
    EXPECT_EQ(rows[0].subscription, "Prod");
    EXPECT_EQ(rows[0].tags, R"({"env":"prod"})");
    EXPECT_EQ(rows[3].name, "vnet-dev");
    EXPECT_EQ(rows[3].subscription, "sub-2");
    // The type column holds the mapped "virtual-machine", while the raw data keeps Azure's own
    // type in its original case.
    EXPECT_EQ(Json::parse(*rows[0].raw_data)["resource_type"], "Microsoft.Compute/virtualMachines");

    const auto session = f.db.store().get_ingestion_session(r.sessionId);
    ASSERT_TRUE(session);
    EXPECT_EQ(session->status, "completed");
    EXPECT_EQ(session->scan_mode, "quick");
    EXPECT_EQ(session->total_imported, 4);
    EXPECT_EQ(session->connection_profile_id, f.profile_id);
    EXPECT_TRUE(session->duration_ms);
    const auto sources = f.db.store().list_data_sources(f.project_id);
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0].source_type, "azure_api");
    EXPECT_EQ(sources[0].file_name, "Azure: Production Azure");
    EXPECT_EQ(sources[0].status, "parsed");

    // Searches the text of the whole database rather than chosen columns, so a marker stored in an
    // unexpected place fails the test too.
    EXPECT_THAT(f.whole_database_text(), Not(HasSubstr("LEAKCHECK")));
    EXPECT_THAT(f.whole_database_text(), Not(HasSubstr("estate-token")));
}

// A failing subscription costs one error and a warning while the others are still imported. A
// filter that leaves nothing is no error: the session completes with a warning and the data source
// stays "pending".
TEST(QuickScan, OutcomesOfSubscriptionsAndFilters) {
    struct Case {
        const char* label;
        std::optional<std::vector<std::string>> filter;
        bool middle_fails;
        std::int64_t imported, errors;
        const char* status;
        std::vector<std::string> warnings;
        const char* source_status;
    };
    // The filter compares ids with regard to case, which is why "SUB-1" matches none of the
    // subscriptions.
    const Case cases[] = {
        {"one failing subscription of three",
         std::nullopt,
         true,
         2,
         1,
         "completed_with_errors",
         {R"(Failed to list resources in Test: List resources failed (500 Internal Server Error): {"error":{"code":"InternalServerError","message":"boom"}})"},
         "parsed"},
        {"filter keeps one",
         std::vector<std::string>{"sub-3"},
         false,
         1,
         0,
         "completed",
         {},
         "parsed"},
        {"filter matching nothing",
         std::vector<std::string>{"SUB-1"},
         false,
         0,
         0,
         "completed",
         {"No subscriptions found or all filtered out"},
         "pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh fixture for each case, so that the counts and the single data source are not
        // mixed with those of the case before.
        ScanFixture f;
        f.estate.subscriptions = {{"sub-1", "Prod", {}, false},
                                  {"sub-2", "Test", {}, c.middle_fails},
                                  {"sub-3", "Dev", {}, false}};
        // One resource per subscription makes the imported count equal the number of subscriptions
        // that were listed successfully.
        for (std::size_t s = 0; s < 3; ++s)
            f.add(s, "rg", "Microsoft.Storage/storageAccounts", "st" + std::to_string(s));
        // Points the fixture at a new profile carrying the filter; cases without one keep the
        // fixture's default profile.
        if (c.filter)
            f.profile_id =
                f.profiles.create({"Filtered", "t", "c", f.estate.secret, c.filter, {}}).id;
        const auto r = f.scan("quick");
        EXPECT_EQ(r.totalImported, c.imported);
        EXPECT_EQ(r.totalErrors, c.errors);
        EXPECT_EQ(r.warnings, c.warnings);
        const auto session = f.db.store().get_ingestion_session(r.sessionId);
        EXPECT_EQ(session->status, c.status);
        // Warnings are stored as a JSON array, and a scan without any stores an empty array, not a
        // missing value.
        EXPECT_EQ(Json::parse(*session->warnings), Json(c.warnings));
        const auto sources = f.db.store().list_data_sources(f.project_id);
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0].status, c.source_status);
    }
}

// Login, profile and secret are all needed before the project is reset, so a failure at any of
// them has to leave the existing row in place.
TEST(QuickScan, AFailureBeforeTheImportKeepsTheProjectAsItWas) {
    ScanFixture f;
    two_subscriptions(f);
    f.add(0, "rg", "Microsoft.Compute/virtualMachines", "vm-new");
    ingest::add_manual_resource(f.db.store(), f.project_id,
                                {"kept-vm", "virtual-machine", "", "", "", ""});
    f.estate.login_fails = true;

    EXPECT_EQ(error_of([&] { f.scan("deep"); }),
              R"(Authentication failed (401 Unauthorized): {"error":"invalid_client"})");
    const auto rows = f.db.store().list_resources(f.project_id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "kept-vm");
    const auto sessions = f.db.store().list_ingestion_sessions(f.project_id);
    // The session exists although the login failed: it is opened before authentication and then
    // closed as failed, with the message and an end time.
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].status, "failed");
    EXPECT_EQ(sessions[0].error_message,
              R"(Authentication failed (401 Unauthorized): {"error":"invalid_client"})");
    EXPECT_TRUE(sessions[0].completed_at);

    // Calls run_scan directly to pass a profile id that does not exist.
    EXPECT_EQ(error_of([&] {
                  discovery::ScanOptions o;
                  o.project_id = f.project_id;
                  o.profile_id = "missing";
                  discovery::run_scan(f.db.store(), f.native, o, {});
              }),
              "Connection profile not found");
    // The profile itself stays and only its stored secret goes, which leads to a different message
    // than a missing profile.
    f.secrets.remove(settings::profile_secret_key(f.profile_id));
    EXPECT_EQ(error_of([&] { f.scan("quick"); }), "Client secret not found in secure storage");
    // Still the one row from the start, after three failed attempts.
    EXPECT_EQ(f.db.store().list_resources(f.project_id).size(), 1u);
}

// A small estate with one resource per inspector, one type without an inspector and one
// type outside the table.
void small_estate(ScanFixture& f) {
    // Names run from a to f in the order of adding, so tests can use fixed positions: 0 is the
    // network, 1 the vault, 2 the disk and 5 the storage account.
    f.estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    // Subnet "app" has a security group and gives a relationship to /nsg/app; "data" has none and
    // gives the warning.
    f.add(0, "rg", "Microsoft.Network/virtualNetworks", "a-vnet",
          {{"properties",
            {{"subnets",
              {{{"name", "app"}, {"properties", {{"networkSecurityGroup", {{"id", "/nsg/app"}}}}}},
               {{"name", "data"}, {"properties", Json::object()}}}}}}});
    // Soft delete is on but purge protection is not mentioned, which is what the vault's warning
    // reports.
    f.add(0, "rg", "Microsoft.KeyVault/vaults", "b-kv",
          {{"properties", {{"enableSoftDelete", true}, {"sku", {{"name", "standard"}}}}}});
    // The top-level managedBy makes the disk attached, and with no encryption property its
    // evidence reads "none".
    f.add(0, "rg", "Microsoft.Compute/disks", "c-disk",
          {{"managedBy", "/vm/1"}, {"properties", {{"diskSizeGB", 64}}}});
    // This gateway and the certificate after it are the two resources a deep scan counts as
    // skipped.
    f.add(0, "rg", "Microsoft.Network/applicationGateways", "d-agw");
    f.add(0, "rg", "Microsoft.Web/certificates", "e-cert");
    f.add(0, "rg", "Microsoft.Storage/storageAccounts", "f-st",
          {{"kind", "StorageV2"}, {"properties", {{"minimumTlsVersion", "TLS1_0"}}}});
}

// Of six resources four are inspected and two skipped. The test compares the returned result with
// the stored inspections, evidence and session.
TEST(DeepScan, StoresInspectionsEvidenceAndCoverage) {
    ScanFixture f;
    small_estate(f);
    const auto r = f.scan("deep");

    EXPECT_EQ(r.scanMode, "deep");
    EXPECT_EQ(r.totalInspected, 4);
    EXPECT_EQ(r.totalInspectionFailed, 0);
    EXPECT_EQ(r.totalInspectionSkipped, 2);
    EXPECT_EQ(r.inspectedTypes.size(), 4u);
    EXPECT_EQ(r.skippedTypes.size(), 2u);
    EXPECT_THAT(r.warnings, ElementsAre("a-vnet: 1 subnet(s) without NSG: data",
                                        "b-kv: Key Vault does not have purge protection enabled",
                                        "f-st: Storage account minimum TLS version is TLS1_0 "
                                        "(recommended: TLS1_2)"));
    // One request per inspected resource: the skipped types are not asked for at all.
    EXPECT_EQ(f.estate.details_requests(), 4);

    const auto inspections = f.db.store().list_project_inspections(f.project_id);
    ASSERT_EQ(inspections.size(), 4u);
    for (const auto& i : inspections) {
        EXPECT_EQ(i.status, "completed");
        EXPECT_TRUE(i.inspected_at);
        EXPECT_EQ(i.ingestion_session_id, r.sessionId);
    }
    const auto rows = f.db.store().list_resources(f.project_id);
    const auto vnet = f.db.store().latest_inspection(rows[0].id);
    ASSERT_TRUE(vnet);
    EXPECT_EQ(vnet->azure_resource_type, "microsoft.network/virtualnetworks");
    EXPECT_EQ(vnet->api_version, "2023-09-01");
    EXPECT_EQ(Json::parse(*vnet->discovered_relationships)[0]["targetAzureId"], "/nsg/app");
    // The inspection row holds the bare warning; the scan's own list puts the resource name
    // "a-vnet: " in front.
    EXPECT_EQ(*vnet->warnings, R"(["1 subnet(s) without NSG: data"])");

    // Only the disk's evidence is collected, in stored order, and an absent value is written as
    // NULL so that it cannot pass for an empty one.
    std::vector<std::string> evidence;
    for (const auto& e : f.db.store().list_evidence(f.project_id))
        if (e.resource_id == rows[2].id)
            evidence.push_back(*e.category + " " + e.key + "=" + e.value.value_or("NULL"));
    EXPECT_THAT(evidence, ElementsAre("compute diskSizeGB=64", "compute isAttached=true",
                                      "compute encryption=none"));

    const auto session = f.db.store().get_ingestion_session(r.sessionId);
    EXPECT_EQ(session->scan_mode, "deep");
    EXPECT_EQ(session->total_inspected, 4);
    EXPECT_EQ(session->total_inspection_skipped, 2);
    EXPECT_EQ(Json::parse(*session->warnings).size(), 3u);
    EXPECT_THAT(f.whole_database_text(), Not(HasSubstr("LEAKCHECK")));
}

// A refused token is renewed once for the whole inspection. Refusals after that are recorded per
// resource and do not end the scan.
TEST(DeepScan, RenewsARefusedTokenOnceThenRecordsFailures) {
    ScanFixture f;
    small_estate(f);
    // Grant 1 lists, grant 2 starts the inspection and is refused; grant 3 is good, but two
    // resources refuse every token.
    f.estate.refused_grants = {2};
    // Positions 1 and 5 are b-kv and f-st, both of types that are inspected.
    f.estate.always_refused = {f.estate.subscriptions[0].resources[1]["id"],
                               f.estate.subscriptions[0].resources[5]["id"]};
    // A single worker fixes the order of requests: a-vnet meets the refused grant 2 and is
    // repeated with grant 3, c-disk succeeds, and b-kv and f-st fail without asking for a fourth
    // grant.
    const auto r = f.scan("deep", 1);
    EXPECT_EQ(f.estate.grants(), 3);
    EXPECT_EQ(r.totalInspected, 2);
    EXPECT_EQ(r.totalInspectionFailed, 2);
    const std::string refused =
        R"(Get resource details failed (401 Unauthorized): {"error":{"code":"InvalidAuthenticationToken","message":"The access token is invalid."}})";
    EXPECT_THAT(r.warnings, Contains("Failed to inspect b-kv: " + refused));
    EXPECT_THAT(r.warnings, Contains("Failed to inspect f-st: " + refused));
    // Counted so that the checks inside the loop cannot pass merely because no failed row was
    // found.
    std::int64_t failed_rows = 0;
    for (const auto& i : f.db.store().list_project_inspections(f.project_id))
        if (i.status == "failed") {
            ++failed_rows;
            EXPECT_EQ(i.error_message, refused);
            // The inspection time is set on success only; a failed row has its error message
            // instead.
            EXPECT_FALSE(i.inspected_at);
        }
    EXPECT_EQ(failed_rows, 2);
}

TEST(DeepScan, ATokenThatCannotBeRenewedKeepsTheInventory) {
    ScanFixture f;
    small_estate(f);
    // The listing's token works; the deep stage's fresh token request is refused.
    const auto r = f.scan("deep", 2, {}, [&](const discovery::DiscoveryProgress& p) {
        // The progress callback switches the login off after the import and before the deep stage
        // asks for its own token, so only that second request fails.
        if (p.phase == "Preparing deep inspection...") f.estate.login_fails = true;
    });
    EXPECT_EQ(r.totalImported, 6);
    EXPECT_EQ(r.totalInspected, 0);
    EXPECT_THAT(
        r.warnings,
        ElementsAre(
            R"(Could not refresh token for deep inspection: Authentication failed (401 Unauthorized): {"error":"invalid_client"})"));
    EXPECT_EQ(f.db.store().list_resources(f.project_id).size(), 6u);
    // The listing's token is not used as a fallback: without a fresh one, no details are
    // requested.
    EXPECT_EQ(f.estate.details_requests(), 0);
}

// Everything a scan stored and returned, without ids and times.
Json observable(ScanFixture& f, const discovery::ScanResult& r) {
    // Session id and duration differ between any two runs and are removed. Rows are appended in
    // the order the store lists them, so a difference in order shows as well as one in content.
    Json out;
    Json result = discovery::to_json(r);
    result.erase("sessionId");
    result.erase("durationMs");
    out["result"] = result;
    // Row ids differ between databases, so inspections and evidence are labelled with the resource
    // name. The map has to be filled before the two loops below use it.
    std::map<std::string, std::string> names;
    for (const auto& row : f.db.store().list_resources(f.project_id))
        names[row.id] = row.name;
    for (const auto& i : f.db.store().list_project_inspections(f.project_id))
        out["inspections"].push_back({names[i.resource_id], i.status, i.azure_resource_type,
                                      i.api_version, i.inspection_data.value_or(""),
                                      i.normalized_properties.value_or(""),
                                      i.discovered_relationships.value_or(""),
                                      i.warnings.value_or(""), i.error_message.value_or("")});
    for (const auto& e : f.db.store().list_evidence(f.project_id))
        out["evidence"].push_back(
            {names[*e.resource_id], *e.category, e.key, e.value.value_or("")});
    out["session_warnings"] =
        f.db.store().get_ingestion_session(r.sessionId)->warnings.value_or("");
    return out;
}

// A fake peer answering in random order: 60 resources of several kinds, some refused, one
// throttled, a subscription failing.
void busy_estate(ScanFixture& f) {
    // Even numbers go to the first subscription and odd ones to the third, 30 each, while the one
    // between them fails to list.
    f.estate.subscriptions = {
        {"sub-1", "Prod", {}, false}, {"sub-2", "Broken", {}, true}, {"sub-3", "Dev", {}, false}};
    f.estate.page_size = 7;
    f.estate.details_latency = std::chrono::milliseconds(30);
    // Replies overtake one another, so a concurrent scan that stored them as they arrived would
    // end up in a different order.
    f.estate.random_latency = true;
    const char* types[] = {"Microsoft.Compute/virtualMachines", "Microsoft.Compute/disks",
                           "Microsoft.Web/sites", "Microsoft.Sql/servers",
                           "Microsoft.Network/networkSecurityGroups"};
    for (int i = 0; i < 60; ++i) {
        // Names count down from res-100 to res-41, so the order of adding is not the order of
        // names.
        const std::string name = "res-" + std::to_string(100 - i);
        const std::string id = f.add(i % 2 == 0 ? 0 : 2, "rg", types[i % 5], name,
                                     {{"properties", {{"httpsOnly", i % 3 == 0}}}});
        // Hits 0, 13, 26, 39 and 52: the five failed inspections the comparison test expects.
        if (i % 13 == 0) f.estate.always_refused.insert(id);
    }
    // Position 3 of the first subscription is i = 6, res-94, which is not among the refused ones;
    // it is throttled once and can then succeed.
    f.estate.throttle_times[f.estate.subscriptions[0].resources[3]["id"]] = 1;
}

// Builds the same estate twice, scans it with one worker and with eight, and compares everything
// observable.
TEST(DeepScan, ConcurrentScanStoresExactlyWhatASequentialScanStores) {
    ScanFixture sequential, concurrent;
    busy_estate(sequential);
    busy_estate(concurrent);
    const auto a = sequential.scan("deep", 1);
    const auto b = concurrent.scan("deep", 8);
    // Compared as indented text, so a mismatch is shown line by line.
    EXPECT_EQ(observable(sequential, a).dump(2), observable(concurrent, b).dump(2));
    EXPECT_EQ(a.totalInspectionFailed, 5);
    // The one error is the subscription that failed to list; failed inspections have their own
    // count.
    EXPECT_EQ(a.totalErrors, 1);
    EXPECT_EQ(sequential.estate.max_in_flight(), 1);
    EXPECT_LE(concurrent.estate.max_in_flight(), 8);
    // Without real overlap the comparison above would prove nothing about concurrency.
    EXPECT_GT(concurrent.estate.max_in_flight(), 1);
}

// One worker's 429 has to hold back the other three as well, and the throttled resource still has
// to be inspected in the end, making 40.
TEST(DeepScan, AThrottledReplyPausesEveryWorker) {
    ScanFixture f;
    f.estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    for (int i = 0; i < 40; ++i)
        f.add(0, "rg", "Microsoft.Compute/disks", "disk-" + std::to_string(10 + i));
    const std::string throttled = f.estate.subscriptions[0].resources[2]["id"];
    f.estate.throttle_times[throttled] = 1;
    f.estate.details_latency = std::chrono::milliseconds(5);
    // Several workers' requests arrive at the same time, so the list of arrivals is filled under a
    // lock.
    std::mutex m;
    std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> arrivals;
    f.estate.on_details = [&](const std::string& id) {
        std::lock_guard lock(m);
        arrivals.emplace_back(std::chrono::steady_clock::now(), id);
    };
    const auto r = f.scan("deep", 4);
    EXPECT_EQ(r.totalInspected, 40);
    std::optional<std::chrono::steady_clock::time_point> throttled_at;
    // Counts arrivals between 150 and 900 ms after the throttled request: one at 400 ms is a
    // violation, while the repeat after a full second is not.
    int quiet_violations = 0;
    for (const auto& [at, id] : arrivals) {
        // Only the first arrival sets the start; the later repeat has the same id and must not
        // move the window.
        if (!throttled_at && id == throttled) throttled_at = at;
        // Requests already on their way may land just after the 429; none may start during
        // the rest of the second it asked for.
        if (throttled_at && at > *throttled_at + std::chrono::milliseconds(150) &&
            at < *throttled_at + std::chrono::milliseconds(900))
            ++quiet_violations;
    }
    // Had the throttled request not been seen, the count would be zero for the wrong reason.
    ASSERT_TRUE(throttled_at);
    EXPECT_EQ(quiet_violations, 0);
}

// A stop before the import acts like a failure: the call throws, the session is marked failed and
// the old row stays.
TEST(ScanStop, WhileListingImportsNothingAndFailsTheSession) {
    ScanFixture f;
    two_subscriptions(f);
    f.add(0, "rg", "Microsoft.Compute/disks", "d1");
    ingest::add_manual_resource(f.db.store(), f.project_id,
                                {"kept-vm", "virtual-machine", "", "", "", ""});
    std::stop_source stop;
    TaskControl control{stop.get_token(), {}};
    EXPECT_EQ(error_of([&] {
                  f.scan("deep", 2, control, [&](const discovery::DiscoveryProgress& p) {
                      // Requested from the progress callback, which puts the stop at a known phase
                      // instead of leaving it to timing.
                      if (p.phase == "Listing subscriptions...") stop.request_stop();
                  });
              }),
              "Discovery stopped.");
    const auto rows = f.db.store().list_resources(f.project_id);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "kept-vm");
    const auto sessions = f.db.store().list_ingestion_sessions(f.project_id);
    ASSERT_EQ(sessions.size(), 1u);
    EXPECT_EQ(sessions[0].status, "failed");
    EXPECT_EQ(sessions[0].error_message, "Discovery stopped.");
}

// Once the import is done, a stop ends the inspection early but the scan still returns a result,
// with a warning that says how far it got.
TEST(ScanStop, DuringInspectionKeepsWhatWasStored) {
    ScanFixture f;
    f.estate.subscriptions = {{"sub-1", "Prod", {}, false}};
    for (int i = 0; i < 30; ++i)
        f.add(0, "rg", "Microsoft.Compute/disks", "disk-" + std::to_string(10 + i));
    f.estate.details_latency = std::chrono::milliseconds(20);
    std::stop_source stop;
    TaskControl control{stop.get_token(), {}};
    const auto r = f.scan("deep", 4, control, [&](const discovery::DiscoveryProgress& p) {
        // Stops when the third inspection is counted. The other workers may have requests in hand
        // by then, yet exactly three rows are stored.
        if (p.inspected == 3) stop.request_stop();
    });
    EXPECT_EQ(r.totalImported, 30);
    EXPECT_EQ(r.totalInspected, 3);
    EXPECT_THAT(r.warnings, Contains("Deep inspection stopped after 3 of 30 resources"));
    EXPECT_EQ(f.db.store().list_project_inspections(f.project_id).size(), 3u);
    EXPECT_EQ(f.db.store().list_resources(f.project_id).size(), 30u);
    // Unlike a stop during listing, this one leaves the session "completed".
    EXPECT_EQ(f.db.store().get_ingestion_session(r.sessionId)->status, "completed");
}

TEST(ScanLock, ARunningImportRefusesTheScan) {
    ScanFixture f;
    two_subscriptions(f);
    // Held until the end of the test, so the scan finds the project taken by its own process.
    ProjectLock held(f.project_id, f.db.path().string());
    EXPECT_EQ(error_of([&] { f.scan("quick"); }), kProjectBusy);
    // No token was requested, so the refusal comes before any contact with the identity platform.
    EXPECT_EQ(f.estate.grants(), 0);
}

// The desktop program scans while the command line imports, or the other way round: the
// project's lock is taken on the database file, so the second process is refused.
TEST(ScanLock, AnImportInAnotherProcessRefusesTheScan) {
    ScanFixture f;
    two_subscriptions(f);
    // Two pipes in opposite directions: the child reports on ready that it has the lock, and the
    // parent tells it on release to let go.
    int ready[2], release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    // Forked after the fixture is set up, so both processes know the same project id and database
    // path.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child must leave through _exit: returning would run the rest of the tests and the
    // fixture's cleanup a second time.
    if (child == 0) {
        char c = 0;
        try {
            // Taken after the fork so that it belongs to the child alone, and before the ready
            // byte is written, so the parent cannot try too early.
            ProjectLock held(f.project_id, f.db.path().string());
            (void)!::write(ready[1], "1", 1);
            (void)!::read(release[0], &c, 1); // until the parent has tried
        } catch (...) {
            (void)!::write(ready[1], "0", 1);
        }
        ::_exit(0);
    }
    char taken = 0;
    // Blocks until the child has reported; '0' would mean that it could not take the lock.
    ASSERT_EQ(::read(ready[0], &taken, 1), 1);
    ASSERT_EQ(taken, '1');
    EXPECT_EQ(error_of([&] { f.scan("quick"); }), kProjectBusy);
    EXPECT_EQ(f.estate.grants(), 0);
    (void)!::write(release[1], "x", 1);
    // Waiting for the child to end ensures its lock is gone before the last scan; the exit status
    // itself is not examined.
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], release[0], release[1]})
        ::close(fd);
    // Once the other process let go, the scan runs.
    EXPECT_EQ(error_of([&] { f.scan("quick"); }), "(no error)");
}

} // namespace
} // namespace vantrel::testing
