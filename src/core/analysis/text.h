// Text helpers of the analysis rules: case folding for name, group and id comparisons,
// and the name segments the name-pattern rule compares.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::analysis {

// ASCII lower-casing; other bytes (UTF-8 sequences included) stay as they are.
std::string lower(std::string_view text);

struct NameSegments {
    // Number of parts the lower-cased name splits into on "-" and "_" (empty parts count).
    std::size_t count = 0;
    // The significant parts, in name order and with repetitions: longer than two
    // characters and none of "the", "and", "for".
    std::vector<std::string> significant;
};

NameSegments name_segments(std::string_view name);

} // namespace vantrel::analysis
