// What the endpoint settings' strict parser accepts, the HTTP client's URL parser must read
// as the same scheme, host and port: otherwise a checked setting could still send a request
// (and a key) somewhere else.
#include "core/error.h"
#include "core/settings/endpoint_cases.h"
#include "core/settings/endpoints.h"
#include "host/http/http_client.h"

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

TEST(EndpointAgreement, AcceptedAddressesMeanTheSameOriginToTheHttpClient) {
    int accepted = 0;
    for (const auto& c : vantrel::testing::kEndpointCases) {
        if (!c.accepted) continue;
        ++accepted;
        const settings::BaseAddress ours = settings::parse_base_address(c.text, "k");
        const auto theirs = host::http::Url::parse(c.text);
        EXPECT_EQ(ours.scheme, theirs.scheme()) << c.text;
        EXPECT_EQ(ours.host, theirs.host()) << c.text;
        EXPECT_EQ(ours.port, theirs.port()) << c.text;
        EXPECT_EQ(settings::is_loopback_host(ours.host), host::http::is_loopback_host(ours.host))
            << c.text;
    }
    EXPECT_GT(accepted, 5);
}

} // namespace
