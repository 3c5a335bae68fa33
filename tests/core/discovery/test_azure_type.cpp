/*
 * Checks how an Azure resource type is read from the JSON text stored with a resource. A table of
 * cases gives the raw data, the properties and the expected type, and one loop passes both texts
 * to the extractor and compares the result. A usable type member comes before an id, and the
 * result is trimmed and in lower case. Text that does not parse, or holds no usable member, must
 * give an empty result or pass on to the next source, not an error.
 */
#include "core/discovery/azure_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace vantrel::testing {
namespace {

using Opt = std::optional<std::string>;

struct Case {
    const char* label;
    // An empty optional means nothing stored for the two inputs, and no type found for the
    // expected value.
    Opt raw_data, properties, expected;
};

TEST(AzureTypeExtraction, FollowsTypeMembersThenIdsAcrossBothSources) {
    // In an id, the part after the last /providers/ is the namespace followed by pairs of type and
    // name. "Microsoft.Sql/servers/s1/databases/d1" thus drops s1 and d1 and leaves
    // microsoft.sql/servers/databases. A namespace alone, as in "/x/providers/Microsoft.Web", is
    // no type, so the search goes on to the next id member.
    const Case cases[] = {
        {"type member, lower-cased and trimmed", R"({"type":" Microsoft.Web/sites "})",
         std::nullopt, "microsoft.web/sites"},
        {"type without a slash falls through to the id",
         R"({"type":"vm","id":"/subscriptions/s/resourceGroups/g/providers/Microsoft.Compute/virtualMachines/vm1"})",
         std::nullopt, "microsoft.compute/virtualmachines"},
        {"nested child id keeps every other piece",
         R"({"resourceId":"/subscriptions/s/resourceGroups/g/providers/Microsoft.Sql/servers/s1/databases/d1"})",
         std::nullopt, "microsoft.sql/servers/databases"},
        {"last /providers/ segment, found in any case",
         R"({"id":"/subscriptions/s/providers/X.Y/a/b/PROVIDERS/Microsoft.Network/dnsZones/z"})",
         std::nullopt, "microsoft.network/dnszones"},
        {"member names compared loosely", R"({" Resource Type ":"x","RESOURCE_TYPE":"A.B/c"})",
         std::nullopt, "a.b/c"},
        {"a hand-kept inventory's Resource Type column",
         R"({"Name":"nw1","Resource Type":"Microsoft.Network/networkWatchers"})", std::nullopt,
         "microsoft.network/networkwatchers"},
        {"on a loose clash the first member wins", R"({"Type":"First.Ns/a","type ":"Second.Ns/b"})",
         std::nullopt, "first.ns/a"},
        {"invalid raw data passes to properties", "not json", R"({"type":"Microsoft.Web/sites"})",
         "microsoft.web/sites"},
        {"an array is not an object", R"([{"type":"A.B/c"}])", std::nullopt, std::nullopt},
        {"an id without a provider segment gives nothing",
         R"({"id":"/subscriptions/s/resourceGroups/g"})", std::nullopt, std::nullopt},
        {"a provider segment with one piece is skipped for the next id member",
         R"({"id":"/x/providers/Microsoft.Web","resource_id":"/y/providers/Microsoft.Web/sites/a"})",
         std::nullopt, "microsoft.web/sites"},
        {"non-text members are passed over", R"({"type":42,"id":"/p/providers/A.B/c/d"})",
         std::nullopt, "a.b/c"},
        {"nothing stored", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(discovery::extract_azure_type(c.raw_data, c.properties), c.expected) << c.label;
}

} // namespace
} // namespace vantrel::testing
