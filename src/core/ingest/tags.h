// The tag parser: a JSON object or a "key: value; key: value" text to a text map.
#pragma once

#include "core/ingest/rows.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::ingest {

// In first-seen order; a repeated key keeps its first position and its last value.
using Tags = std::vector<std::pair<std::string, std::string>>;

std::optional<Tags> parse_tags(const Cell& value);

// A text value as a tags cell would hold it.
std::optional<Tags> parse_tags_text(std::string_view text);

// {"key":"value",...}
std::string tags_json(const Tags& tags);

} // namespace vantrel::ingest
