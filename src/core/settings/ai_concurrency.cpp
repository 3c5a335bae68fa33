#include "core/settings/ai_concurrency.h"

#include "core/error.h"

namespace vantrel::settings {

int parse_ai_concurrency(const std::string& value) {
    const bool digit = value.size() == 1 && value[0] >= '1' && value[0] <= '9';
    const int figure = digit ? value[0] - '0' : 0;
    if (figure < 1 || figure > kMaxAiConcurrency)
        throw Error("ai_concurrency must be a whole number from 1 to 6");
    return figure;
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
