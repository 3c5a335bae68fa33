// The inventory as AI prompts carry it: cleaned cells, the resource table with its row
// cap, rule findings and per-type counts. Shared by the summary and the section prompts.
#pragma once

#include "core/store/records.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::ai {

inline constexpr std::size_t kPromptRowCap = 300;

// Absent -> "-"; "|" -> "/"; runs of white space -> one space; trimmed; empty -> "-".
// Every scanned value placed in a prompt goes through it, so no value can break the table
// or smuggle line structure into the prompt.
std::string clean_cell(const store::OptText& value);
inline std::string clean_cell(const std::string& value) {
    return clean_cell(store::OptText(value));
}

// Normalised type -> number of resources, in order of first appearance.
using TypeCounts = std::vector<std::pair<std::string, std::int64_t>>;
TypeCounts type_counts(const std::vector<store::Resource>& resources);

// The short texts of the inventory rules, in their fixed order.
std::vector<std::string> rule_findings(const std::vector<store::Resource>& resources);

// "| name | type | group | location | sku |" lines, one per resource up to the row cap,
// then, when rows were cut, a blank line and the note counting the omitted ones by type.
// No trailing line feed.
std::string resource_table_rows(const std::vector<store::Resource>& resources);
// The same over a selection of the inventory, without copying it.
std::string resource_table_rows(const std::vector<const store::Resource*>& resources);

} // namespace vantrel::ai
