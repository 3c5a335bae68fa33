/*
 * Checks how a RowSet from CSV or JSON becomes resources. find_columns first decides which column
 * serves each field, with -1 for none, and map_rows then fills the fields from those columns.
 * Values from unclaimed columns go to properties, while raw data keeps the whole row as it was
 * read. Rows that repeat an earlier id are dropped and counted, and the rest keep their order.
 */
#include "core/ingest/csv_reader.h"
#include "core/ingest/json_rows.h"
#include "core/ingest/mapping.h"

#include <gtest/gtest.h>

using namespace vantrel::ingest;

namespace {

std::array<int, kFieldCount> found(std::vector<std::string> columns) {
    return find_columns(columns);
}

// The Field value doubles as the array index, so a Field passed here must be below kFieldCount.
int at(const std::array<int, kFieldCount>& f, Field field) {
    return f[static_cast<std::size_t>(field)];
}

TEST(ColumnFinding, EqualityFirstThenContainment) {
    const auto portal = found({"NAME", "TYPE", "RESOURCE GROUP", "LOCATION", "SUBSCRIPTION"});
    EXPECT_EQ(at(portal, Field::Name), 0);
    EXPECT_EQ(at(portal, Field::Type), 1);
    EXPECT_EQ(at(portal, Field::ResourceGroup), 2);
    EXPECT_EQ(at(portal, Field::Location), 3);
    EXPECT_EQ(at(portal, Field::Subscription), 4);
    EXPECT_EQ(at(portal, Field::ResourceId), -1);

    const auto contained = found({"Resource Type", " Display Name ", "Group Name", "VM Size"});
    EXPECT_EQ(at(contained, Field::Type), 0);           // contains "type"
    EXPECT_EQ(at(contained, Field::Name), 1);           // "display name" contains "name"
    EXPECT_EQ(at(contained, Field::ResourceGroup), -1); // "group" is not a containment alias
    EXPECT_EQ(at(contained, Field::Sku), 3);            // equals "vm size"

    // "Group Name" is found for name by containment when nothing better exists.
    EXPECT_EQ(at(found({"Group Name", "Kind"}), Field::Name), 0);
    // One column may serve two fields.
    const auto shared = found({"Subscription Name", "Type"});
    EXPECT_EQ(at(shared, Field::Subscription), 0);
    EXPECT_EQ(at(shared, Field::Name), 0);
    // Excluded short aliases only match by equality.
    EXPECT_EQ(at(found({"Grid", "rg"}), Field::ResourceGroup), 1);
    // "Valid" contains "id" and "Tagline" contains "tag", so matching these aliases by containment
    // would claim the wrong columns.
    EXPECT_EQ(at(found({"Valid", "Tagline"}), Field::ResourceId), -1);
    EXPECT_EQ(at(found({"Valid", "Tagline"}), Field::TagList), -1);
    // Alias order beats column order.
    EXPECT_EQ(at(found({"kind", "resource_type"}), Field::Type), 1);
}

TEST(MapRows, BuildsResourcesFromRows) {
    // Four data rows give three resources: the second has only a resource group, and a row with
    // neither name nor type is left out.
    const auto result = map_rows(read_csv(
        "Name,Type,RG,Region,SKU,Id,Tags,Owner,__proto__,Empty\n"
        " vm1 ,Microsoft.Compute/virtualMachines, rg-a ,westeurope,D4s,/x/1,env:prod,ops,p,\n"
        ",,rg-b,,,,,,,\n"
        ",Widget,,,,,,,,\n"
        "only-name,,,,,,env=prod,,,\n"));
    ASSERT_EQ(result.resources.size(), 3u);
    const ParsedResource& vm = result.resources[0];
    EXPECT_EQ(vm.name, "vm1");
    EXPECT_EQ(vm.type, "virtual-machine");
    EXPECT_EQ(vm.resource_group, "rg-a");
    EXPECT_EQ(vm.location, "westeurope");
    EXPECT_EQ(vm.sku, "D4s");
    EXPECT_EQ(vm.azure_resource_id, "/x/1");
    EXPECT_EQ(vm.subscription, std::nullopt);
    EXPECT_EQ(vm.tags, (Tags{{"env", "prod"}}));
    // Owner is the only value left over: claimed columns, the empty cell and __proto__ do not
    // appear in properties.
    EXPECT_EQ(properties_json(vm), R"({"Owner":"ops"})");
    // Raw data keeps all ten columns, with the spaces around vm1 and rg-a and the type as written,
    // although the fields above are trimmed and mapped.
    EXPECT_EQ(raw_data_json(vm),
              R"({"Name":" vm1 ","Type":"Microsoft.Compute/virtualMachines","RG":" rg-a ",)"
              R"("Region":"westeurope","SKU":"D4s","Id":"/x/1","Tags":"env:prod","Owner":"ops",)"
              R"("__proto__":"p","Empty":""})");

    // A type alone is enough to keep a row. The name falls back to Unknown, and Widget, which
    // matches no known type, becomes other.
    EXPECT_EQ(result.resources[1].name, "Unknown");
    EXPECT_EQ(result.resources[1].type, "other");
    // With nothing left over the result is nullopt, not an empty JSON object.
    EXPECT_EQ(properties_json(result.resources[1]), std::nullopt);
    EXPECT_EQ(result.resources[2].type, "other");
    // env:prod in the first row was read as a tag, but env=prod has no colon and gives no tags at
    // all, not an empty list.
    EXPECT_EQ(result.resources[2].tags, std::nullopt);
}

TEST(MapRows, DuplicateIdsIgnoreCaseAndTheFirstWins) {
    const auto result = map_rows(read_csv("name,id\n"
                                          "a,/SUB/x\n"
                                          "b,/sub/X\n"
                                          "c,\n"
                                          "d,\n"
                                          "e,/sub/y\n"));
    // Only b is dropped. The empty ids of c and d do not count as equal, so five rows give four
    // resources.
    EXPECT_EQ(result.duplicates_skipped, 1u);
    ASSERT_EQ(result.resources.size(), 4u);
    EXPECT_EQ(result.resources[0].name, "a");
    EXPECT_EQ(result.resources[1].name, "c");
    EXPECT_EQ(result.resources[2].name, "d");

    // Long ids are hashed eight bytes at a time; case variants must still meet.
    const std::string id = "/subscriptions/0B1F-ABCZ/resourceGroups/RG-Az@[`{/providers/x/\xC3\x84"
                           "bc";
    std::string lower = id;
    // Only A to Z are changed; the punctuation next to the letter ranges and the two UTF-8 bytes
    // stay as they are.
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    // Row c swaps the at sign and the backtick, which differ by 0x20, the same bit that separates
    // upper from lower case. Folding that set this bit without checking for a letter would merge c
    // with a, giving two skips instead of one.
    const auto long_ids = map_rows(read_csv("name,id\na," + id + "\nb," + lower +
                                            "\nc,/subscriptions/0b1f-abcz/resourcegroups/"
                                            "rg-az`[@{/providers/x/\xC3\x84"
                                            "bc\n"));
    EXPECT_EQ(long_ids.duplicates_skipped, 1u);
    EXPECT_EQ(long_ids.resources.size(), 2u);
}

TEST(MapRows, JsonValuesKeepTheirTypesInPropertiesAndRawData) {
    const auto result = map_rows(read_json_rows(
        R"({"value":[{"name":"aks","type":"microsoft.containerservice/managedclusters",)"
        R"("sku":{"name":"Base","tier":"Free"},"tags":{"env":"prod","n":3},"count":3,)"
        R"("flag":false,"gone":null,"blank":"","props":{"a":[1]}},)"
        R"({"name":"s","sku":{"tier":"Premium"}},{"name":"n","sku":{"capacity":2}},)"
        R"({"name":"num","location":42}]})"));
    ASSERT_EQ(result.resources.size(), 4u);
    const ParsedResource& aks = result.resources[0];
    EXPECT_EQ(aks.type, "kubernetes-cluster");
    EXPECT_EQ(aks.sku, "Base");
    // The numeric tag value 3 becomes the text "3", since tags hold strings.
    EXPECT_EQ(aks.tags, (Tags{{"env", "prod"}, {"n", "3"}}));
    // The null and the blank string are left out of properties, but false is a value and stays.
    // Numbers and nested objects keep their JSON types instead of turning into strings.
    EXPECT_EQ(properties_json(aks), R"({"count":3,"flag":false,"props":{"a":[1]}})");
    EXPECT_NE(raw_data_json(aks).find(R"("gone":null,"blank":"")"), std::string::npos);
    // For an object sku the name is used if present, as with Base above, then the tier; with
    // neither, the next line expects the whole object as compact JSON.
    EXPECT_EQ(result.resources[1].sku, "Premium");
    EXPECT_EQ(result.resources[2].sku, R"({"capacity":2})");
    EXPECT_EQ(result.resources[3].location, "42");
}

} // namespace
