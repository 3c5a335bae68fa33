// The settings that hold a service's base address, and the one strict parser every such
// value passes when it is set and when it is used: https (plain http only for this
// computer), no user info, query or fragment, and nothing two URL parsers could read two
// ways. Strict by allow-list, so what it accepts any URL parser reads as the same origin.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::settings {

struct EndpointSetting {
    const char* key;
    bool allows_path; // a gateway may sit under a path; the Azure bases are bare origins
};

// Every endpoint setting by key: a new one is added here and is then checked by name.
inline constexpr EndpointSetting kEndpointSettings[] = {
    {"azure_login_base", false}, {"azure_arm_base", false},    {"ai_openai_base", true},
    {"ai_anthropic_base", true}, {"ai_compatible_base", true},
};

const EndpointSetting* find_endpoint_setting(std::string_view key);

struct BaseAddress {
    std::string scheme; // "https", or "http" for a loopback host
    std::string host;   // lower-case; an IPv6 literal keeps its brackets
    int port = 0;       // the effective port
    std::string path;   // empty or starting with "/"
};

// Throws vantrel::Error naming `key` and what is wrong. The value itself is never quoted
// back: it may carry a password in its user info.
BaseAddress parse_base_address(std::string_view text, std::string_view key);

// Checks a value for the endpoint setting `setting`; an empty value clears the setting.
void check_endpoint_setting(const EndpointSetting& setting, std::string_view value);

// "localhost", 127.0.0.0/8 as a dotted quad, or "[::1]" (lower-case input).
bool is_loopback_host(std::string_view host);

} // namespace vantrel::settings
