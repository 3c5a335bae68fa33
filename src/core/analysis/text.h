// Text helpers of the analysis rules: the name segments the name-pattern rule compares
// (case folding is text::ascii_lower).
#pragma once

#include <string>
#include <string_view>

namespace vantrel::analysis {

// Whether a lower-cased part of a name counts for the name-pattern rule: longer than two
// characters and none of "the", "and", "for".
bool is_significant_segment(std::string_view part);

// Calls visit(part) for every part of a lower-cased name split on "-" and "_", empty parts
// included, in name order.
template <typename Visit> void for_each_name_part(std::string_view folded, Visit visit) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= folded.size(); ++i) {
        if (i < folded.size() && folded[i] != '-' && folded[i] != '_') continue;
        visit(folded.substr(start, i - start));
        start = i + 1;
    }
}

} // namespace vantrel::analysis
