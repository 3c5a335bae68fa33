// Mapping rows to parsed resources: columns found by alias once per distinct column list,
// normalised types, parsed tags, the remaining columns as properties, duplicate ids dropped.
#pragma once

#include "core/ingest/rows.h"
#include "core/ingest/tags.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::ingest {

enum class Field { Name, Type, ResourceGroup, Subscription, Location, Sku, ResourceId, Tags };
inline constexpr std::size_t kFieldCount = 8;

// The column index found for each field in one column list (-1: none), by the aliases.
std::array<int, kFieldCount> find_columns(const std::vector<std::string>& columns);

struct ParsedResource {
    std::string name, type;
    std::optional<std::string> resource_group, subscription, location, sku, azure_resource_id;
    std::optional<Tags> tags;
    std::optional<std::string> properties; // compact JSON object
    std::string raw_data;                  // the row as read, compact JSON object
};

struct ParseResult {
    std::vector<ParsedResource> resources;
    std::size_t duplicates_skipped = 0;
    std::optional<std::string> skipped_rows_warning;
};

ParseResult map_rows(const RowSet& rows);

} // namespace vantrel::ingest
