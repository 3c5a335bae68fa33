/*
 * Converts between text and doubles with from_chars and to_chars, which ignore the locale. Failure
 * is returned, not thrown: parse_number gives nullopt, fixed and general an empty string.
 */
#include "core/text/numbers.h"

#include <charconv>
#include <cmath>

namespace vantrel::text {

std::optional<double> parse_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars takes no leading "+", which the C readers do.
    if (text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text: "12abc" stops after "12" and is refused.
    if (end != text.data() + text.size()) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small to hold reads as zero, as the C readers have it; too large is refused.
        const auto e = text.find_first_of("eE");
        // The spelling tells underflow from overflow: "1e-400" has a negative exponent and gives
        // 0, "1e400" gives nothing.
        const bool tiny = e != std::string_view::npos
                              ? text.substr(e + 1).starts_with('-')
                              : text.find_first_not_of("-0.") == std::string_view::npos ||
                                    text.substr(text.front() == '-').starts_with("0.");
        if (!tiny) return std::nullopt;
        return text.front() == '-' ? -0.0 : 0.0;
    }
    // A lone "+" is empty by now and fails here, as do "inf" and "nan", which from_chars accepts.
    if (error != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string fixed(double value, int decimals) {
    char buf[64];
    // A result longer than the buffer, such as 1e100 in fixed form, gives an empty string.
    const auto [end, error] =
        std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return error == std::errc() ? std::string(buf, end) : std::string();
}

std::string general(double value, std::optional<int> digits) {
    char buf[64];
    const auto [end, error] =
        digits ? std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, *digits)
               : std::to_chars(buf, buf + sizeof buf, value);
    return error == std::errc() ? std::string(buf, end) : std::string();
}

} // namespace vantrel::text
