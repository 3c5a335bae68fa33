// Trimming, ASCII case folding and the dash of an empty value, the same everywhere: the
// C library's isspace and tolower follow the user's locale, which the desktop program sets,
// and would then change the bytes of UTF-8 text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::text {

// White space is ASCII space, tab, line feed, vertical tab, form feed and carriage return,
// and the Unicode spaces of UTF-8 text (no-break space, U+2000 to U+200A, U+FEFF, ...);
// every other byte, invalid UTF-8 included, is text.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);
// Nothing but white space, or empty.
bool is_blank(std::string_view s);

constexpr char ascii_lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char ascii_upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}
// Only A-Z and a-z change; every other byte stays as it is.
std::string ascii_lower(std::string_view s);
std::string ascii_upper(std::string_view s);

// What a table cell shows for no value: an em dash on screen and in reports; the command
// line passes "-" for terminals without the character.
inline constexpr std::string_view kDash = "\u2014";
// `value`, or `dash` when it is absent or empty.
std::string or_dash(const std::optional<std::string>& value, std::string_view dash = kDash);
std::string or_dash(const std::string& value, std::string_view dash = kDash);

} // namespace vantrel::text
