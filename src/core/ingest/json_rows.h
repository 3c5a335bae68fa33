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

// The memory a parsed document may take, estimated while it is built: a fixed allowance
// plus a multiple of the text's size, so that a short text of many tiny values cannot
// expand to hundreds of times its size.
inline constexpr std::size_t kJsonBaseBudget = 16u * 1024 * 1024;
inline constexpr std::size_t kJsonBudgetPerByte = 10;

// Why parse_json refused a text that is otherwise well-formed JSON.
inline constexpr std::string_view kJsonNulMessage = "a text holds the NUL character";
inline constexpr std::string_view kJsonTooLargeMessage = "the document needs too much memory";

// Parses JSON text keeping member order; a repeated member keeps its first position and
// its last value. Returns nullopt with `message` set when the text is not acceptable:
// malformed, nested too deeply, over the memory budget, or holding a NUL character (as
// "\u0000"; it would cut names short wherever text is passed on as C strings).
std::optional<Json> parse_json(std::string_view text, std::string& message);

// The cell kind of a JSON value, and its text: the value itself for a text, the JSON form
// otherwise (integral numbers without a fraction).
CellKind json_kind(const Json& value);
std::string json_value_text(const Json& value);

// Throws vantrel::Error with the user-facing JSON failure text.
RowSet read_json_rows(std::string_view text);

} // namespace vantrel::ingest
