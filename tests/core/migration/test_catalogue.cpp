// The move-support catalogue over the embedded snapshot, and the Move Rules search. Expected
// counts are worked out here from the snapshot itself, so a newer snapshot changes them
// without touching the tests.
#include "core/migration/catalogue.h"
#include "core/migration/classification.h"
#include "core/migration/embedded_snapshot.h"
#include "core/migration/rule_search.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <set>

namespace vantrel::migration {
namespace {

// Checks the move-support catalogue, its filter chips and the rule search against the two sources
// the global catalogue is measured by: the embedded snapshot's rows and the curated rules. The
// helpers return those sources in comparable forms, and the first tests recount totals, order and
// labels from them with plain loops. Later tests pin chosen rules by literal values, build a
// catalogue from a hand-made snapshot and run filters through the search. The curated total is the
// one count fixed by hand, at 34, so adding or dropping a curated rule means changing the tests.
const nlohmann::json& snapshot_rows() {
    // Static because the function returns a reference into this document; a local one would be
    // gone by the time a caller loops over the rows. It also means the snapshot is parsed once per
    // run.
    static const auto doc = nlohmann::json::parse(embedded::move_support_snapshot());
    return doc["rows"];
}

std::set<std::string> curated_types() {
    std::set<std::string> out;
    for (const auto& r : curated_rules())
        out.insert(r.azure_type);
    return out;
}

// Keeps the order of the rules, so comparing two results checks order as well as content.
std::vector<std::string> types_of(const std::vector<const MoveRule*>& rules) {
    std::vector<std::string> out;
    for (const auto* r : rules)
        out.push_back(r->azure_type);
    return out;
}

TEST(MoveCatalogue, CountsPerSourceAndDisplayOrder) {
    const auto& cat = catalogue();
    const auto curated = curated_rules();
    // Fatal on purpose: the offset 34 further down and the loop over the leading rules rely on
    // this size.
    ASSERT_EQ(curated.size(), 34u);
    std::set<std::string> snapshot_types;
    for (const auto& row : snapshot_rows())
        snapshot_types.insert(row["azureType"].get<std::string>());
    // Each curated rule must take the place of a snapshot row. Only then does the total equal the
    // number of distinct snapshot types, and the matrix count that number less 34.
    for (const auto& r : curated)
        EXPECT_TRUE(snapshot_types.count(r.azure_type)) << r.azure_type << " replaces no row";

    EXPECT_EQ(cat.rules().size(), snapshot_types.size());
    EXPECT_EQ(cat.curated_count(), curated.size());
    EXPECT_EQ(cat.matrix_count(), snapshot_types.size() - curated.size());

    // Curated first in their own order, then the snapshot's other rows ascending.
    for (std::size_t i = 0; i < curated.size(); ++i) {
        EXPECT_EQ(cat.rules()[i]->azure_type, curated[i].azure_type);
        EXPECT_EQ(cat.rules()[i]->source, kSourceCurated);
    }
    // Collected in document order and not sorted, so the comparison holds only while the snapshot
    // lists its rows in the order the catalogue shows them, without repeats and in the same
    // spelling.
    std::vector<std::string> rest;
    for (const auto& row : snapshot_rows())
        if (!curated_types().count(row["azureType"].get<std::string>()))
            rest.push_back(row["azureType"].get<std::string>());
    const std::vector<const MoveRule*> tail(cat.rules().begin() + 34, cat.rules().end());
    EXPECT_EQ(types_of(tail), rest);
    for (const auto* r : tail)
        EXPECT_EQ(r->source, kSourceMatrix);
}

TEST(MoveCatalogue, ChipCountsAndDescriptionFollowTheData) {
    const auto& cat = catalogue();
    const auto curated_set = curated_types();
    std::map<std::string, std::size_t> expected;
    // Adds a type once to each distinct classification it has. Values SUPPORTED and NOT_SUPPORTED
    // raise two counters, while SUPPORTED twice raises one.
    auto count = [&](const std::string& a, const std::string& b) {
        ++expected[a];
        if (b != a) ++expected[b];
    };
    // Everything except "yes" and "no" becomes conditional here. The catalogue treats an unknown
    // word differently, as the small snapshot below shows with "maybe", so this shortcut fits only
    // rows that hold yes, no or a conditional value.
    auto value_of = [](const std::string& v) {
        return v == "yes" ? "SUPPORTED" : v == "no" ? "NOT_SUPPORTED" : "CONDITIONALLY_SUPPORTED";
    };
    for (const auto& row : snapshot_rows())
        if (!curated_set.count(row["azureType"].get<std::string>()))
            count(value_of(row["resourceGroupMove"].get<std::string>()),
                  value_of(row["subscriptionMove"].get<std::string>()));
    // Curated rules are counted by their own values, and their snapshot rows were skipped above,
    // so no type is counted from both sources.
    for (const auto& r : curated_rules())
        count(r.move_support.resource_group, r.move_support.subscription);

    const auto chips = classification_chips(cat);
    ASSERT_FALSE(chips.empty());
    EXPECT_EQ(chips[0].label, "All (" + std::to_string(cat.rules().size()) + ")");
    std::vector<std::string> labels;
    // Starts at 1 because the first chip is "All", which stands for no classification.
    for (std::size_t i = 1; i < chips.size(); ++i)
        labels.push_back(chips[i].label);
    std::vector<std::string> want;
    // Chips follow the order of kClassifications, and a classification without types gets no chip.
    // Looking up a missing key in the map adds it with 0, which the condition then leaves out.
    for (const auto& info : kClassifications)
        if (expected[std::string(info.value)] > 0)
            want.push_back(std::string(info.short_label) + " (" +
                           std::to_string(expected[std::string(info.value)]) + ")");
    EXPECT_EQ(labels, want);
    // The chips add up to "All" plus the types that count twice, which the note names.
    std::size_t sum = 0, twice = 0;
    for (std::size_t i = 1; i < chips.size(); ++i)
        sum += chips[i].count;
    for (const MoveRule* r : cat.rules())
        twice += r->move_support.resource_group != r->move_support.subscription ? 1 : 0;
    // A type with two different values adds two to the left side, and on the right one to "All"
    // and one to twice. A type with equal values adds one to each side.
    EXPECT_EQ(sum, chips[0].count + twice);
    // The sentence below is worded in the plural, which fits only two types or more.
    ASSERT_GT(twice, 1u);
    EXPECT_EQ(chip_overlap_note(cat),
              std::to_string(twice) +
                  " types move differently to another resource group and to another "
                  "subscription, so they count under two classifications.");
    // Nothing in either source is marked for recreation or review.
    for (const auto& chip : chips) {
        EXPECT_NE(chip.value, kRequiresManualRecreation);
        EXPECT_NE(chip.value, kUnknownRequiresReview);
    }

    // Unlike the classification chips, these have no "All" entry, so the first is already a
    // source.
    const auto sources = source_chips(cat);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].label, "Curated (34)");
    EXPECT_EQ(sources[1].label,
              "Microsoft matrix (" + std::to_string(cat.rules().size() - 34) + ")");
    EXPECT_EQ(catalogue_description(cat),
              std::to_string(cat.rules().size()) + " resource types: 34 curated in depth, " +
                  std::to_string(cat.rules().size() - 34) +
                  " from Microsoft's move-support matrix. Sources: Microsoft Learn.");
}

// Look-up ignores case but needs the full type. A child type without a rule of its own does not
// borrow one from elsewhere in its namespace, and neither a bare namespace nor a display name
// finds anything here.
TEST(MoveCatalogue, LookUps) {
    struct Case {
        const char* type;
        // Matrix rules show the type without its namespace, parts joined by " / ":
        // microsoft.web/sites/slots gives "sites / slots". Curated rules bring their own name.
        const char* found; // display name, or nullptr for no rule
        std::string_view resource_group, subscription;
    };
    const Case cases[] = {
        {"Microsoft.Compute/virtualMachines", "Virtual Machine", kSupportedWithPrerequisites,
         kSupportedWithPrerequisites},
        {"microsoft.compute/virtualmachines/extensions", "virtualmachines / extensions", kSupported,
         kSupported},
        {"microsoft.web/sites/slots", "sites / slots", kSupported, kSupported},
        {"microsoft.network/privateendpoints", "Private Endpoint", kNotSupported, kNotSupported},
        {"microsoft.network/networkwatchers", "networkwatchers", kSupported, kNotSupported},
        {"microsoft.web/certificates", "certificates", kNotSupported, kConditionallySupported},
        {"microsoft.web/sites/functions", nullptr, {}, {}},
        {"microsoft.web", nullptr, {}, {}},
        {"Virtual Machine", nullptr, {}, {}},
        {"", nullptr, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const MoveRule* rule = catalogue().find(c.type);
        if (!c.found) {
            EXPECT_EQ(rule, nullptr);
            // The two expected values are empty in these cases and there is no rule to read them
            // from.
            continue;
        }
        ASSERT_NE(rule, nullptr);
        EXPECT_EQ(rule->display_name, c.found);
        EXPECT_EQ(rule->move_support.resource_group, c.resource_group);
        EXPECT_EQ(rule->move_support.subscription, c.subscription);
    }
}

TEST(MoveCatalogue, RuleTextsAnchorsAndReviewDates) {
    // get copies the text out, so the string stays valid after the temporary document is destroyed
    // at the end of the statement.
    const auto generated =
        nlohmann::json::parse(embedded::move_support_snapshot())["generatedAt"].get<std::string>();
    const MoveRule* vm = catalogue().find("microsoft.compute/virtualmachines");
    ASSERT_NE(vm, nullptr);
    EXPECT_EQ(vm->prerequisites.size(), 4u);
    EXPECT_EQ(vm->limitations[1], "VMs with managed identities: system-assigned identity is "
                                  "recreated, user-assigned must be reassigned");
    EXPECT_EQ(
        vm->dependency_notes,
        std::vector<std::string>{"Must move NICs, managed disks, and availability set together"});
    EXPECT_EQ(vm->last_reviewed, "2026-03-01");
    EXPECT_EQ(vm->confidence_level, "documented");
    // The link is the base address, "#" and the rule's anchor. The anchor is the namespace without
    // its dot, so microsoft.compute gives microsoftcompute.
    EXPECT_EQ(documentation_url(*vm, "https://docs.test/move"),
              "https://docs.test/move#microsoftcompute");

    const MoveRule* slots = catalogue().find("microsoft.web/sites/slots");
    ASSERT_NE(slots, nullptr);
    EXPECT_EQ(slots->anchor, "microsoftweb");
    // A matrix rule has no review date of its own and takes the snapshot's. The first ten
    // characters of the timestamp are the date, so "2025-01-02T03:04:05Z" would give "2025-01-02".
    EXPECT_EQ(slots->last_reviewed, generated.substr(0, 10));
    EXPECT_TRUE(slots->prerequisites.empty());
    EXPECT_EQ(slots->limitations,
              std::vector<std::string>{"See the Microsoft move-support matrix for details"});

    const MoveRule* kv = catalogue().find("microsoft.keyvault/vaults");
    ASSERT_NE(kv, nullptr);
    EXPECT_EQ(kv->anchor, "microsoftkeyvault");
    EXPECT_TRUE(kv->dependency_notes.empty());
}

// A hand-made snapshot shows what the real one lacks: a bare namespace, an unknown value,
// a repeated row, and a curated type the snapshot does not hold.
TEST(MoveCatalogue, BuildsFromASmallSnapshot) {
    // Alpha is written with capitals to show that types are stored in lower case.
    const char* snapshot = R"({"generatedAt":"2025-01-02T03:04:05Z","rows":[
        {"azureType":"Microsoft.Alpha","resourceGroupMove":"yes","subscriptionMove":"maybe"},
        {"azureType":"microsoft.beta/things","resourceGroupMove":"no","subscriptionMove":"no"},
        {"azureType":"microsoft.gamma/a/b","resourceGroupMove":"conditional","subscriptionMove":"yes"}]})";
    // Contradicts the snapshot's "no" for the same type and differs from it in case, so the checks
    // below show that matching ignores case and that the curated rule wins.
    MoveRule beta;
    beta.azure_type = "Microsoft.Beta/Things";
    beta.display_name = "Beta Things";
    beta.move_support = {"SUPPORTED", "SUPPORTED"};
    MoveRule delta = beta;
    delta.azure_type = "microsoft.delta/items";
    delta.display_name = "Delta";
    // Delta is passed before beta, against the alphabet, to show that curated rules keep the order
    // they are given in.
    const Catalogue cat(snapshot, {delta, beta});

    EXPECT_EQ(types_of(cat.rules()),
              (std::vector<std::string>{"microsoft.delta/items", "microsoft.beta/things",
                                        "microsoft.alpha", "microsoft.gamma/a/b"}));
    // Delta counts as curated although no row matches it. Of the three rows, beta's is replaced,
    // which leaves alpha and gamma for the matrix.
    EXPECT_EQ(cat.curated_count(), 2u);
    EXPECT_EQ(cat.matrix_count(), 2u);
    const MoveRule* alpha = cat.find("MICROSOFT.ALPHA");
    ASSERT_NE(alpha, nullptr);
    // With no part after the namespace, the whole lower-case name serves as the display name.
    EXPECT_EQ(alpha->display_name, "microsoft.alpha");
    EXPECT_EQ(alpha->move_support.subscription, kUnknownRequiresReview);
    EXPECT_EQ(alpha->last_reviewed, "2025-01-02");
    EXPECT_EQ(cat.find("microsoft.gamma/a/b")->display_name, "a / b");
    EXPECT_EQ(cat.find("microsoft.beta/things")->display_name, "Beta Things");
    EXPECT_EQ(cat.find("microsoft.beta/things")->source, kSourceCurated);

    // A document that is not an object, or a row without its expected keys, makes the constructor
    // throw instead of giving an empty or partial catalogue.
    EXPECT_THROW(Catalogue("[]", {}), std::exception);
    EXPECT_THROW(Catalogue(R"({"rows":[{"type":"x"}]})", {}), std::exception);
}

// The query, the classification and the source must all match, and an empty one sets no limit. The
// classification matches on either move value: microsoft.web/certificates is found as conditional
// through its subscription value alone.
TEST(MoveRulesSearch, QueryAndFiltersCombine) {
    const auto& cat = catalogue();
    struct Case {
        const char* name;
        RuleFilter filter;
        std::vector<std::string> first; // leading matches, in order
        std::size_t count;              // 0: do not check
    };
    const Case cases[] = {
        {"redis by name and type",
         {"redis", {}, {}},
         {"microsoft.cache/redis", "microsoft.cache/redisenterprise"},
         2},
        {"trimmed and case-blind",
         {"  ReDiS \t", {}, {}},
         {"microsoft.cache/redis", "microsoft.cache/redisenterprise"},
         2},
        {"display name only", {"cosmos", {}, {}}, {"microsoft.documentdb/databaseaccounts"}, 1},
        {"curated and not supported",
         {"", std::string(kNotSupported), std::string(kSourceCurated)},
         {"microsoft.network/applicationgateways", "microsoft.network/virtualnetworkgateways",
          "microsoft.network/azurefirewalls", "microsoft.network/privateendpoints"},
         4},
        {"conditional in either value",
         {"web", std::string(kConditionallySupported), {}},
         {"microsoft.web/certificates"},
         1},
        {"no match", {"no-such-type", {}, {}}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = types_of(search_rules(cat, c.filter));
        // Fatal because the next line builds a range of first.size() entries, which would run past
        // the end of a shorter result.
        ASSERT_GE(found.size(), c.first.size());
        EXPECT_EQ(std::vector<std::string>(found.begin(), found.begin() + c.first.size()), c.first);
        // With an empty list of leading matches the 0 is a real expectation: "no match" must find
        // exactly nothing.
        if (c.count || c.first.empty()) {
            EXPECT_EQ(found.size(), c.count);
        }
    }
    // An empty filter returns the whole catalogue.
    EXPECT_EQ(search_rules(cat, {}).size(), cat.rules().size());
}

} // namespace
} // namespace vantrel::migration
