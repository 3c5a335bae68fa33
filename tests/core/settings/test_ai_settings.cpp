// AI provider settings, the model catalogue, key provider detection and cloud endpoints.
#include "core/error.h"
#include "core/settings/ai_settings.h"
#include "core/settings/cloud.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::settings;

namespace {

// Otherwise the provider's recommended model, never merely its first (most expensive) one.
TEST(AiSettings, ThePageShowsTheStoredModelOnlyWhenItBelongsToTheProvider) {
    using S = std::map<std::string, std::string>;
    const struct {
        S stored;
        const char* provider;
        const char* model;
    } cases[] = {
        {{}, "openai", "gpt-5.6-terra"},
        {{{"ai_provider", "anthropic"}}, "anthropic", "claude-sonnet-5"},
        {{{"ai_provider", "anthropic"}, {"ai_model", "gpt-5.5"}}, "anthropic", "claude-sonnet-5"},
        {{{"ai_provider", "openai-compatible"}}, "openai-compatible", ""},
        {{{"ai_provider", "openai-compatible"}, {"ai_model", "llama-3.1-8b"}},
         "openai-compatible",
         "llama-3.1-8b"},
        {{{"ai_provider", "anthropic"}, {"ai_model", "claude-sonnet-5"}},
         "anthropic",
         "claude-sonnet-5"},
        {{{"ai_model", "gpt-5.5"}}, "openai", "gpt-5.5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(provider_setting(c.stored), c.provider);
        EXPECT_EQ(model_for_page(c.stored), c.model);
    }
    EXPECT_EQ(recommended_model("openai"), "gpt-5.6-terra");
    EXPECT_EQ(recommended_model("anthropic"), "claude-sonnet-5");
    EXPECT_EQ(recommended_model("mistral"), "gpt-5.6-terra");
    EXPECT_EQ(default_model("anthropic"), "claude-sonnet-5");
    EXPECT_EQ(default_model("openai-compatible"), "");
    EXPECT_EQ(models_for("anthropic").size(), 4u);
    EXPECT_STREQ(models_for("anthropic").back().label, "Claude Haiku 4.5");
}

TEST(AiSettings, KeyProviderDetectionTestsTheLongerPrefixFirst) {
    EXPECT_EQ(detect_key_provider("sk-ant-api03-abcd"), "anthropic");
    EXPECT_EQ(detect_key_provider("sk-proj-abcd"), "openai");
    EXPECT_EQ(detect_key_provider("sk-abcd"), "openai");
    EXPECT_EQ(detect_key_provider("key-abcd"), std::nullopt);
    EXPECT_EQ(detect_key_provider(""), std::nullopt);
}

TEST(CloudSettings, EndpointsFollowTheChosenCloud) {
    using S = std::map<std::string, std::string>;
    EXPECT_EQ(cloud_endpoints({}).arm_base, "https://management.azure.com");
    EXPECT_EQ(cloud_endpoints({{"azure_cloud", "public"}}).login_base,
              "https://login.microsoftonline.com");
    EXPECT_EQ(cloud_endpoints({{"azure_cloud", "usgov"}}).arm_base,
              "https://management.usgovcloudapi.net");
    EXPECT_EQ(cloud_endpoints({{"azure_cloud", "china"}}).login_base,
              "https://login.chinacloudapi.cn");
    const auto custom = cloud_endpoints({{"azure_cloud", "custom"},
                                         {"azure_login_base", "http://127.0.0.1:8443/"},
                                         {"azure_arm_base", "https://arm.example:9443"}});
    EXPECT_EQ(custom.login_base, "http://127.0.0.1:8443");
    EXPECT_EQ(custom.arm_base, "https://arm.example:9443");

    const S refused[] = {
        {{"azure_cloud", "custom"}, {"azure_arm_base", "https://arm.example"}},
        {{"azure_cloud", "custom"},
         {"azure_login_base", "ftp://x"},
         {"azure_arm_base", "https://a"}},
        {{"azure_cloud", "custom"},
         {"azure_login_base", "https://x/path"},
         {"azure_arm_base", "https://a"}},
        {{"azure_cloud", "custom"},
         {"azure_login_base", "https://x?q"},
         {"azure_arm_base", "https://a"}},
        {{"azure_cloud", "mars"}},
    };
    for (const S& s : refused)
        EXPECT_THROW(cloud_endpoints(s), Error);
}

} // namespace
