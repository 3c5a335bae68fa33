// How token usage records read on screen: operation and provider display names.
#pragma once

#include <optional>
#include <string>

namespace vantrel::ai {

// "summary" -> "Environment Summary", ...; an unknown operation shows as it is.
std::string operation_display_name(const std::string& operation);
// "openai" -> "OpenAI", ...; another value as it is; none -> "—".
std::string provider_display_name(const std::optional<std::string>& provider);

} // namespace vantrel::ai
