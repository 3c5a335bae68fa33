// Shortening texts by characters (code points of UTF-8), never inside a character, as the
// tool results and the step labels do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel::ai::agent {

// Number of characters; every byte that does not continue a sequence counts as one.
std::size_t char_count(std::string_view s);

// `s` when it has at most `n` characters, else its first `n` characters followed by `mark`.
std::string shorten(std::string_view s, std::size_t n, std::string_view mark = "…");

} // namespace vantrel::ai::agent
