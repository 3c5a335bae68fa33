// Reads the top-level members of a JSON object text without building the document: a
// strict scan that accepts exactly the texts the JSON library accepts, for passes that
// look at a few members of every stored row (tens of thousands per run).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace vantrel::discovery {

// Calls `member(key, value)` for each top-level member in document order, `value` being
// the decoded text of a string value or nullptr for any other value. Returns false, after
// possibly some calls, when the text is not one valid JSON object.
bool scan_object_members(
    std::string_view text,
    const std::function<void(std::string_view key, const std::string* value)>& member);

} // namespace vantrel::discovery
