// Name segments shared by many names stop counting for the name-pattern rule: where the
// line lies, that it moves with the inventory's size, and that a convention-named
// inventory maps exactly as the nested-loop reference does.
#include "analysis_fixture.h"
#include "core/analysis/relationship_inference.h"
#include "core/analysis/statistics_json.h"
#include "reference_inference.h"

#include <cstdio>
#include <set>
#include <sstream>

namespace vantrel::testing {
namespace {

std::string numbered(const char* prefix, int i) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%04d", prefix, i);
    return buf;
}

// `sharing` resources named "crm-prod-<n>", VMs and disks in turn, so every VM shares both
// segments with every disk; `filler` one-part names that take no part in name matching
// but count towards the inventory's size. In name order, as the data layer lists them.
std::vector<store::Resource> crowd(int sharing, int filler) {
    std::vector<store::Resource> out;
    for (int i = 0; i < sharing; ++i) {
        store::Resource r;
        r.id = numbered("id-s", i);
        r.name = numbered("crm-prod-", i);
        r.type = i % 2 ? "disk" : "virtual-machine";
        out.push_back(r);
    }
    for (int i = 0; i < filler; ++i) {
        store::Resource r;
        r.id = numbered("id-f", i);
        r.name = numbered("zfiller", i);
        r.type = "storage-account";
        out.push_back(r);
    }
    return out;
}

TEST(CommonSegments, SegmentsAreSetAsideOnlyAboveAThresholdThatGrowsWithTheInventory) {
    struct Case {
        const char* label;
        int sharing, filler;
        bool set_aside;
    };
    // The threshold is 50 up to 2,600 resources, then the square root of their number.
    const Case cases[] = {
        {"a segment in 50 names is used", 50, 0, false},
        {"a segment in 51 names is set aside", 51, 0, true},
        {"51 names of 2,600 resources are still too many", 51, 2549, true},
        {"54 names of 3,000 resources are few enough", 54, 2946, false},
        {"55 names of 3,000 resources are too many", 55, 2945, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto resources = crowd(c.sharing, c.filler);
        std::vector<analysis::CommonSegment> common;
        const auto links = analysis::infer_relationships(resources, {}, {}, {}, &common);
        const std::size_t vms = (c.sharing + 1) / 2, disks = c.sharing / 2;
        if (c.set_aside) {
            EXPECT_TRUE(links.empty());
            const std::vector<analysis::CommonSegment> expected = {
                {"crm", std::size_t(c.sharing)}, {"prod", std::size_t(c.sharing)}};
            EXPECT_EQ(common, expected);
        } else {
            EXPECT_EQ(links.size(), vms * disks);
            EXPECT_TRUE(common.empty());
            ASSERT_FALSE(links.empty());
            EXPECT_EQ(links.front().details,
                      "[rule:name_pattern_match] Shared name segments: crm, prod");
        }
    }
}

// The statistics member is there only when something was set aside, so that the runs the
// rule leaves alone keep their exact form.
TEST(CommonSegments, StatisticsNameTheSegmentsOnlyWhenThereAreAny) {
    analysis::MappingStatistics stats;
    stats.total_relationships = 2;
    EXPECT_FALSE(analysis::to_json(stats).contains("commonNameSegments"));
    stats.common_name_segments = {{"prod", 900}, {"weu", 400}};
    EXPECT_EQ(analysis::to_json(stats)["commonNameSegments"].dump(),
              R"([{"segment":"prod","names":900},{"segment":"weu","names":400}])");
}

// Four workloads of a naming convention: type prefix, workload, component, environment,
// region and instance number ("vm-crm-api-prod-weu-001"), some with the separators and
// case a portal export mixes in, and resource groups that take no part.
std::vector<ResourceSpec> convention_inventory() {
    struct Workload {
        const char* name;
        int size;
    };
    const Workload workloads[] = {{"crm", 90}, {"erp", 70}, {"billing", 40}, {"intranet", 24}};
    const char* components[] = {"api", "web", "batch"};
    const std::pair<const char*, const char*> kinds[] = {{"vm", "virtual-machine"},
                                                         {"disk", "disk"},
                                                         {"nic", "nic"},
                                                         {"app", "app-service"},
                                                         {"sql", "sql-database"}};
    std::vector<ResourceSpec> out;
    for (const Workload& w : workloads) {
        out.push_back({std::string("rg-") + w.name + "-prod-weu", "resource-group"});
        for (int i = 0; i < w.size; ++i) {
            const auto& [prefix, type] = kinds[i % 5];
            char number[16];
            std::snprintf(number, sizeof number, "%03d", i / 15 + 1);
            std::string name = std::string(prefix) + "-" + w.name + "-" + components[(i / 5) % 3] +
                               "-" + (i % 3 ? "prod" : "dev") + "-" + (i % 2 ? "weu" : "neu") +
                               "-" + number;
            if (i % 7 == 0) {
                for (char& ch : name)
                    if (ch == '-') ch = '_';
            }
            if (i % 11 == 0) name[0] = static_cast<char>(name[0] - 'a' + 'A');
            out.push_back({name, type, std::string("rg-") + w.name + "-prod-weu"});
        }
    }
    return out;
}

TEST_F(AnalysisTest, ConventionNamedInventoryMapsLikeTheReference) {
    for (const ResourceSpec& spec : convention_inventory())
        add(spec);
    const auto resources = db.store().list_resources(project);
    std::vector<std::string> reference_common;
    const auto expected = reference_inference(resources, {}, &reference_common);
    const auto stats = analysis::map_relationships(db.store(), project);
    const auto stored = db.store().list_project_relationships(project);

    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(stored[i].source_resource_id, expected[i].source_id);
        EXPECT_EQ(stored[i].target_resource_id, expected[i].target_id);
        EXPECT_EQ(stored[i].relationship_type, expected[i].relationship_type);
        EXPECT_EQ(stored[i].evidence_details, expected[i].details_json);
    }
    std::vector<std::string> engine_common;
    for (const auto& s : stats.common_name_segments)
        engine_common.push_back(s.text + ":" + std::to_string(s.names));
    EXPECT_EQ(engine_common, reference_common);

    // Environment and region are in most names, so they lead; workloads below the line
    // and the rarer instance numbers still link.
    ASSERT_GE(engine_common.size(), 4u);
    EXPECT_EQ(engine_common[0], "prod:148");
    const std::set<std::string> common = [&] {
        std::set<std::string> out;
        for (const auto& s : stats.common_name_segments)
            out.insert(s.text);
        return out;
    }();
    for (const char* kept : {"billing", "intranet", "006"})
        EXPECT_FALSE(common.count(kept)) << kept;
    size_t name_links = 0;
    for (const auto& r : stored) {
        if (r.evidence_type != "name_pattern") continue;
        ++name_links;
        const auto text = nlohmann::json::parse(*r.evidence_details)["details"].get<std::string>();
        const std::string prefix = "[rule:name_pattern_match] Shared name segments: ";
        ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
        std::istringstream shared(text.substr(prefix.size()));
        for (std::string segment; std::getline(shared >> std::ws, segment, ',');)
            EXPECT_FALSE(common.count(segment)) << text;
    }
    EXPECT_GT(name_links, 0u);
    EXPECT_LT(name_links, resources.size() * 3);
}

} // namespace
} // namespace vantrel::testing
