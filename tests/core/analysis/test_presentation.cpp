// The texts and groupings the resources screen shows for relationships and findings.
#include "core/analysis/presentation.h"

#include <gtest/gtest.h>

namespace vantrel::analysis {
namespace {

// A run that maps nothing is reported as information with a hint on what to do next. With 3
// relationships the flag is off and the text gives the count.
TEST(Presentation, MappingToastSaysWhatWasMapped) {
    MappingStatistics none;
    EXPECT_TRUE(mapping_toast(none).information);
    EXPECT_EQ(mapping_toast(none).text, "No relationships inferred. Deep Scan captures "
                                        "cross-resource references that improve mapping.");
    MappingStatistics some;
    some.total_relationships = 3;
    EXPECT_FALSE(mapping_toast(some).information);
    EXPECT_EQ(mapping_toast(some).text,
              "Mapped 3 relationships. Select a resource to see its connections.");
}

// Covers three sizes: no segments give an empty note, three are listed in full, and twelve are cut
// to ten with an ellipsis.
TEST(Presentation, CommonSegmentsNoteListsAtMostTenMostFrequentFirst) {
    MappingStatistics stats;
    EXPECT_EQ(common_segments_note(stats), "");
    stats.common_name_segments = {{"prod", 9}, {"weu", 5}, {"crm", 4}};
    EXPECT_EQ(common_segments_note(stats),
              "Name segments shared by many resources were not used for name matching: prod, "
              "weu, crm");
    stats.common_name_segments.clear();
    // Counts fall from 20 for s0 to 9 for s11, so the input is already ordered by frequency. The
    // ellipsis stands for s10 and s11.
    for (int i = 0; i < 12; ++i)
        stats.common_name_segments.push_back({"s" + std::to_string(i), std::size_t(20 - i)});
    EXPECT_EQ(common_segments_note(stats),
              "Name segments shared by many resources were not used for name matching: s0, s1, "
              "s2, s3, s4, s5, s6, s7, s8, s9, …");
}

TEST(Presentation, ConfidenceBandsAndBadges) {
    // The lower bound belongs to the band: 0.8 is still High and 0.5 still Medium, while 0.79 and
    // 0.49 drop to the next one.
    const std::pair<double, const char*> cases[] = {
        {1.0, "High"}, {0.8, "High"}, {0.79, "Medium"}, {0.5, "Medium"}, {0.49, "Low"}, {0, "Low"}};
    for (const auto& [confidence, label] : cases)
        EXPECT_EQ(confidence_label(confidence), label);

    MappingStatistics stats;
    stats.high = 2;
    stats.medium = 1;
    stats.by_type = {{"contains", 2}, {"connects_to", 1}};
    // The three confidence badges come first and are shown even at zero, as "0 low" is here. The
    // types follow in their given order, with underscores turned into spaces.
    EXPECT_EQ(relationship_badges(stats),
              (std::vector<std::string>{"2 high confidence", "1 medium", "0 low", "contains: 2",
                                        "connects to: 1"}));
}

TEST(Presentation, LinksOfAResourceNameTheOtherEndWhicheverSideItIs) {
    std::vector<store::Resource> resources(3);
    resources[0].id = "a", resources[0].name = "vm1";
    resources[1].id = "b", resources[1].name = "nic1";
    resources[2].id = "c", resources[2].name = "kv1";
    std::vector<store::Relationship> touching(3);
    // The target id belongs to none of the resources, so there is no name to show and the link is
    // dropped: three relationships give two links.
    touching[0].source_resource_id = "b", touching[0].target_resource_id = "gone";
    touching[1].source_resource_id = "b", touching[1].target_resource_id = "a";
    touching[1].relationship_type = "uses", touching[1].confidence = 1;
    touching[2].source_resource_id = "c", touching[2].target_resource_id = "b";
    touching[2].relationship_type = "secures", touching[2].confidence = 0.5;
    const auto links = links_of_resource(touching, resources, "b");
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].other_name, "vm1");
    // Direction is seen from "b". It is the source of the link to vm1, hence outgoing, and the
    // target of the link from kv1, hence not.
    EXPECT_TRUE(links[0].outgoing);
    EXPECT_EQ(links[1].other_name, "kv1");
    EXPECT_FALSE(links[1].outgoing);
    EXPECT_EQ(confidence_label(links[1].confidence), "Medium");
}

TEST(Presentation, FindingsOfAResourceAndSeverityOrder) {
    auto finding = [](const char* title, const char* severity, store::OptText ids) {
        store::Finding f;
        f.title = title;
        f.severity = severity;
        f.resource_ids = std::move(ids);
        return f;
    };
    // The ids cover the odd inputs: "[x" is not valid JSON, one value is null and one list is
    // empty. These three match no resource and cause no error, which leaves "odd", "info" and
    // "high" for "x".
    std::vector<store::Finding> all = {
        finding("odd", "whatever", std::string(R"(["x"])")),
        finding("info", "info", std::string(R"(["y","x"])")),
        finding("broken", "high", std::string("[x")),
        finding("none", "low", std::nullopt),
        finding("high", "high", std::string(R"(["x"])")),
        finding("critical", "critical", std::string("[]")),
    };
    std::vector<std::string> titles;
    for (const auto& f : findings_of_resource(all, "x"))
        titles.push_back(f.title);
    // Filtering keeps the input order. This is checked before the sort below, which reorders the
    // same vector in place.
    EXPECT_EQ(titles, (std::vector<std::string>{"odd", "info", "high"}));
    sort_by_severity(all);
    titles.clear();
    for (const auto& f : all)
        titles.push_back(f.title);
    // "broken" and "high" are both of high severity and keep their input order. The unknown
    // severity "whatever" goes last, after info.
    EXPECT_EQ(titles,
              (std::vector<std::string>{"critical", "broken", "high", "none", "info", "odd"}));
}

} // namespace
} // namespace vantrel::analysis
