// The host guard on its own: which URLs may carry a Resource Manager token.
#include "core/error.h"
#include "host/commands/azure/azure_client.h"
#include "host/commands/azure/azure_guard.h"

#include <gtest/gtest.h>

#include <span>

using namespace vantrel;
using namespace vantrel::host::azure;

namespace {

struct UrlCase {
    const char* url;
    const char* expected; // refusal text, or the normalised URL when accepted
    bool accepted;
};

void expect_validated(std::span<const UrlCase> cases, const ArmTarget& arm) {
    for (const auto& c : cases) {
        try {
            const auto url = validated_arm_url(c.url, arm);
            EXPECT_TRUE(c.accepted) << c.url;
            EXPECT_EQ(url.text(), c.expected) << c.url;
        } catch (const Error& e) {
            EXPECT_FALSE(c.accepted) << c.url;
            EXPECT_EQ(std::string(e.what()), c.expected) << c.url;
        }
    }
}

TEST(AzureGuard, HostileUrlFormsAreRefusedAndGoodOnesNormalised) {
    const ArmTarget arm = ArmTarget::from_base("https://management.azure.com");
    const UrlCase cases[] = {
        {"https://management.azure.com/subscriptions?api-version=2022-12-01&%24skiptoken=abc",
         "https://management.azure.com/subscriptions?api-version=2022-12-01&%24skiptoken=abc",
         true},
        {"https://MANAGEMENT.Azure.COM/subscriptions", "https://management.azure.com/subscriptions",
         true},
        {"https://management.azure.com:443/x", "https://management.azure.com:443/x", true},
        {"https://management.azure.com:8443/x",
         "Refusing to send an Azure credential to an unexpected host: management.azure.com:8443",
         false},
        {"https://evil.example/subscriptions",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
        {"http://management.azure.com/subscriptions",
         "Refusing to send an Azure credential over an unexpected scheme: http", false},
        {"https://management.azure.com@evil.example/",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
        {"https://management.azure.com:443@evil.example/",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
        {"https://evil.example#@management.azure.com/",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
        {"https://evil.example/#https://management.azure.com/",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
        {"https://management.azure.com.evil.example/",
         "Refusing to send an Azure credential to an unexpected host: "
         "management.azure.com.evil.example",
         false},
        {"https://20.37.158.0/subscriptions",
         "Refusing to send an Azure credential to an unexpected host: 20.37.158.0", false},
        {"https://[::1]/subscriptions",
         "Refusing to send an Azure credential to an unexpected host: [::1]", false},
        {"ftp://management.azure.com/x",
         "Refusing to send an Azure credential over an unexpected scheme: ftp", false},
        {"/subscriptions?api-version=1", "Refusing to call a malformed Azure URL", false},
        {"", "Refusing to call a malformed Azure URL", false},
        {"https://", "Refusing to call a malformed Azure URL", false},
    };
    expect_validated(cases, arm);
}

// A loopback peer has many spellings and many ports; only its own origin may get the token.
TEST(AzureGuard, TheWholeOriginCountsWhateverTheSpellingOfTheHost) {
    const ArmTarget arm = ArmTarget::from_base("http://127.0.0.1:8080");
    const UrlCase cases[] = {
        {"http://127.1:8080/x", "http://127.0.0.1:8080/x", true},
        {"http://2130706433:8080/x", "http://127.0.0.1:8080/x", true},
        {"http://0x7f.0.0.1:8080/x", "http://127.0.0.1:8080/x", true},
        {"http://127.0.0.1:8081/x",
         "Refusing to send an Azure credential to an unexpected host: 127.0.0.1:8081", false},
        {"http://127.1:9/x",
         "Refusing to send an Azure credential to an unexpected host: 127.0.0.1:9", false},
        {"http://2130706433/x",
         "Refusing to send an Azure credential to an unexpected host: 127.0.0.1:80", false},
        {"http://0x7f.0.0.1:08080/x", "http://127.0.0.1:8080/x", true},
        {"https://127.0.0.1:8080/x",
         "Refusing to send an Azure credential over an unexpected scheme: https", false},
        {"http://127.0.0.2:8080/x",
         "Refusing to send an Azure credential to an unexpected host: 127.0.0.2", false},
        // Another machine is named as such even when its scheme differs too.
        {"https://management.azure.com/subscriptions",
         "Refusing to send an Azure credential to an unexpected host: management.azure.com", false},
        {"ftp://evil.example:8080/x",
         "Refusing to send an Azure credential to an unexpected host: evil.example", false},
    };
    expect_validated(cases, arm);
}

TEST(AzureGuard, RetryAfterIsDigitsOnlyAndCapped) {
    const struct {
        const char* header; // null: absent
        int retries;
        long wait;
    } cases[] = {{"7", 0, 7},
                 {"+7", 0, 7},
                 {"0", 2, 0},
                 {"120", 0, 60},
                 {"99999999999999999999", 0, 60},
                 {nullptr, 0, 2},
                 {nullptr, 1, 4},
                 {nullptr, 2, 8},
                 {"7.5", 1, 4},
                 {" 7", 0, 2},
                 {"", 0, 2},
                 {"++7", 0, 2}};
    for (const auto& c : cases) {
        const std::string header = c.header ? c.header : "";
        EXPECT_EQ(throttle_wait(c.header ? &header : nullptr, c.retries).count(), c.wait)
            << (c.header ? c.header : "(absent)") << " retry " << c.retries;
    }
}

} // namespace
