// The "ai_concurrency" setting: how many sections a documentation run asks the model for at
// the same time (1 writes them one after another).
#pragma once

#include <map>
#include <string>

namespace vantrel::settings {

inline constexpr const char* kAiConcurrencyKey = "ai_concurrency";
inline constexpr int kDefaultAiConcurrency = 3;
inline constexpr int kMaxAiConcurrency = 6;

// A whole number from 1 to 6, digits only; throws vantrel::Error otherwise.
int parse_ai_concurrency(const std::string& value);

// The configured figure; 3 when the setting is absent or not a valid figure.
int ai_concurrency(const std::map<std::string, std::string>& settings);

} // namespace vantrel::settings
