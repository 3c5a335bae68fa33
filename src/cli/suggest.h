// "Did you mean": the closest known word to a mistyped command or option.
#pragma once

#include <string>
#include <vector>

namespace vantrel::cli {

// The candidate a typo most likely meant (a letter missing, extra, wrong or two swapped),
// or an empty text when none is close enough to be worth suggesting.
std::string closest_word(const std::string& word, const std::vector<std::string>& candidates);

} // namespace vantrel::cli
