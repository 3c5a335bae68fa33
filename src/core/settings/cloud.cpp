#include "core/settings/cloud.h"

#include "core/error.h"

namespace vantrel::settings {

namespace {

std::string base_from(const std::map<std::string, std::string>& settings, const char* key) {
    auto it = settings.find(key);
    std::string base = it == settings.end() ? "" : it->second;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    const bool http = base.rfind("https://", 0) == 0 || base.rfind("http://", 0) == 0;
    if (!http || base.find_first_of("?#", 0) != std::string::npos ||
        base.find('/', base.find("//") + 2) != std::string::npos) {
        throw Error(std::string("The custom Azure cloud needs \"") + key +
                    "\" set to a base address such as https://host:port");
    }
    return base;
}

} // namespace

CloudEndpoints cloud_endpoints(const std::map<std::string, std::string>& settings) {
    auto it = settings.find(kAzureCloudKey);
    const std::string name = it == settings.end() || it->second.empty() ? "public" : it->second;
    if (name == "custom")
        return {base_from(settings, kAzureLoginBaseKey), base_from(settings, kAzureArmBaseKey)};
    for (const CloudChoice& c : kClouds)
        if (name == c.value) return {c.login_base, c.arm_base};
    throw Error("Unknown Azure cloud \"" + name + "\" (expected public, china, usgov or custom)");
}

} // namespace vantrel::settings
