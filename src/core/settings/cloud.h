// Which Azure cloud the program talks to: the "azure_cloud" setting and, for a custom
// cloud, its two base addresses.
#pragma once

#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kAzureCloudKey = "azure_cloud";
inline constexpr const char* kAzureLoginBaseKey = "azure_login_base";
inline constexpr const char* kAzureArmBaseKey = "azure_arm_base";

struct CloudChoice {
    const char* value;
    const char* label;
    const char* login_base;
    const char* arm_base;
};

// "public" first: it applies when the setting is absent.
inline constexpr CloudChoice kClouds[] = {
    {"public", "Azure (global)", "https://login.microsoftonline.com",
     "https://management.azure.com"},
    {"china", "Azure China", "https://login.chinacloudapi.cn",
     "https://management.chinacloudapi.cn"},
    {"usgov", "Azure US Government", "https://login.microsoftonline.us",
     "https://management.usgovcloudapi.net"},
    {"custom", "Custom endpoints", "", ""},
};

struct CloudEndpoints {
    std::string login_base; // identity platform, without a trailing "/"
    std::string arm_base;   // Resource Manager; the token scope is this + "/.default"
};

// Reads the cloud settings. Throws vantrel::Error for an unknown cloud name or a custom
// cloud whose base addresses are missing or not http(s) addresses.
CloudEndpoints cloud_endpoints(const std::map<std::string, std::string>& settings);

} // namespace vantrel::settings
