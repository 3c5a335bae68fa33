// JSON row extraction: an array's object elements, or the first of "value", "data",
// "resources" holding an array, or the object itself as the single row.
#pragma once

#include "core/ingest/rows.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>

namespace vantrel::ingest {

using Json = nlohmann::ordered_json;

// Deeper documents are refused so that no later step recurses without bound.
inline constexpr std::size_t kMaxJsonDepth = 256;

// Parses JSON text keeping member order; a repeated member keeps its first position and
// its last value. Returns nullopt with `message` set when the text is not acceptable.
std::optional<Json> parse_json(std::string_view text, std::string& message);

// The cell kind of a JSON value, and its text: the value itself for a text, the JSON form
// otherwise (integral numbers without a fraction).
CellKind json_kind(const Json& value);
std::string json_value_text(const Json& value);

// Throws vantrel::Error with the user-facing JSON failure text.
RowSet read_json_rows(std::string_view text);

} // namespace vantrel::ingest
