#include "core/analysis/text.h"

namespace vantrel::analysis {

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

namespace {

// Length as a count of UTF-16 code units, so that a segment of accented letters is as
// long as it reads, not as many bytes as it takes.
std::size_t text_length(std::string_view s) {
    std::size_t n = 0;
    for (unsigned char c : s) {
        if ((c & 0xC0) == 0x80) continue;
        n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

} // namespace

bool is_significant_segment(std::string_view part) {
    return text_length(part) > 2 && part != "the" && part != "and" && part != "for";
}

} // namespace vantrel::analysis
