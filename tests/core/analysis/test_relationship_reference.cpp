// The indexed engine against the literal nested-loop rules on many random small
// inventories drawn so that rules collide: the stored rows must be the reference's rows,
// in the same order.
#include "analysis_fixture.h"
#include "core/store/demo_seed.h"
#include "reference_inference.h"

#include <random>

namespace vantrel::testing {
namespace {

// Source of all random choices for one inventory. Every helper advances the same generator, so
// adding, removing or moving a call changes everything drawn after it for that seed. A failing
// seed repeats with the same compiler and standard library; the distributions, and the order in
// which several draws within one expression run, are not fixed by the C++ standard.
class Draw {
public:
    explicit Draw(unsigned seed) : rng_(seed) {}

    // The list must not be empty, because size() - 1 would wrap around. The result refers into the
    // list, so the list has to outlive it.
    template <typename T> const T& pick(const std::vector<T>& options) {
        return options[std::uniform_int_distribution<size_t>(0, options.size() - 1)(rng_)];
    }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    // Draws from 1 to 100 inclusive, so 0 is never true and 100 always is.
    bool chance(int percent) { return between(1, 100) <= percent; }

    // Null comes from the percentage, while an empty string can come from the options themselves,
    // so rules meet both an absent and an empty field.
    store::OptText maybe(const std::vector<std::string>& options, int percent_null = 20) {
        if (chance(percent_null)) return std::nullopt;
        return pick(options);
    }

private:
    std::mt19937 rng_;
};

// Short types and one full provider type are mixed, so the engine and the reference must agree on
// types that need translating first.
const std::vector<std::string> kTypes = {"resource-group",
                                         "subscription",
                                         "virtual-machine",
                                         "vnet",
                                         "subnet",
                                         "nsg",
                                         "app-service",
                                         "key-vault",
                                         "recovery-vault",
                                         "disk",
                                         "nic",
                                         "storage-account",
                                         "Microsoft.Compute/virtualMachines"};
// Small on purpose, so that names share segments often. It holds the same word in different case,
// very short words and an empty segment, which yields names such as "app--web". "dev" is listed
// twice and so drawn twice as often.
const std::vector<std::string> kSegments = {"app", "web", "db", "prod", "dev", "the", "and", "x",
                                            "ab", "api", "WEB", "App", "data", "", "for", "dev",
                                            // texts the evidence JSON must escape or repair
                                            "we\"b", "a\\pp", "d\tb", "caf\xc3\xa9", "x\xffy",
                                            "z\x7fz"};
const std::vector<std::string> kDetails = {"found",    "say \"hi\"",        "a\\b",
                                           "tab\tend", "\xc3\xa9t\xc3\xa9", "\x01"};
// "sub-1" is also a subscription name, so a group and a subscription can carry the same name.
const std::vector<std::string> kGroups = {"", "rg-a", "RG-A", "rg-b", "Rg-B", "sub-1"};
const std::vector<std::string> kSubscriptions = {"", "sub-1", "SUB-1", "sub-2"};
// Ids that differ only in case, ids that are prefixes of others, and odd slashes (trailing,
// doubled, or nothing else) make lookups by id and by parent path collide.
const std::vector<std::string> kIds = {"",
                                       "/s/1/vnets/v1",
                                       "/S/1/VNETS/V1",
                                       "/s/1/vnets/v1/subnets/a",
                                       "/s/1/vnets/v1/subnets/b",
                                       "/s/1/vnets/v2",
                                       "/s/1/vnets/v2/subnets/a",
                                       "/s/1/nics/n1",
                                       "/S/1/NICS/N1",
                                       "/s/1/vms/vm1",
                                       "/s/1/plans/p1",
                                       "/s/1/vnets/v1/",
                                       "/s/1/vnets/v1//x",
                                       "/S/1/VMS/VM1",
                                       "/"};
const std::vector<std::string> kRelationshipTypes = {"uses",       "connects_to", "attached_to",
                                                     "depends_on", "secured_by",  "peers_with",
                                                     "contains",   "secures"};
// Kept as text because they are pasted into the JSON unquoted, where "1" reads as an integer and
// the others as fractions.
const std::vector<std::string> kConfidences = {"1", "0.5", "0.7", "0.4", "0.6"};

// Turns a string into a JSON literal including its quotes. dump() throws on invalid UTF-8, so only
// ids, relationship types and details pass through here. kSegments contains such a string and must
// not.
std::string quoted(const std::string& s) {
    return nlohmann::json(s).dump();
}

// One to four segments joined by "-" or "_". A single empty segment gives an empty name, which the
// rules then have to handle.
std::string random_name(Draw& d) {
    const int parts = d.between(1, 4);
    std::string name;
    for (int i = 0; i < parts; ++i) {
        if (i) name += d.chance(70) ? "-" : "_";
        name += d.pick(kSegments);
    }
    return name;
}

// Ten equally likely shapes: null, broken JSON, an array in place of an object, each property the
// rules may follow, all of them together, and an empty object.
store::OptText random_properties(Draw& d) {
    switch (d.between(0, 9)) {
    case 0:
        return std::nullopt;
    case 1:
        return std::string("{broken");
    case 2:
        return std::string("[]");
    // Besides two usable entries the list has an id that is a number and an entry that is no
    // object. Neither may stop the good entries from being read.
    case 3:
        return R"({"networkProfile":{"networkInterfaces":[{"id":)" + quoted(d.pick(kIds)) +
               R"(},{"id":)" + quoted(d.pick(kIds)) + R"(},{"id":5},"x"]}})";
    case 4:
        return R"({"subnets":[{"id":)" + quoted(d.pick(kIds)) + R"(},{"id":)" +
               quoted(d.pick(kIds)) + R"(}]})";
    case 5:
        return R"({"serverFarmId":)" + quoted(d.pick(kIds)) + "}";
    case 6:
        return R"({"managedBy":)" + quoted(d.pick(kIds)) + "}";
    case 7:
        return R"({"managed\u0042y":)" + quoted(d.pick(kIds)) + R"(,"managedBy2":1})";
    case 8:
        return R"({"managedBy":)" + quoted(d.pick(kIds)) + R"(,"serverFarmId":)" +
               quoted(d.pick(kIds)) + R"(,"subnets":[{"id":)" + quoted(d.pick(kIds)) +
               R"(}],"networkProfile":{"networkInterfaces":[{"id":)" + quoted(d.pick(kIds)) +
               "}]}}";
    default:
        return std::string("{}");
    }
}

// 15 percent are null and a tenth of the rest is not JSON. What remains is an array of 0 to 4
// entries, built as text.
store::OptText random_discovered(Draw& d) {
    if (d.chance(15)) return std::nullopt;
    if (d.chance(10)) return std::string("not json");
    std::string out = "[";
    const int n = d.between(0, 4);
    for (int i = 0; i < n; ++i) {
        if (i) out += ",";
        // A target id that is a number, in an entry without the other fields, placed among good
        // entries.
        if (d.chance(10)) {
            out += R"({"targetAzureId":5})";
            continue;
        }
        // The index at the end of the details makes each entry's text unique within its list, so
        // the comparison shows which of two entries for the same pair was kept.
        out += R"({"targetAzureId":)" + quoted(d.pick(kIds)) + R"(,"relationshipType":)" +
               quoted(d.pick(kRelationshipTypes)) + R"(,"evidenceType":"direct","confidence":)" +
               d.pick(kConfidences) + R"(,"details":)" +
               quoted(d.pick(kDetails) + " " + std::to_string(i)) + "}";
    }
    return out + "]";
}

class RandomInventory : public AnalysisTest {
protected:
    // Stores the resources first and reads them back, because inspections need the stored rows.
    void fill(Draw& d) {
        const int n = d.between(0, 24);
        std::vector<store::NewResource> rows;
        for (int i = 0; i < n; ++i) {
            store::NewResource r;
            r.project_id = project;
            r.type = d.pick(kTypes);
            // Names a group row from the same list that other rows draw their resource_group from.
            // With random names alone, the rules that match the two would hardly ever fire.
            if (r.type == "resource-group" && d.chance(60))
                r.name = d.pick(kGroups);
            else if (r.type == "subscription" && d.chance(60))
                r.name = d.pick(kSubscriptions);
            else
                r.name = random_name(d);
            r.resource_group = d.maybe(kGroups);
            r.subscription = d.maybe(kSubscriptions);
            r.azure_resource_id = d.maybe(kIds);
            r.properties = random_properties(d);
            rows.push_back(std::move(r));
        }
        const auto source = db.store().create_data_source(project, "csv", "random.csv", 1);
        db.store().import_resources(project, source.id, rows);
        const auto resources = db.store().list_resources(project);
        // With no resources the upper bound below would be -1, which is not a valid range for the
        // distribution.
        if (resources.empty()) return;
        const int inspections = d.between(0, 8);
        for (int i = 0; i < inspections; ++i) {
            // The same resource can be drawn several times, so there are often older and newer
            // inspections of one resource, some of them failed.
            const auto& target = resources[d.between(0, static_cast<int>(resources.size()) - 1)];
            inspect(target, d.chance(75) ? "completed" : "failed", random_discovered(d));
        }
    }
};

// Each seed builds an inventory, computes the expected rows from the stored data and then lets the
// engine write its own. Both sides start from the same stored rows, so a difference comes from the
// rules or from storing the result.
TEST_F(RandomInventory, IndexedEngineStoresExactlyTheNestedLoopRows) {
    constexpr unsigned kRounds = 400;
    size_t total_links = 0;
    for (unsigned seed = 1; seed <= kRounds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        db.store().reset_project_data(project);
        Draw d(seed);
        fill(d);
        const auto resources = db.store().list_resources(project);
        const auto inspections = db.store().list_project_inspections(project);
        const auto expected = reference_inference(resources, inspections);
        const auto stats = analysis::map_relationships(db.store(), project);
        const auto stored = db.store().list_project_relationships(project);
        // Stops on different sizes, because the loop below uses one index for both lists.
        ASSERT_EQ(stored.size(), expected.size());
        ASSERT_EQ(stats.total_relationships, expected.size());
        // Compares position by position, so the same rows in another order fail too.
        for (size_t i = 0; i < stored.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            EXPECT_EQ(stored[i].source_resource_id, expected[i].source_id);
            EXPECT_EQ(stored[i].target_resource_id, expected[i].target_id);
            EXPECT_EQ(stored[i].relationship_type, expected[i].relationship_type);
            EXPECT_EQ(stored[i].direction, expected[i].direction);
            EXPECT_EQ(stored[i].evidence_type, expected[i].evidence_type);
            EXPECT_EQ(stored[i].confidence, expected[i].confidence);
            EXPECT_EQ(stored[i].evidence_details, expected[i].details_json);
        }
        // Stops after the first seed with a difference instead of repeating similar failures for
        // the remaining rounds.
        if (HasFailure()) return;
        total_links += stored.size();
    }
    // The draws must actually make rules fire, or the comparison proves little.
    EXPECT_GT(total_links, kRounds * 3);
}

TEST_F(AnalysisTest, DemoProjectMapsLikeTheReference) {
    store::load_demo_data(db.store());
    const std::string demo = "seed-contoso-001";
    // Fills in the names by id, since the text expected from line() at the end is written with
    // names.
    for (const auto& r : db.store().list_resources(demo))
        names_[r.id] = r.name;
    // Computed before the engine runs, from the demo rows as they were loaded.
    const auto expected = reference_inference(db.store().list_resources(demo),
                                              db.store().list_project_inspections(demo));
    const auto stats = analysis::map_relationships(db.store(), demo);
    const auto stored = db.store().list_project_relationships(demo);
    ASSERT_EQ(stored.size(), expected.size());
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(stored[i].source_resource_id, expected[i].source_id);
        EXPECT_EQ(stored[i].target_resource_id, expected[i].target_id);
        EXPECT_EQ(stored[i].evidence_details, expected[i].details_json);
    }
    // The demo rows carry full provider types; read as their effective types, the
    // type-specific rules link them (subscriptions contain groups, groups their members,
    // ...), not only the name-pattern rule.
    EXPECT_EQ(stats.total_relationships, 45u);
    // 25 and 20 add up to the total of 45, which leaves no link for the low band.
    EXPECT_EQ(stats.high, 25u);
    EXPECT_EQ(stats.medium, 20u);
    EXPECT_EQ(line(stored.front()),
              "contoso-sub-dev -contains-> rg-dev-eastus | forward | direct | 1 | "
              "[rule:subscription_contains_rg] subscription field matches subscription name");
}

} // namespace
} // namespace vantrel::testing
