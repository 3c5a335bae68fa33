// Markdown written by a model, made safe to hand to another program's Markdown viewer:
// the same rules as the program's own screen, so an exported file carries no markup and no
// active address.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::report {

// Raw HTML (blocks and inline tags) is removed. Links keep only http, https and mailto
// addresses, and "#..." places in the same document; any other link becomes its text.
// Images are never kept as images, so no viewer fetches anything when the file is opened:
// an http or https image becomes a plain link to its address with the alt text as its text
// (the address itself when there is none); any other image becomes its alt text. Text
// with none of these comes back byte for byte; otherwise the cleaned document is written
// out again as CommonMark.
std::string safe_markdown(std::string_view markdown);

} // namespace vantrel::report
