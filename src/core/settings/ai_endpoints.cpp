#include "core/settings/ai_endpoints.h"

#include "core/text/strings.h"

namespace vantrel::settings {

namespace {

std::string setting_or(const std::map<std::string, std::string>& settings, const char* key,
                       const char* fallback) {
    auto it = settings.find(key);
    std::string base = it == settings.end() || it->second.empty() ? fallback : it->second;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base;
}

} // namespace

const AiEndpointSetting* find_ai_endpoint_setting(const std::string& key) {
    for (const AiEndpointSetting& s : kAiEndpointSettings)
        if (key == s.key) return &s;
    return nullptr;
}

AiEndpoints ai_endpoints(const std::map<std::string, std::string>& settings) {
    const auto& t = kAiEndpointSettings;
    return {setting_or(settings, t[0].key, t[0].default_base),
            setting_or(settings, t[1].key, t[1].default_base),
            setting_or(settings, t[2].key, t[2].default_base)};
}

std::string checked_ai_base(const AiEndpoints& endpoints, const std::string& provider) {
    const auto& t = kAiEndpointSettings;
    const bool anthropic = provider == t[1].provider, compatible = provider == t[2].provider;
    const std::string& base = anthropic    ? endpoints.anthropic_base
                              : compatible ? endpoints.compatible_base
                                           : endpoints.openai_base;
    const char* key = anthropic ? t[1].key : compatible ? t[2].key : t[0].key;
    check_endpoint_setting(*find_endpoint_setting(key), base);
    return base;
}

std::string ai_endpoint_url(const std::string& base, const std::string& v1_path) {
    std::string b = base;
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    const std::string v1 = "/v1";
    if (b.size() >= v1.size() && b.compare(b.size() - v1.size(), v1.size(), v1) == 0 &&
        v1_path.rfind(v1 + "/", 0) == 0)
        return b + v1_path.substr(v1.size());
    return b + v1_path;
}

std::string address_host(const std::string& url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string::npos) return {};
    const std::string scheme = text::ascii_lower(url.substr(0, scheme_end));
    if (scheme != "http" && scheme != "https") return {};
    std::string authority = url.substr(scheme_end + 3);
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string::npos)
        authority = authority.substr(at + 1);
    std::string host;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return {};
        host = authority.substr(0, close + 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    return text::ascii_lower(host);
}

} // namespace vantrel::settings
