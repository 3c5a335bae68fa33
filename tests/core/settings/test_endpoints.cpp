// The strict parsers of the endpoint and count settings, and the table that names them.
#include "core/error.h"
#include "core/settings/cloud.h"
#include "core/settings/endpoint_cases.h"
#include "core/settings/endpoints.h"
#include "core/settings/known_settings.h"

#include <gtest/gtest.h>

#include <map>

using namespace vantrel;
using namespace vantrel::settings;

namespace {

// Each table row carries one expected string with two uses. For an accepted address it is the
// parsed parts joined by spaces, and for a refused one it is the message text that follows the
// quoted setting name.
TEST(EndpointSettings, AddressesAreParsedStrictlyAndNeverQuotedBack) {
    for (const auto& c : vantrel::testing::kEndpointCases) {
        try {
            const BaseAddress a = parse_base_address(c.text, "ai_openai_base");
            EXPECT_TRUE(c.accepted) << c.text;
            EXPECT_EQ(a.scheme + " " + a.host + " " + std::to_string(a.port) + " " + a.path,
                      c.expected)
                << c.text;
        } catch (const Error& e) {
            // Only refused rows may reach this point. The whole message is compared, so extra
            // text, such as the refused address itself, would fail the row.
            EXPECT_FALSE(c.accepted) << c.text;
            EXPECT_EQ(std::string(e.what()), std::string("\"ai_openai_base\" ") + c.expected)
                << c.text;
        }
    }
}

TEST(EndpointSettings, EveryEndpointKeyIsCheckedAndTheAzureBasesTakeNoPath) {
    for (const char* key : {"azure_login_base", "azure_arm_base", "ai_openai_base",
                            "ai_anthropic_base", "ai_compatible_base"}) {
        const EndpointSetting* s = find_endpoint_setting(key);
        ASSERT_NE(s, nullptr) << key;
        // In a URL everything before "@" is user info, so the host here is the name after it and
        // not the loopback address at the front.
        EXPECT_THROW(check_endpoint_setting(*s, "http://127.0.0.1:1@evil.example"), Error);
        EXPECT_NO_THROW(check_endpoint_setting(*s, "")) << "an empty value clears the setting";
        EXPECT_NO_THROW(check_endpoint_setting(*s, "https://host.example:8443/")) << key;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: the three "ai_" keys accept a path and the two "azure_" keys refuse one.
        const bool path_ok = std::string(key).rfind("ai_", 0) == 0;
        if (path_ok) {
            EXPECT_NO_THROW(check_endpoint_setting(*s, "https://gw.example/v1"));
        } else {
            EXPECT_THROW(check_endpoint_setting(*s, "https://gw.example/v1"), Error);
        }
    }
    EXPECT_EQ(find_endpoint_setting("ai_model"), nullptr);
}

// A value stored before the check existed is refused when it is used.
TEST(EndpointSettings, TheCustomCloudRefusesAStoredValueWithUserInfo) {
    // The login base is well formed, so the error has to come from the management base, which the
    // message check confirms.
    const std::map<std::string, std::string> stored = {
        {"azure_cloud", "custom"},
        {"azure_login_base", "http://127.0.0.1:9"},
        {"azure_arm_base", "http://127.0.0.1:1@evil.example"}};
    try {
        cloud_endpoints(stored);
        FAIL();
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "\"azure_arm_base\" must not contain user info (a name or "
                               "password before \"@\").");
    }
}

} // namespace

TEST(CountSettings, OnlyPlainDigitsWithinTheRangeAreAccepted) {
    struct Case {
        const char* key;
        const char* value;
        bool accepted;
    };
    // The accepted and refused neighbours pin the upper limits: 1024 and 1025, 6 and 7, 16 and 17.
    // Leading zeros are fine ("0010"), while 99999999999 does not fit in 32 bits and must be
    // refused rather than wrap into the range. Unlike an endpoint, a count may not be empty.
    const Case cases[] = {
        {"import_max_mb", "1", true},           {"import_max_mb", "1024", true},
        {"import_max_mb", "0010", true},        {"import_max_mb", "1025", false},
        {"import_max_mb", "0", false},          {"import_max_mb", "99999999999", false},
        {"ai_concurrency", "6", true},          {"ai_concurrency", "7", false},
        {"ai_concurrency", "-1", false},        {"discovery_concurrency", "16", true},
        {"discovery_concurrency", "17", false}, {"discovery_concurrency", " 5", false},
        {"discovery_concurrency", "+5", false}, {"discovery_concurrency", "5x", false},
        {"discovery_concurrency", "", false},   {"ai_concurrency", "2.5", false},
    };
    for (const Case& c : cases) {
        bool accepted = true;
        try {
            vantrel::settings::check_setting(c.key, c.value, {});
        } catch (const vantrel::Error& e) {
            accepted = false;
            // The message must name the setting that was refused.
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
        EXPECT_EQ(accepted, c.accepted) << c.key << " = '" << c.value << "'";
    }
}
