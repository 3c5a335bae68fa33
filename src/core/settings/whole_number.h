// The one reading of a setting that holds a count: plain digits, no sign, spaces or
// leading junk, within a range. Every count setting checks its value through it, so the
// settings page, the command line and stored values agree on what is valid.
#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace vantrel::settings {

inline std::optional<int> whole_number(std::string_view value, int low, int high) {
    const bool digits =
        !value.empty() && value.size() <= 9 &&
        std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
    int figure = 0;
    if (!digits) return std::nullopt;
    std::from_chars(value.data(), value.data() + value.size(), figure);
    if (figure < low || figure > high) return std::nullopt;
    return figure;
}

} // namespace vantrel::settings
