/*
 * Measures and cuts UTF-8 text by counting the bytes that start a character, those other than
 * 10xxxxxx.
 */
#include "core/ai/agent/shorten.h"

namespace vantrel::ai::agent {

namespace {

bool continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

std::size_t char_count(std::string_view s) {
    std::size_t n = 0;
    for (char c : s)
        n += continues(c) ? 0 : 1;
    return n;
}

std::string shorten(std::string_view s, std::size_t n, std::string_view mark) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (continues(s[i])) continue;
        // Cuts where character n + 1 would start, so text of exactly n characters comes back whole
        // and unmarked.
        if (chars == n) return std::string(s.substr(0, i)).append(mark);
        ++chars;
    }
    return std::string(s);
}

} // namespace vantrel::ai::agent
