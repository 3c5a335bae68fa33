// The project tool set on a small fixture: counts by effective type in first-appearance
// order, the listing filters and row limits, resource details with their relationships,
// inspection and size limits, another project's ids, and findings made or reused.
#include "core/ai/agent/project_tools.h"
#include "core/ai/agent/shorten.h"
#include "fixtures/test_db.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::ai::agent;
using ::testing::ElementsAre;
using ::testing::EndsWith;

namespace {

// Two projects share one database, so a query that forgets the project filter shows up as an extra
// row. Tests run the tools through call or raw and change the stored data through add, link and
// inspect.
class ProjectTools : public ::testing::Test {
protected:
    // Resources are added in the order web-b, vm-01, app-a, a-vault, which is not name order. The
    // group names rg-App and rg-app differ only in case, and the machine is given its full Azure
    // type, which the tools report as virtual-machine.
    ProjectTools() {
        project = db.store().create_project({"Estate", {}, "azure", "inherited", {}}).id;
        other = db.store().create_project({"Other", {}, "azure", "inherited", {}}).id;
        web = add(project, "web-b", "app-service", "rg-App", "P1v3");
        vm = add(project, "vm-01", "Microsoft.Compute/virtualMachines", "rg-Compute");
        add(project, "app-a", "app-service", std::nullopt);
        vault = add(project, "a-vault", "key-vault", "rg-app");
        foreign = add(other, "elsewhere", "storage-account", "rg-app");
    }

    std::string add(const std::string& project_id, const std::string& name, const std::string& type,
                    const std::optional<std::string>& group,
                    const std::optional<std::string>& sku = std::nullopt) {
        store::NewResource r;
        r.project_id = project_id;
        r.name = name;
        r.type = type;
        r.resource_group = group;
        r.location = "westeurope";
        r.sku = sku;
        return db.store().add_resource(r).id;
    }

    // Files the link under the project being tested even when one end belongs to the other
    // project, which the details test relies on.
    void link(const std::string& from, const std::string& to, double confidence = 0.9) {
        db.store().add_relationship(
            {project, from, to, "connects_to", "forward", "inferred", confidence, std::nullopt});
    }

    // The properties are stored as the text given, without a check, so a test can store something
    // that is not JSON. Repeated calls for one resource build a history in which the last call is
    // the newest.
    void inspect(const std::string& id, const std::string& status,
                 const std::optional<std::string>& properties) {
        store::NewInspection i;
        i.project_id = project;
        i.resource_id = id;
        i.azure_resource_type = "microsoft.compute/virtualmachines";
        i.api_version = "2024-03-01";
        i.status = status;
        i.normalized_properties = properties;
        db.store().add_inspection(i);
    }

    // Parses the tool's output, so it fits only results that are complete JSON. Use raw for cut
    // results or where key order matters.
    Json call(const std::string& tool, const Json& args = Json::object()) {
        return Json::parse(raw(tool, args));
    }
    // Builds the tool set afresh for each call. An unknown name is recorded as a failure and gives
    // "null", which call can still parse.
    std::string raw(const std::string& tool, const Json& args = Json::object()) {
        for (const Tool& t : project_tool_set(db.store(), project))
            if (t.name == tool) return t.execute(args);
        ADD_FAILURE() << "no tool " << tool;
        return "null";
    }
    static std::vector<std::string> names(const Json& listing) {
        std::vector<std::string> out;
        for (const auto& r : listing["resources"])
            out.push_back(r["name"]);
        return out;
    }

    vantrel::testing::TestDb db;
    std::string project, other, web, vm, vault, foreign;
};

TEST_F(ProjectTools, TheSetNamesItsFourToolsInOrder) {
    std::vector<std::string> order;
    for (const Tool& t : project_tool_set(db.store(), project))
        order.push_back(t.name);
    EXPECT_THAT(order, ElementsAre("list_resource_types", "list_resources", "get_resource_details",
                                   "get_findings"));
    const auto tools = project_tool_set(db.store(), project);
    // Tools are addressed by position here, which the order check above has already pinned.
    EXPECT_EQ(tools[2].input_schema["required"], Json::array({"id"}));
    EXPECT_EQ(tools[0].input_schema["additionalProperties"], false);
}

TEST_F(ProjectTools, TypesAreCountedByEffectiveTypeInFirstAppearanceOrder) {
    // Compares the text so that the key order counts. The order follows the names, not the
    // insertion: a-vault gives key-vault, app-a gives app-service, vm-01 gives virtual-machine,
    // and web-b raises app-service to 2.
    EXPECT_EQ(raw("list_resource_types"),
              R"({"total":4,"byType":{"key-vault":1,"app-service":2,"virtual-machine":1}})");
}

TEST_F(ProjectTools, ListingFiltersAndLimits) {
    // Here matched is the number of rows passing the filters before the limit, and names are the
    // rows returned. Filters ignore case and combine with each other. A filter that is not a
    // string is ignored, a fractional limit is cut down (2.9 gives 2 rows), and zero, negative or
    // text limits fall back to the default.
    const struct {
        Json args;
        std::size_t matched;
        std::vector<std::string> names;
    } cases[] = {
        {Json::object(), 4, {"a-vault", "app-a", "vm-01", "web-b"}},
        {{{"typeContains", "APP"}}, 2, {"app-a", "web-b"}},
        // Azure's own spelling does not match the stored short types.
        {{{"typeContains", "virtualMachines"}}, 0, {}},
        {{{"typeContains", "virtual-machine"}}, 1, {"vm-01"}},
        // A resource without a group passes only an empty group filter.
        {{{"resourceGroup", "RG-APP"}}, 2, {"a-vault", "web-b"}},
        {{{"resourceGroup", "rg-app"}, {"typeContains", "service"}}, 1, {"web-b"}},
        {{{"resourceGroup", 5}, {"typeContains", true}}, 4, {"a-vault", "app-a", "vm-01", "web-b"}},
        {{{"limit", 1}}, 4, {"a-vault"}},
        {{{"limit", 2.9}}, 4, {"a-vault", "app-a"}},
        {{{"limit", 0}}, 4, {"a-vault", "app-a", "vm-01", "web-b"}},
        {{{"limit", -3}}, 4, {"a-vault", "app-a", "vm-01", "web-b"}},
        {{{"limit", "1"}}, 4, {"a-vault", "app-a", "vm-01", "web-b"}},
    };
    for (const auto& c : cases) {
        const Json r = call("list_resources", c.args);
        EXPECT_EQ(r["matched"], c.matched) << c.args.dump();
        EXPECT_EQ(r["returned"], c.names.size()) << c.args.dump();
        EXPECT_EQ(names(r), c.names) << c.args.dump();
    }
    // Both app services match, and the limit keeps app-a because rows are sorted by name.
    const Json row = call("list_resources", {{"typeContains", "app-service"}, {"limit", 1}});
    // The id is taken from the row itself since it is not known beforehand. Missing values must
    // appear as null, not be left out.
    EXPECT_EQ(row["resources"][0], (Json{{"id", row["resources"][0]["id"]},
                                         {"name", "app-a"},
                                         {"type", "app-service"},
                                         {"resourceGroup", nullptr},
                                         {"location", "westeurope"},
                                         {"sku", nullptr}}));
}

TEST_F(ProjectTools, AtMostTwoHundredRowsAndFiftyByDefault) {
    // With the fixture's four resources this makes 244 matches, more than the hard limit of 200,
    // so matched and returned have to differ in each case.
    for (int i = 0; i < 240; ++i)
        add(project, "disk-" + std::to_string(1000 + i), "disk", "rg-disks");
    // A limit of 1000 is lowered to 200, while zero and no limit at all both mean 50.
    const std::pair<Json, std::size_t> cases[] = {{{{"limit", 1000}}, 200},
                                                  {{{"limit", 0}}, 50},
                                                  {Json::object(), 50},
                                                  {{{"limit", 200}}, 200}};
    for (const auto& [args, returned] : cases) {
        const Json r = call("list_resources", args);
        EXPECT_EQ(r["matched"], 244) << args.dump();
        EXPECT_EQ(r["returned"], returned) << args.dump();
        EXPECT_EQ(r["resources"].size(), returned) << args.dump();
    }
}

TEST_F(ProjectTools, DetailsCarryTheLatestInspectionAndBothDirections) {
    // The expected relationships are compared as an array, so they must come back in the order in
    // which these links are added.
    link(vm, web);
    link(vault, vm, 0.4);
    // The other end lies outside the project, so its name is not given and the target below is the
    // bare id.
    link(vm, foreign);
    // The machine fails first and completes later, the web app the other way round. Together they
    // show that the newest inspection decides, not the best one.
    inspect(vm, "failed", std::nullopt);
    inspect(vm, "completed", R"({"osType":"Linux","nics":["nic-1"]})");
    inspect(web, "completed", "not json");
    inspect(web, "failed", R"({"ignored":false})");

    const Json d = call("get_resource_details", {{"id", vm}});
    EXPECT_EQ(d["name"], "vm-01");
    EXPECT_EQ(d["type"], "virtual-machine");
    EXPECT_EQ(d["resourceGroup"], "rg-Compute");
    EXPECT_EQ(d["inspected"], true);
    EXPECT_EQ(d["config"], (Json{{"osType", "Linux"}, {"nics", {"nic-1"}}}));
    // The target is the opposite end in both directions: for the inbound link from the vault it is
    // a-vault, not the machine itself.
    EXPECT_EQ(d["relationships"], (Json{{{"type", "connects_to"},
                                         {"direction", "outbound"},
                                         {"target", "web-b"},
                                         {"confidence", 0.9}},
                                        {{"type", "connects_to"},
                                         {"direction", "inbound"},
                                         {"target", "a-vault"},
                                         {"confidence", 0.4}},
                                        {{"type", "connects_to"},
                                         {"direction", "outbound"},
                                         {"target", foreign},
                                         {"confidence", 0.9}}}));

    const Json w = call("get_resource_details", {{"id", web}});
    EXPECT_EQ(w["inspected"], false); // the newest inspection failed
    // The properties of the newest inspection are shown even though its status is failed, and the
    // older unparsable text is not used.
    EXPECT_EQ(w["config"], Json({{"ignored", false}}));
    EXPECT_EQ(w["sku"], "P1v3");

    // Without an inspection the config member is present but null.
    const Json plain = call("get_resource_details", {{"id", vault}});
    EXPECT_EQ(plain["inspected"], false);
    EXPECT_TRUE(plain["config"].is_null());
}

// The foreign id exists in the same database but gets the same answer as an invented one, so the
// tool does not reveal that it exists. An id that is missing or not a string is treated as empty.
TEST_F(ProjectTools, IdsOutsideTheProjectAreNotFound) {
    const std::pair<Json, std::string> cases[] = {
        {{{"id", foreign}}, "No resource with id " + foreign},
        {{{"id", "nope"}}, "No resource with id nope"},
        {{{"id", 42}}, "No resource with id "},
        {Json::object(), "No resource with id "},
    };
    for (const auto& [args, error] : cases)
        EXPECT_EQ(call("get_resource_details", args), (Json{{"error", error}})) << args.dump();
}

TEST_F(ProjectTools, LargeDetailsAreCutToTheirLimits) {
    // A configuration too long on its own becomes its first 2,500 characters as a text.
    inspect(vm, "completed", Json{{"blob", std::string(5000, 'x')}}.dump());
    const Json d = call("get_resource_details", {{"id", vm}});
    // Must stop the test here, because converting anything but a string below would throw.
    ASSERT_TRUE(d["config"].is_string());
    const std::string config = d["config"];
    // The mark is added on top of the limit, so the result is longer than 2,500 characters by the
    // length of the mark.
    EXPECT_EQ(char_count(config), 2500 + char_count(kTruncationMark));
    EXPECT_THAT(config, EndsWith(kTruncationMark));

    // Many relationships: the whole text is cut at 4,000 characters, never inside a
    // character.
    const std::string wide = add(project, "wide-ü-" + std::string(60, 'w'), "disk", "rg");
    for (int i = 0; i < 80; ++i)
        link(web, wide);
    // Read as text, because JSON cut in the middle can no longer be parsed.
    const std::string cut = raw("get_resource_details", {{"id", web}});
    EXPECT_EQ(char_count(cut), 4000 + char_count(kTruncationMark));
    EXPECT_THAT(cut, EndsWith(kTruncationMark));
    // Dumping a string with broken UTF-8 throws, so this line fails if the cut splits a character.
    EXPECT_TRUE(Json::accept(Json(cut).dump()));
}

TEST_F(ProjectTools, FindingsAreMadeByTheEngineOrReusedWhileCurrent) {
    // Nothing is stored yet, so this call has to run the engine. The row count shows that the
    // results were saved and not just returned.
    const Json made = call("get_findings");
    EXPECT_EQ(made["count"], made["findings"].size());
    EXPECT_EQ(db.count("SELECT count(*) FROM findings WHERE project_id = '" + project + "'"),
              made["count"].get<std::int64_t>());
    for (const auto& f : made["findings"]) {
        EXPECT_TRUE(f["resourceIds"].is_array());
        EXPECT_TRUE(f.contains("severity") && f.contains("type") && f.contains("title"));
    }

    // Findings newer than everything they were made from serve as they are.
    db.db().exec("UPDATE resources SET updated_at = '2020-01-01 00:00:00'");
    // Written straight to the store, so it can only appear in the output if the stored findings
    // are reused.
    store::NewFinding marker;
    marker.project_id = project;
    marker.finding_type = "marker";
    marker.title = "Stored";
    marker.resource_ids = std::vector<std::string>{vm};
    db.store().add_finding(marker);
    const Json reused = call("get_findings");
    EXPECT_EQ(reused["findings"].back()["title"], "Stored");
    EXPECT_EQ(reused["findings"].back()["resourceIds"], Json::array({vm}));
    EXPECT_EQ(reused["findings"].back()["category"], nullptr);

    // A resource changed since: the engine runs again and replaces them.
    db.db().exec("UPDATE resources SET updated_at = '2999-01-01 00:00:00' WHERE name = 'vm-01'");
    const Json again = call("get_findings");
    for (const auto& f : again["findings"])
        EXPECT_NE(f["title"], "Stored");
}

} // namespace
