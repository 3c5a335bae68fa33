// The HTTP client's own rules: HTTPS only except to loopback peers, the system proxy for
// everything else, status texts with their reason phrases.
#include "fakes/fake_http.h"
#include "host/http/http_client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace vantrel::host::http;
using vantrel::testing::ConnectionTrap;
using vantrel::testing::FakeHttpServer;

namespace {

const Peer kTestPeer{"The test peer", 1024 * 1024};

// Sets an environment variable for one scope.
struct EnvVar {
    std::string name;
    EnvVar(std::string n, const std::string& value) : name(std::move(n)) {
        // Uses the member, since the parameter n has already been moved from. The last argument
        // replaces an existing value.
        setenv(name.c_str(), value.c_str(), 1);
    }
    ~EnvVar() { unsetenv(name.c_str()); }
};

TEST(HttpClient, PlainHttpGoesOnlyToLoopbackPeers) {
    // Stands in for the system proxy and counts connections, so a request wrongly handed to it is
    // noticed.
    ConnectionTrap proxy;
    EnvVar http_proxy("http_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    const Client client(kTestPeer,
                        {std::chrono::milliseconds(500), std::chrono::milliseconds(500)});
    try {
        client.get(Url::parse("http://management.azure.com/subscriptions"), {});
        FAIL() << "plain HTTP to a remote host was sent";
    } catch (const TransportError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("only HTTPS is allowed"));
        // Tells a refusal by rule from an attempt that ran out of time.
        EXPECT_FALSE(e.timed_out());
    }
    EXPECT_EQ(proxy.connections(), 0);

    // A loopback peer is reached directly, never through the proxy.
    FakeHttpServer peer;
    peer.server().Get("/ok", [](const httplib::Request&, httplib::Response& res) {
        // The padding and the lower-case lookup below check that header values come back trimmed
        // and names match in any case.
        res.set_header("Retry-After", " 7 ");
        res.set_content("fine", "text/plain");
    });
    const Response r = client.get(Url::parse(peer.base() + "/ok"), {{"X-Test", "1"}});
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body, "fine");
    // The lookup yields a pointer, null when the header is absent, so the test must stop before
    // dereferencing it.
    ASSERT_NE(r.header("retry-after"), nullptr);
    EXPECT_EQ(*r.header("retry-after"), "7");
    EXPECT_EQ(peer.seen().at(0).header("X-Test"), "1");
    EXPECT_EQ(proxy.connections(), 0);
}

TEST(HttpClient, HttpsToOtherHostsUsesTheSystemProxy) {
    ConnectionTrap proxy; // accepts the connection and never answers
    EnvVar https_proxy("https_proxy", "http://127.0.0.1:" + std::to_string(proxy.port()));
    const Client client(kTestPeer,
                        {std::chrono::milliseconds(2000), std::chrono::milliseconds(400)});
    try {
        client.get(Url::parse("https://management.azure.com/subscriptions"), {});
        FAIL() << "the silent proxy answered";
    } catch (const TransportError& e) {
        // A timeout shows the request was let through and left waiting, unlike the immediate
        // refusal of plain HTTP.
        EXPECT_TRUE(e.timed_out()) << e.what();
    }
    EXPECT_EQ(proxy.connections(), 1);
}

// Whatever a name resolves to, nothing is sent to link-local space or a metadata service.
TEST(HttpClient, LinkLocalAndMetadataAddressesAreNeverConnectedTo) {
    // Turns the proxy off for every host, so the client would have to connect to these addresses
    // itself.
    EnvVar no_proxy("no_proxy", "*");
    const Client client(kTestPeer,
                        {std::chrono::milliseconds(2000), std::chrono::milliseconds(2000)});
    // Two addresses lie in the IPv4 link-local range, one with an unusual port, and the third is
    // IPv6 link-local. The fourth is a unique local address that a link-local check alone would
    // let pass, and the last is the first one in IPv4-mapped form.
    for (const char* url :
         {"https://169.254.169.254/latest/meta-data/", "https://169.254.0.1:8443/",
          "https://[fe80::1]/", "https://[fd00:ec2::254]/", "https://[::ffff:169.254.169.254]/"}) {
        try {
            client.get(Url::parse(url), {{"Authorization", "Bearer never-sent"}});
            ADD_FAILURE() << url << " answered";
        } catch (const TransportError& e) {
            // An unreachable address would also raise TransportError, so only the message proves
            // that the rule stopped it.
            EXPECT_THAT(e.what(), ::testing::HasSubstr("a link-local or cloud metadata address"))
                << url;
        }
    }
}

TEST(HttpClient, StatusTextsCarryTheReasonPhrase) {
    const std::pair<int, const char*> cases[] = {
        {200, "200 OK"},
        {302, "302 Found"},
        {400, "400 Bad Request"},
        {401, "401 Unauthorized"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {429, "429 Too Many Requests"},
        {500, "500 Internal Server Error"},
        {503, "503 Service Unavailable"},
        {599, "599"},
    };
    // The last case, 599, has no standard phrase and must give the bare number without a trailing
    // space.
    for (const auto& [status, text] : cases)
        EXPECT_EQ(status_text(status), text);
}

TEST(HttpClient, LoopbackHostsAreRecognisedExactly) {
    // The whole 127 block counts, not just its first address, and the IPv6 form keeps its URL
    // brackets.
    for (const char* host : {"127.0.0.1", "127.1.2.3", "localhost", "[::1]"})
        EXPECT_TRUE(is_loopback_host(host)) << host;
    // Near misses: the neighbouring block, loopback text as a mere prefix, three parts instead of
    // four, a part above 255, hexadecimal and empty. A wrong match would let plain HTTP go to
    // another host.
    for (const char* host : {"128.0.0.1", "127.0.0.1.evil.example", "localhost.evil.example",
                             "1270.0.0.1", "127.0.0", "127.0.0.256", "0x7f.0.0.1", ""})
        EXPECT_FALSE(is_loopback_host(host)) << host;
}

} // namespace
