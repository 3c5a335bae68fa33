#include "core/settings/ai_concurrency.h"

#include "core/error.h"
#include "core/settings/whole_number.h"

namespace vantrel::settings {

int parse_ai_concurrency(const std::string& value) {
    const auto figure = whole_number(value, 1, kMaxAiConcurrency);
    if (!figure) throw Error("ai_concurrency must be a whole number from 1 to 6");
    return *figure;
}

int ai_concurrency(const std::map<std::string, std::string>& settings) {
    auto it = settings.find(kAiConcurrencyKey);
    if (it == settings.end()) return kDefaultAiConcurrency;
    try {
        return parse_ai_concurrency(it->second);
    } catch (const Error&) {
        return kDefaultAiConcurrency;
    }
}

} // namespace vantrel::settings
