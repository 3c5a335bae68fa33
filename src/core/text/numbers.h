// Numbers read from and written into texts the same way under every locale: the desktop
// program runs with the user's locale, under which strtod and printf would read "0.5" as 0
// and write 1.5 as "1,5".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::text {

// The whole text as a finite number in the C form ("-1.5e3"); nothing otherwise.
std::optional<double> parse_number(std::string_view text);

// `value` with exactly `decimals` digits after the point ("2.0" for 2 with one).
std::string fixed(double value, int decimals);

// `value` in the shortest form that reads back as the same double, at most `digits`
// significant digits when given ("0.75", "1e+20").
std::string general(double value, std::optional<int> digits = std::nullopt);

} // namespace vantrel::text
