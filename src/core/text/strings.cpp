/*
 * Trims and tests white space by matching UTF-8 byte sequences, changes the case of ASCII letters
 * and puts a dash in place of missing values. The trimming functions step over one encoded
 * character at a time through space_at and space_before, and return views into the caller's text,
 * which must outlive them.
 */
#include "core/text/strings.h"

#include <cstddef>

namespace vantrel::text {

namespace {

// Length of a white-space character encoded at s[i], or 0.
std::size_t space_at(std::string_view s, std::size_t i) {
    // char may be signed, so the bytes are compared as unsigned; otherwise 0xC2 and above would
    // not match.
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;
    if (i + 2 >= s.size()) return 0;
    const auto b = static_cast<unsigned char>(s[i + 1]);
    const auto d = static_cast<unsigned char>(s[i + 2]);
    if (c == 0xE1 && b == 0x9A && d == 0x80) return 3; // U+1680
    // U+2000 to U+200A, U+2028, U+2029 and U+202F; U+200B, ending in 0x8B, stays text.
    if (c == 0xE2 && b == 0x80 && ((d >= 0x80 && d <= 0x8A) || d == 0xA8 || d == 0xA9 || d == 0xAF))
        return 3;
    if (c == 0xE2 && b == 0x81 && d == 0x9F) return 3; // U+205F
    if (c == 0xE3 && b == 0x80 && d == 0x80) return 3; // U+3000
    if (c == 0xEF && b == 0xBB && d == 0xBF) return 3; // U+FEFF
    return 0;
}

// Length of a white-space character that ends at s[end - 1], or 0.
std::size_t space_before(std::string_view s, std::size_t end) {
    for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
        // The length must match exactly, so the character ends right at `end`. For C2 A0, length 1
        // sees a bare A0 and fails, and length 2 matches.
        if (space_at(s, end - len) == len) return len;
    }
    return 0;
}

} // namespace

std::string_view trim_start(std::string_view s) {
    std::size_t begin = 0;
    while (begin < s.size()) {
        const std::size_t n = space_at(s, begin);
        if (!n) break;
        begin += n;
    }
    return s.substr(begin);
}

std::string_view trim_end(std::string_view s) {
    std::size_t end = s.size();
    while (end > 0) {
        const std::size_t n = space_before(s, end);
        if (!n) break;
        end -= n;
    }
    return s.substr(0, end);
}

std::string_view trim(std::string_view s) {
    return trim_end(trim_start(s));
}

bool is_blank(std::string_view s) {
    return trim_start(s).empty();
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ascii_lower(c);
    return out;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ascii_upper(c);
    return out;
}

std::string or_dash(const std::optional<std::string>& value, std::string_view dash) {
    // A present value goes through the string overload, so a present but empty one becomes the
    // dash too.
    return value ? or_dash(*value, dash) : std::string(dash);
}

std::string or_dash(const std::string& value, std::string_view dash) {
    return value.empty() ? std::string(dash) : value;
}

} // namespace vantrel::text
