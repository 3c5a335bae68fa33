// Reading Azure's replies: lenient about unknown members, strict about required ones.
#include "fixtures/error_of.h"
#include "host/commands/azure/azure_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantrel::host;
using namespace vantrel::host::azure;
using vantrel::testing::error_of;

namespace {

TEST(AzureParse, AcceptsTheSnakeCaseAliasesAndIgnoresUnknownMembers) {
    const auto subs = parse_subscription_page(
        R"({"value":[{"subscription_id":"s-1","display_name":"Prod","state":"Warned","tenantId":"t"}],"@odata.count":1})");
    ASSERT_EQ(subs.value.size(), 1u);
    // The parsed entry is turned back into JSON and compared as text, so `tenantId` must be gone
    // and the three known members must keep these names and this order.
    EXPECT_EQ(Json(subs.value[0]).dump(),
              R"({"subscription_id":"s-1","display_name":"Prod","state":"Warned"})");
    // A reply without `nextLink` leaves the link empty instead of failing, whereas a missing
    // `value` is refused in the test below.
    EXPECT_FALSE(subs.next_link);

    const auto resources = parse_resource_page(
        R"({"value":[{"id":"/x","name":"x","resource_type":"Microsoft.Web/sites","location":"l","kind":"app","tags":null}],"nextLink":"https://management.azure.com/next"})");
    EXPECT_EQ(resources.value.at(0).resource_type, "Microsoft.Web/sites");
    // A null for `tags` is kept as null, not refused as a wrong type.
    EXPECT_TRUE(resources.value.at(0).tags.is_null());
    EXPECT_EQ(resources.next_link, "https://management.azure.com/next");

    const TokenResponse t = parse_token_response(
        R"({"token_type":"Bearer","expires_in":3599,"ext_expires_in":3599,"access_token":"a"})");
    EXPECT_EQ(t.expires_in, 3599u);
}

TEST(AzureParse, RefusesRepliesThatLackWhatIsNeeded) {
    // Messages are compared whole. A lifetime given as text or as -1 gets the same refusal, so
    // nothing is converted or wrapped round to a large number. A fault inside an array carries its
    // index, as in `value[0]: `.
    const struct {
        std::function<void()> parse;
        const char* expected;
    } cases[] = {
        {[] { parse_token_response(R"({"access_token":"a","expires_in":"3599"})"); },
         "field `expires_in` must be an unsigned integer"},
        {[] { parse_token_response(R"({"access_token":"a","expires_in":-1})"); },
         "field `expires_in` must be an unsigned integer"},
        {[] { parse_token_response(R"({"expires_in":1})"); }, "missing field `access_token`"},
        {[] { parse_token_response(R"([1])"); }, "expected a JSON object"},
        {[] { parse_subscription_page(R"({"nextLink":null})"); }, "missing field `value`"},
        {[] { parse_subscription_page(R"({"value":{}})"); }, "field `value` must be an array"},
        {[] { parse_resource_group_page(R"({"value":[],"nextLink":5})"); },
         "field `nextLink` must be a string"},
        {[] { parse_resource_group_page(R"({"value":[{"id":"/g","name":"g","location":7}]})"); },
         "value[0]: field `location` must be a string"},
        {[] { parse_resource_page(R"({"value":["x"]})"); }, "value[0]: expected a JSON object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of(c.parse), c.expected);
    // Just a fragment is matched, so the rest of the message for JSON cut off mid-array may
    // change.
    EXPECT_THAT(error_of([] { parse_subscription_page("{\"value\":["); }),
                ::testing::HasSubstr("parse error"));
}

} // namespace
