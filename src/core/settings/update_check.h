// The "update_check_on_start" setting: whether the desktop program asks the update host for
// a newer version once after it starts. A build without an update host never asks,
// whatever the setting says.
#pragma once

#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kUpdateCheckOnStartKey = "update_check_on_start";
inline constexpr const char* kDefaultUpdateCheckOnStart = "true";

// "true" or "false"; throws vantrel::Error otherwise.
bool parse_update_check_on_start(const std::string& value);

// The stored choice; the default (on) when absent or unreadable.
bool update_check_on_start(const std::map<std::string, std::string>& settings);

} // namespace vantrel::settings
