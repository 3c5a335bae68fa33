/*
 * Checks the figures and texts that describe a project's resources: totals and distribution by
 * type, the search and filters of a list, and the line that shows a relationship from one of its
 * ends. The resources are built in memory, so no database is involved. Type handling links the
 * first two: a stored type is reduced to its effective type, which then decides both where a
 * resource is counted and which filter finds it.
 */
#include "core/ingest/resource_overview.h"
#include "core/ingest/type_vocabulary.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::ingest;

namespace {

// Group and location stay unset unless given, which differs from passing an empty text.
store::Resource resource(std::string name, std::string type, store::OptText group = {},
                         store::OptText location = {}) {
    store::Resource r;
    r.name = std::move(name);
    r.type = std::move(type);
    r.resource_group = std::move(group);
    r.location = std::move(location);
    return r;
}

TEST(ResourceOverview, FiguresAndDistribution) {
    // With the loop below this makes 26 resources: 22 virtual machines, 2 networks and one each of
    // two unknown types. The empty group of "c" is not counted as a group.
    std::vector<store::Resource> list = {
        resource("a", "vnet", "RG-Net"),      resource("b", "virtual-machine", "rg-net"),
        resource("c", "virtual-machine", ""), resource("d", "gadget"),
        resource("e", "vnet", "rg-app"),      resource("f", "microsoft.zzz/quxthings")};
    for (int i = 0; i < 20; ++i)
        list.push_back(resource("vm", "virtual-machine"));
    const auto o = overview_of(list);
    EXPECT_EQ(o.resources, 26);
    EXPECT_EQ(o.resource_groups, 2); // "RG-Net" and "rg-net" are one
    ASSERT_EQ(o.distribution.size(), 4u);
    EXPECT_EQ(o.distribution[0].label, "Virtual Machine");
    EXPECT_EQ(o.distribution[0].count, 22);
    // Fractions are relative to the largest count, not to the total: the networks get 2/22, not
    // 2/26. A single resource would get 1/22, about 0.045, and is raised to 0.08.
    EXPECT_DOUBLE_EQ(o.distribution[0].fraction, 1.0);
    EXPECT_EQ(o.distribution[1].key, "vnet");
    EXPECT_DOUBLE_EQ(o.distribution[1].fraction, 2.0 / 22.0);
    EXPECT_EQ(o.distribution[2].label, "Other"); // unknown key, first seen before quxthings
    EXPECT_DOUBLE_EQ(o.distribution[2].fraction, 0.08);
    EXPECT_EQ(o.distribution[3].label, "Quxthings"); // derived from the key itself

    EXPECT_EQ(overview_of({resource("x", "vnet")}).resource_groups, 0);
    EXPECT_TRUE(overview_of({}).distribution.empty());
}

// Passes the effective type along, as the three-argument function expects. The call must be
// qualified, because this function hides the other one from plain lookup.
bool matches(const store::Resource& r, const ResourceFilter& filter) {
    return ingest::matches(r, effective_type(r.type), filter);
}

TEST(ResourceOverview, FullAzureTypesCountAndFilterAsTheirEffectiveType) {
    // Three spellings of one type: the full Azure name, the short key, and the full name in other
    // letter case with spaces around it. They must be counted together.
    const std::vector<store::Resource> list = {
        resource("kv", "Microsoft.KeyVault/vaults"),
        resource("st1", "Microsoft.Storage/storageAccounts"), resource("st2", "storage-account"),
        resource("st3", " microsoft.storage/STORAGEACCOUNTS ")};
    const auto o = overview_of(list);
    ASSERT_EQ(o.distribution.size(), 2u);
    EXPECT_EQ(o.distribution[0].key, "storage-account");
    EXPECT_EQ(o.distribution[0].label, "Storage Account");
    EXPECT_EQ(o.distribution[0].count, 3);
    EXPECT_EQ(o.distribution[1].label, "Key Vault");
    EXPECT_TRUE(matches(list[1], {"", "storage-account"}));
    EXPECT_FALSE(matches(list[0], {"", "storage-account"}));
    EXPECT_TRUE(matches(list[0], {"key vault"}));       // the effective type's label
    EXPECT_TRUE(matches(list[0], {"keyvault/vaults"})); // the stored text
}

TEST(ResourceOverview, SearchAndFilters) {
    // The filter's fields are, in order, search text, type and group; empty ones do not restrict.
    // The search ignores letter case and surrounding spaces.
    const auto vm = resource("vm-Web-01", "virtual-machine", "RG-Web", "westeurope");
    EXPECT_TRUE(matches(vm, {}));
    EXPECT_TRUE(matches(vm, {" web-01 "}));
    EXPECT_TRUE(matches(vm, {"virtual machine"})); // the label
    EXPECT_TRUE(matches(vm, {"WESTEU"}));
    EXPECT_FALSE(matches(vm, {"northeurope"}));
    EXPECT_TRUE(matches(vm, {"", "virtual-machine", "rg-web"}));
    EXPECT_FALSE(matches(vm, {"", "vnet"}));
    EXPECT_FALSE(matches(vm, {"", "", "rg-app"}));
    // A resource without a group is not found by a group filter.
    EXPECT_FALSE(matches(resource("x", "vnet"), {"", "", "rg-app"}));
}

} // namespace

// Each end of a link reads it from its own side; a bidirectional link claims no direction,
// so neither of its ends reads it as pointing away from the other.
TEST(RelationshipLine, EachSideReadsTheLinksDirection) {
    struct Case {
        const char* direction;
        const char* source;
        const char* target;
        const char* seen_from;
        const char* line;
    };
    // A forward link seen from its target puts the arrow in front of the type. A link from a
    // resource to itself is read from the source's side.
    const Case cases[] = {
        {"forward", "kv", "lb", "kv", "secures → lb"},
        {"forward", "kv", "lb", "lb", "← secures kv"},
        {"bidirectional", "kv", "lb", "kv", "secures ↔ lb"},
        {"bidirectional", "kv", "lb", "lb", "secures ↔ kv"},
        {"forward", "kv", "kv", "kv", "secures → kv"},
        {"bidirectional", "kv", "kv", "kv", "secures ↔ kv"},
    };
    for (const auto& c : cases) {
        store::Relationship rel;
        rel.source_resource_id = c.source;
        rel.target_resource_id = c.target;
        rel.relationship_type = "secures";
        rel.direction = c.direction;
        // The other end's id is printed where a name would go, so the short ids double as names.
        const auto end = end_of(rel, c.seen_from);
        EXPECT_EQ(relationship_line(rel.relationship_type, end.side, end.other_id), c.line)
            << c.direction << " seen from " << c.seen_from;
    }
}
