// Where the move rules link to: Microsoft's public move-support page, which the user may
// point elsewhere (a mirror, another language) with the "move_support_docs_url" setting.
#pragma once

#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kMoveSupportDocsUrlKey = "move_support_docs_url";
inline constexpr const char* kDefaultMoveSupportDocsUrl =
    "https://learn.microsoft.com/en-us/azure/azure-resource-manager/management/"
    "move-support-resources";

// The stored address when it is an http(s) address, else the default.
std::string move_support_docs_url(const std::map<std::string, std::string>& settings);

// True for an address the setting accepts: http:// or https:// followed by a host.
bool is_docs_address(const std::string& value);

} // namespace vantrel::settings
