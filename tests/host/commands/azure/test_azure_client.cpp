// The Azure commands against fake identity and Resource Manager peers on 127.0.0.1.
#include "core/error.h"
#include "fakes/fake_http.h"
#include "fixtures/error_of.h"
#include "host/commands/azure/azure_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

using namespace vantrel;
using namespace vantrel::host;
using namespace vantrel::host::azure;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using vantrel::testing::ConnectionTrap;
using vantrel::testing::error_code_from;
using vantrel::testing::error_of;
using vantrel::testing::FakeHttpServer;

namespace {

// Runs the Azure client against two local servers, one for the identity platform and one for
// Resource Manager, and compares request targets, headers and error texts. A token from the first
// server travels as a bearer header to the second; the connection test chains both steps. The
// fixture's client records retry waits instead of sleeping. Several tests check where the
// credential goes: next links, redirects and resource ids that point away from Resource Manager
// must lead to an error and no request there.
const char* kTokenReply =
    R"({"token_type":"Bearer","expires_in":3599,"ext_expires_in":3599,"access_token":"eyJ0eXAi.fake.token"})";

// Builds one list entry with members that the tests never read back, such as the policies. Id and
// name are pasted in unescaped, so they must not hold quotes or backslashes.
std::string subscription(const std::string& id, const std::string& name) {
    return R"({"id":"/subscriptions/)" + id +
           R"(","authorizationSource":"RoleBased",)"
           R"("subscriptionId":")" +
           id + R"(","displayName":")" + name +
           R"(","state":"Enabled","subscriptionPolicies":{"spendingLimit":"Off"}})";
}

class AzureClientTest : public ::testing::Test {
protected:
    // Returns a new client on each call, so no state passes from one call to the next. The last
    // argument stands in for the sleeper and notes each wait in seconds.
    AzureClient client(http::Timeouts timeouts = {}) {
        return AzureClient({login.base(), arm.base()}, timeouts,
                           [this](std::chrono::seconds s) { waits.push_back(s.count()); });
    }
    void serve(FakeHttpServer& peer, const std::string& pattern, int status, std::string body,
               httplib::Headers headers = {}) {
        // Captures by value, because the handler runs after serve() has returned and its arguments
        // are gone.
        peer.server().Get(pattern, [=](const httplib::Request&, httplib::Response& res) {
            res.status = status;
            for (const auto& [k, v] : headers)
                res.set_header(k, v);
            res.set_content(body, "application/json; charset=utf-8");
        });
    }
    void serve_token() {
        // The pattern accepts any single path segment as the tenant, so one handler serves each
        // test whatever tenant it names.
        login.server().Post(R"(/[^/]+/oauth2/v2\.0/token)",
                            [this](const httplib::Request& req, httplib::Response& res) {
                                token_body = req.body;
                                res.set_content(kTokenReply, "application/json; charset=utf-8");
                            });
    }

    FakeHttpServer login, arm;
    std::vector<long> waits;
    std::string token_body; // the fake reads bodies only in its handlers
};

// Checks the whole form, field order included. The secret "s3cr=t&x+y" must arrive as
// s3cr%3Dt%26x%2By: a bare & would start a new field and a bare + would be read as a space. The
// space in the client id becomes %20, and the scope is the Resource Manager address followed by
// /.default, encoded as well.
TEST_F(AzureClientTest, TokenRequestSendsTheClientCredentialsFormInOrder) {
    serve_token();
    const TokenResponse t = client().authenticate("tenant-1", "client id", "s3cr=t&x+y");
    EXPECT_EQ(t.access_token, "eyJ0eXAi.fake.token");
    EXPECT_EQ(t.expires_in, 3599u);

    const auto seen = login.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/tenant-1/oauth2/v2.0/token");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(token_body,
              "grant_type=client_credentials&client_id=client%20id&client_secret=s3cr%3Dt%26x%2By"
              "&scope=http%3A%2F%2F127.0.0.1%3A" +
                  std::to_string(arm.port()) + "%2F.default");
}

// A refusal by the identity platform is quoted with its status and its unaltered body, so the
// AADSTS code reaches the user.
TEST_F(AzureClientTest, TokenFailuresCarryStatusAndTheIdentityPlatformsBody) {
    const std::string invalid_client =
        R"({"error":"invalid_client","error_description":"AADSTS7000215: Invalid client secret provided.","error_codes":[7000215]})";
    const std::string bad_tenant =
        R"({"error":"invalid_request","error_description":"AADSTS900023: Specified tenant identifier 'nope' is neither a valid DNS name, nor a valid external domain."})";
    login.server().Post("/good/oauth2/v2.0/token",
                        [&](const httplib::Request&, httplib::Response& res) {
                            res.status = 401;
                            res.set_content(invalid_client, "application/json");
                        });
    login.server().Post("/nope/oauth2/v2.0/token",
                        [&](const httplib::Request&, httplib::Response& res) {
                            res.status = 400;
                            res.set_content(bad_tenant, "application/json");
                        });
    // The status stays 200, so the failure comes from reading the reply. The expires_in here is
    // unusable too, but the missing access_token is what gets reported.
    login.server().Post(
        "/garbled/oauth2/v2.0/token", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"token_type":"Bearer","expires_in":"soon"})", "application/json");
        });
    const struct {
        const char* tenant;
        std::string expected;
    } cases[] = {
        {"good", "Authentication failed (401 Unauthorized): " + invalid_client},
        {"nope", "Authentication failed (400 Bad Request): " + bad_tenant},
        {"garbled", "Failed to parse token response: missing field `access_token`"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of([&] { client().authenticate(c.tenant, "id", "wrong"); }), c.expected)
            << c.tenant;
        // The connection test rejects with the same text instead of producing a result.
        EXPECT_EQ(error_of([&] { client().test_connection(c.tenant, "id", "wrong"); }), c.expected)
            << c.tenant;
    }
}

// The number of subscriptions matches the entries in value; the reply's own count member is an
// object and not a plain number.
TEST_F(AzureClientTest, ConnectionTestReportsTheSubscriptionsFound) {
    serve_token();
    serve(arm, "/subscriptions", 200,
          R"({"value":[)" + subscription("s-1", "Prod") + "," + subscription("s-2", "Dev") +
              R"(],"count":{"type":"Total","value":2}})");
    const AzureTestResult r = client().test_connection("t", "c", "s");
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.subscription_count, 2u);
    ASSERT_EQ(r.subscriptions.size(), 2u);
    EXPECT_EQ(r.subscriptions[1].display_name, "Dev");
    EXPECT_EQ(r.message, "Connected successfully. Found 2 subscription(s).");
    const auto seen = arm.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/subscriptions?api-version=2022-12-01");
    // The token issued by the first server is the one presented to the second.
    EXPECT_EQ(seen[0].header("Authorization"), "Bearer eyJ0eXAi.fake.token");
}

// Once the token has been granted, a failed listing no longer throws. It becomes a result with
// success false, no subscriptions and the listing's error text inside the message, whereas a
// failed token request throws.
TEST_F(AzureClientTest, ConnectionTestWithAFailedListingIsAResultNotAnError) {
    serve_token();
    const std::string body =
        R"({"error":{"code":"AuthorizationFailed","message":"The client 'c' does not have authorization to perform action 'Microsoft.Resources/subscriptions/read'."}})";
    serve(arm, "/subscriptions", 403, body);
    const AzureTestResult r = client().test_connection("t", "c", "s");
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.subscription_count, 0u);
    EXPECT_TRUE(r.subscriptions.empty());
    EXPECT_EQ(r.message, "Authentication succeeded but failed to list subscriptions: List "
                         "subscriptions failed (403 Forbidden): " +
                             body);
}

TEST_F(AzureClientTest, ListingFollowsNextLinksExactlyAndStopsOnANullLink) {
    // The link carries $skiptoken already encoded as %24skiptoken. It must be requested as
    // received, since encoding it again would turn %24 into %2524 and lose the page.
    const std::string next = arm.base() + "/subscriptions/s-1/resources?api-version=2023-07-01"
                                          "&%24skiptoken=eyJuZXh0TWFya2VyIjoiMiJ9";
    arm.server().Get("/subscriptions/s-1/resources", [&](const httplib::Request& req,
                                                         httplib::Response& res) {
        // The server decodes parameter names, so the encoded %24skiptoken is found here as
        // $skiptoken. Its absence marks the first page.
        if (!req.has_param("$skiptoken")) {
            res.set_content(
                R"({"value":[{"id":"/subscriptions/s-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1","name":"vm1","type":"Microsoft.Compute/virtualMachines","location":"westeurope","tags":{"env":"prod","owner":"ops"},"sku":{"name":"Standard_B2s"},"properties":{"vmId":"x"}}],"nextLink":")" +
                    next + R"("})",
                "application/json");
        } else {
            // The last page has an explicit null link, which must end the listing just as a
            // missing link does.
            res.set_content(
                R"({"value":[{"id":"/subscriptions/s-1/resourceGroups/rg/providers/Microsoft.Network/virtualNetworks/vnet1","name":"vnet1","type":"Microsoft.Network/virtualNetworks","location":"westeurope"}],"nextLink":null})",
                "application/json");
        }
    });
    const auto resources = client().list_resources("tok", "s-1");
    ASSERT_EQ(resources.size(), 2u);
    EXPECT_EQ(resources[0].resource_type, "Microsoft.Compute/virtualMachines");
    // Azure's member type appears as resource_type in the result, while tags, sku and properties
    // are passed on as they came.
    EXPECT_EQ(
        Json(resources[0]).dump(),
        R"({"id":"/subscriptions/s-1/resourceGroups/rg/providers/Microsoft.Compute/virtualMachines/vm1","name":"vm1","resource_type":"Microsoft.Compute/virtualMachines","location":"westeurope","tags":{"env":"prod","owner":"ops"},"sku":{"name":"Standard_B2s"},"properties":{"vmId":"x"}})");
    // A resource without tags, sku or properties carries them as null.
    EXPECT_TRUE(resources[1].tags.is_null());
    EXPECT_TRUE(resources[1].sku.is_null());
    EXPECT_TRUE(resources[1].properties.is_null());

    // Targets are compared undecoded, which shows that the next link was neither rebuilt nor given
    // a second api-version.
    const auto seen = arm.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].target, "/subscriptions/s-1/resources?api-version=2023-07-01");
    EXPECT_EQ(seen[1].target, "/subscriptions/s-1/resources?api-version=2023-07-01"
                              "&%24skiptoken=eyJuZXh0TWFya2VyIjoiMiJ9");
    // The second page needs the token as well, since each page is a request of its own.
    EXPECT_EQ(seen[1].header("Authorization"), "Bearer tok");
}

// The path is written resourcegroups, while the ids in the reply say resourceGroups. The fake's
// route is case-sensitive, so a request in the other spelling would get no list.
TEST_F(AzureClientTest, ResourceGroupsUseTheLowerCasePath) {
    serve(
        arm, "/subscriptions/s-1/resourcegroups", 200,
        R"({"value":[{"id":"/subscriptions/s-1/resourceGroups/rg-a","name":"rg-a","type":"Microsoft.Resources/resourceGroups","location":"northeurope","properties":{"provisioningState":"Succeeded"}}]})");
    const auto groups = client().list_resource_groups("tok", "s-1");
    ASSERT_EQ(groups.size(), 1u);
    // The type and properties of a group are left out; only id, name and location remain.
    EXPECT_EQ(
        Json(groups[0]).dump(),
        R"({"id":"/subscriptions/s-1/resourceGroups/rg-a","name":"rg-a","location":"northeurope"})");
    EXPECT_EQ(arm.seen().at(0).target, "/subscriptions/s-1/resourcegroups?api-version=2023-07-01");
}

// One bad entry fails the whole list, even when the entry before it was good. The error gives the
// position counted from zero, so value[1] is the second entry, which has no location.
TEST_F(AzureClientTest, ListingFailuresNameTheListAndDropEarlierPages) {
    const struct {
        const char* name;
        int status;
        std::string body;
        // Holds the listing to run, so that one table can cover three different calls.
        std::function<void(AzureClient&)> call;
        std::string expected;
    } cases[] = {
        {"resources without location", 200,
         R"({"value":[{"id":"/x","name":"a","type":"t","location":"l"},{"id":"/y","name":"b","type":"t"}]})",
         [](AzureClient& c) { c.list_resources("tok", "s-1"); },
         "Failed to parse resources: value[1]: missing field `location`"},
        {"subscriptions not json", 200, "<html>gateway</html>",
         [](AzureClient& c) { c.list_subscriptions("tok"); }, "Failed to parse subscriptions: "},
        {"expired token", 401,
         R"({"error":{"code":"InvalidAuthenticationToken","message":"The access token is invalid."}})",
         [](AzureClient& c) { c.list_resource_groups("tok", "s-1"); },
         R"(List resource groups failed (401 Unauthorized): {"error":{"code":"InvalidAuthenticationToken","message":"The access token is invalid."}})"},
    };
    for (const auto& c : cases) {
        // Each row gets its own Resource Manager peer, because the catch-all route answers with
        // that row's status and body.
        FakeHttpServer peer;
        peer.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(c.body, "application/json");
        });
        AzureClient azure({login.base(), peer.base()});
        // Only the beginning is compared, since the JSON library's description follows in the row
        // that is not JSON.
        EXPECT_THAT(error_of([&] { c.call(azure); }), StartsWith(c.expected)) << c.name;
    }
}

// Each page links back to the same address, so the listing would go on for ever without a limit.
// The pages are empty, which shows that pages are counted and not entries. The link stays on
// Resource Manager's own host, so it passes the host check and only the limit can end the loop.
TEST_F(AzureClientTest, TheFiveHundredFirstPageIsNeverRequested) {
    arm.server().Get("/subscriptions", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"value":[],"nextLink":")" + arm.base() +
                            R"(/subscriptions?api-version=2022-12-01&%24skiptoken=again"})",
                        "application/json");
    });
    EXPECT_EQ(error_of([&] { client().list_subscriptions("tok"); }),
              "Azure returned too many result pages; aborting");
    // Five hundred pages are fetched; the client gives up before it sends the next request.
    EXPECT_EQ(arm.seen().size(), 500u);
}

// The first page of each row is good, but its next link leads elsewhere or cannot be read. The
// client must refuse the link before it connects, and the entry already received does not turn the
// failure into a partial list.
TEST_F(AzureClientTest, NextLinksOffTheResourceManagerHostGetNoRequest) {
    // Counts connections without answering them, so even an attempt that sends nothing is noticed.
    ConnectionTrap foreign;
    const std::string foreign_host = "localhost:" + std::to_string(foreign.port());
    // A named type lets the loop below append rows to the vector.
    struct Case {
        std::string next_link;
        std::string expected;
    };
    // In the second link the part before the @ is user information and the real host is localhost,
    // so a check that only looks at how the link begins would be misled. The third link has the
    // right host but another scheme, and the last is no URL at all.
    std::vector<Case> cases = {
        {"http://" + foreign_host + "/subscriptions?page=2",
         "Refusing to send an Azure credential to an unexpected host: localhost"},
        {"http://127.0.0.1:" + std::to_string(foreign.port()) +
             "@localhost:" + std::to_string(foreign.port()) + "/x",
         "Refusing to send an Azure credential to an unexpected host: localhost"},
        // Right host, wrong scheme: the fake stands for an https-only peer in this case.
        {"https://127.0.0.1:" + std::to_string(foreign.port()) + "/subscriptions",
         "Refusing to send an Azure credential over an unexpected scheme: https"},
        {"not a url", "Refusing to call a malformed Azure URL"},
    };
    // The Resource Manager's own host, another port: every spelling of 127.0.0.1.
    for (const char* host : {"127.0.0.1", "127.1", "2130706433", "0x7f.0.0.1"}) {
        // All four spellings mean the same address: 127 * 16777216 + 1 = 2130706433, and 0x7f is
        // 127. The link is therefore judged by the normalised host, and it is refused because of
        // its port, which the message adds to the host.
        cases.push_back({std::string("http://") + host + ":" + std::to_string(foreign.port()) +
                             "/subscriptions?page=2",
                         "Refusing to send an Azure credential to an unexpected host: 127.0.0.1:" +
                             std::to_string(foreign.port())});
    }
    for (const auto& c : cases) {
        // A fresh peer makes the count below belong to this row alone: exactly one request, for
        // the first page.
        FakeHttpServer peer;
        peer.server().Get("/subscriptions", [&](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"value":[)" + subscription("s-1", "Prod") + R"(],"nextLink":")" +
                                c.next_link + R"("})",
                            "application/json");
        });
        // Short timeouts: a token wrongly sent to the silent trap must not stall the test.
        AzureClient azure({login.base(), peer.base()},
                          {std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)});
        EXPECT_EQ(error_of([&] { azure.list_subscriptions("tok"); }), c.expected) << c.next_link;
        EXPECT_EQ(peer.seen().size(), 1u);
    }
    // Checked after all rows, so a single connection from any of them fails the test.
    EXPECT_EQ(foreign.connections(), 0);
}

// Retry-After is obeyed when it is a whole number of seconds that is not negative, with 60 as the
// upper limit: "120" waits 60 and "+5" waits 5. Otherwise, as for a date or "-3", the waits double
// from 2 to 4 to 8. Three retries follow the first request before the 429 is reported.
TEST_F(AzureClientTest, ThrottledDetailsWaitAsToldCappedAndBackOffOtherwise) {
    const struct {
        const char* name;
        std::optional<std::string> retry_after;
        std::vector<long> waits;
    } cases[] = {
        {"digits over the cap", "120", {60, 60, 60}},
        {"plus sign", "+5", {5, 5, 5}},
        {"absent", std::nullopt, {2, 4, 8}},
        {"http date", "Wed, 21 Oct 2015 07:28:00 GMT", {2, 4, 8}},
        {"negative", "-3", {2, 4, 8}},
    };
    for (const auto& c : cases) {
        FakeHttpServer peer;
        const std::string body =
            R"({"error":{"code":"TooManyRequests","message":"Rate limit exceeded."}})";
        peer.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
            res.status = 429;
            // The row without a value sends no header at all.
            if (c.retry_after) res.set_header("Retry-After", *c.retry_after);
            res.set_content(body, "application/json");
        });
        // The list is shared by the rows, so it is emptied before each one.
        waits.clear();
        // Built here and not by the fixture's client(), because the peer belongs to the row; the
        // waits are still recorded and not slept.
        AzureClient azure({login.base(), peer.base()}, {},
                          [this](std::chrono::seconds s) { waits.push_back(s.count()); });
        EXPECT_EQ(error_of([&] {
                      azure.get_resource_details("tok", "/subscriptions/s/resourceGroups/rg",
                                                 "2021-04-01");
                  }),
                  "Get resource details failed (429 Too Many Requests): " + body)
            << c.name;
        EXPECT_EQ(waits, c.waits) << c.name;
        // One first request and three retries make four.
        EXPECT_EQ(peer.seen().size(), 4u) << c.name;
    }
}

TEST_F(AzureClientTest, DetailsRecoverAfterThrottlingWithARealWait) {
    int calls = 0;
    arm.server().Get(".*", [&](const httplib::Request&, httplib::Response& res) {
        // Only the first request is throttled, asking for a wait of one second; the retry gets the
        // document.
        if (calls++ == 0) {
            res.status = 429;
            res.set_header("Retry-After", "1");
            return;
        }
        res.set_content(R"({"name":"vm1","properties":{"b":1,"a":2}})", "application/json");
    });
    AzureClient azure({login.base(), arm.base()}); // the real sleeper
    const auto start = std::chrono::steady_clock::now();
    const Json doc = azure.get_resource_details("tok", "/subscriptions/s/x", "2024-03-01");
    // Slightly below the full second, so that clock rounding cannot fail the test, yet far above
    // what a client that skipped the wait would need.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(950));
    EXPECT_EQ(doc.dump(), R"({"name":"vm1","properties":{"b":1,"a":2}})"); // Azure's own order
    // The entry at index 1 is the retry, which must repeat the same path and api-version.
    EXPECT_EQ(arm.seen().at(1).target, "/subscriptions/s/x?api-version=2024-03-01");
}

// Only a 429 leads to another attempt here. A 403, a 401, a redirect and an unreadable document
// each end the call at once.
TEST_F(AzureClientTest, DetailsFailuresAreNotRetriedAndRedirectsNotFollowed) {
    ConnectionTrap foreign;
    const std::string denied =
        R"({"error":{"code":"AuthorizationFailed","message":"The client does not have authorization to perform action 'Microsoft.Compute/virtualMachines/read'."}})";
    const std::string expired =
        R"({"error":{"code":"InvalidAuthenticationToken","message":"The access token has expired."}})";
    arm.server().Get("/denied", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 403;
        res.set_content(denied, "application/json");
    });
    arm.server().Get("/expired", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content(expired, "application/json");
    });
    // Points at the trap, so a client that followed the redirect would show up there as a
    // connection. The 302 is reported as a failure instead, with its empty body after the colon.
    arm.server().Get("/moved", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 302;
        res.set_header("Location", "http://127.0.0.1:" + std::to_string(foreign.port()) + "/steal");
    });
    // The status is 200 but the JSON breaks off, so the error comes from parsing and not from the
    // status.
    arm.server().Get("/broken", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"name\":", "application/json");
    });
    EXPECT_EQ(error_of([&] { client().get_resource_details("t", "/denied", "1"); }),
              "Get resource details failed (403 Forbidden): " + denied);
    EXPECT_EQ(error_of([&] { client().get_resource_details("t", "/expired", "1"); }),
              "Get resource details failed (401 Unauthorized): " + expired);
    EXPECT_EQ(error_of([&] { client().get_resource_details("t", "/moved", "1"); }),
              "Get resource details failed (302 Found): ");
    EXPECT_THAT(error_of([&] { client().get_resource_details("t", "/broken", "1"); }),
                StartsWith("Failed to parse resource details: "));
    // Four calls and four requests: none was repeated.
    EXPECT_EQ(arm.seen().size(), 4u);
    EXPECT_TRUE(waits.empty());
    EXPECT_EQ(foreign.connections(), 0);
}

// The id becomes part of the request address, so characters that would change its host or start a
// query or fragment are refused before anything is sent.
TEST_F(AzureClientTest, BadIdsAndVersionsFailBeforeAnyRequest) {
    const struct {
        std::string id, version, expected;
    } cases[] = {
        {"subscriptions/s", "1", "Invalid Azure resource id: must start with '/'"},
        {"", "1", "Invalid Azure resource id: must start with '/'"},
        {"//evil.example/x", "1",
         "Invalid Azure resource id: protocol-relative ids are not allowed"},
        {"/a?b", "1", "Invalid Azure resource id: unexpected character '?'"},
        {"/a#b", "1", "Invalid Azure resource id: unexpected character '#'"},
        {"/a@evil.example", "1", "Invalid Azure resource id: unexpected character '@'"},
        {"/a b", "1", "Invalid Azure resource id: unexpected character ' '"},
        {"/a\\b", "1", "Invalid Azure resource id: unexpected character '\\\\'"},
        {"/a\nb", "1", "Invalid Azure resource id: unexpected character '\\n'"},
        {"/a\x7f", "1", "Invalid Azure resource id: unexpected character '\\u{7f}'"},
        {"/a\xc2\x85", "1", "Invalid Azure resource id: unexpected character '\\u{85}'"},
        {"/a\x01", "1", "Invalid Azure resource id: unexpected character '\\u{1}'"},
        {"/ok", "", "Invalid Azure api-version"},
        {"/ok", "2023-01-01&x=1", "Invalid Azure api-version"},
        {"/ok", "2023=01", "Invalid Azure api-version"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { client().get_resource_details("t", c.id, c.version); }),
                  c.expected)
            << c.id << " / " << c.version;
    // No row got as far as a request.
    EXPECT_TRUE(arm.seen().empty());
}

// The counterpart to the refusals: the ü shows that an id may hold letters beyond ASCII, and the
// second version that a suffix such as -preview is allowed.
TEST_F(AzureClientTest, AcceptedIdsAndVersionsReachResourceManager) {
    arm.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    for (const char* version : {"2023-09-01", "2023-05-01-preview"})
        EXPECT_NO_THROW(
            client().get_resource_details("t", "/subscriptions/s/rg/Müller-vm", version));
    // One request for each version, so neither was refused on the way.
    EXPECT_EQ(arm.seen().size(), 2u);
}

// Front ends decide by the code: a rejected credential, a missing permission and
// throttling each read differently, whatever the reply's body quotes.
TEST_F(AzureClientTest, FailuresCarryTheCodeOfTheirStatus) {
    const std::string quoting =
        R"({"error":{"message":"on Microsoft.Network/virtualNetworks/vnet-throttled-01"}})";
    const auto details = [](AzureClient& c) {
        c.get_resource_details(
            "tok",
            "/subscriptions/s/resourceGroups/g/providers/Microsoft.Network/virtualNetworks/v",
            "2023-04-01");
    };
    const struct {
        const char* name;
        int status;
        std::function<void(AzureClient&)> call;
        ErrorCode code;
    } cases[] = {
        {"token 401", 401, [](AzureClient& c) { c.authenticate("t", "c", "s"); }, ErrorCode::Auth},
        {"token 400", 400, [](AzureClient& c) { c.authenticate("t", "c", "s"); },
         ErrorCode::General},
        {"listing 401", 401, [](AzureClient& c) { c.list_subscriptions("tok"); }, ErrorCode::Auth},
        {"listing 403", 403, [](AzureClient& c) { c.list_resources("tok", "s-1"); },
         ErrorCode::Forbidden},
        {"listing 429", 429, [](AzureClient& c) { c.list_resource_groups("tok", "s-1"); },
         ErrorCode::RateLimit},
        {"listing 500", 500, [](AzureClient& c) { c.list_subscriptions("tok"); },
         ErrorCode::General},
        {"details 404", 404, details, ErrorCode::NotFound},
        {"details 429 after its retries", 429, details, ErrorCode::RateLimit},
    };
    for (const auto& c : cases) {
        FakeHttpServer peer;
        const auto reply = [&](const httplib::Request&, httplib::Response& res) {
            res.status = c.status;
            res.set_content(quoting, "application/json");
        };
        peer.server().Get(".*", reply);
        peer.server().Post(".*", reply);
        AzureClient azure({peer.base(), peer.base()}, {}, [](std::chrono::seconds) {});
        EXPECT_EQ(error_code_from([&] { c.call(azure); }), c.code) << c.name;
    }
}

TEST_F(AzureClientTest, AStalledReplyEndsWithTheTimeoutText) {
    arm.server().Get(".*", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("{}", "application/json");
    });
    const http::Timeouts quick{std::chrono::milliseconds(2000), std::chrono::milliseconds(300)};
    EXPECT_EQ(error_of([&] { client(quick).get_resource_details("t", "/slow", "1"); }),
              "Failed to get resource details: the request timed out — try again");
    EXPECT_EQ(error_of([&] { client(quick).list_subscriptions("t"); }),
              "Failed to list subscriptions: the request timed out — try again");
    EXPECT_EQ(error_code_from([&] { client(quick).list_subscriptions("t"); }), ErrorCode::Timeout);
}

TEST_F(AzureClientTest, AnUnreachablePeerNamesTheStepAndTheClientsError) {
    const int port = ConnectionTrap().port(); // closed again: nothing listens there now
    AzureClient azure({"http://127.0.0.1:" + std::to_string(port), arm.base()});
    EXPECT_THAT(error_of([&] { azure.authenticate("t", "c", "s"); }),
                StartsWith("Authentication request failed: "));
    EXPECT_EQ(error_code_from([&] { azure.authenticate("t", "c", "s"); }), ErrorCode::Network);
}

} // namespace
