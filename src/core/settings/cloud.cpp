#include "core/settings/cloud.h"

#include "core/error.h"
#include "core/settings/endpoints.h"

namespace vantrel::settings {

namespace {

std::string base_from(const std::map<std::string, std::string>& settings, const char* key) {
    auto it = settings.find(key);
    std::string base = it == settings.end() ? "" : it->second;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    if (base.empty()) {
        throw Error(std::string("The custom Azure cloud needs \"") + key +
                    "\" set to a base address such as https://host:port");
    }
    // The same check as when the value was set: a value stored before it existed, or by
    // another program, is not trusted either.
    const EndpointSetting* setting = find_endpoint_setting(key);
    check_endpoint_setting(*setting, base);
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
