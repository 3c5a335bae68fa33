// Mapping rows to parsed resources: columns found by alias once per distinct column list,
// normalised types, parsed tags, the remaining columns as properties, duplicate ids dropped.
#pragma once

#include "core/ingest/rows.h"
#include "core/ingest/tags.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::ingest {

enum class Field { Name, Type, ResourceGroup, Subscription, Location, Sku, ResourceId, TagList };
inline constexpr std::size_t kFieldCount = 8;

// The column index found for each field in one column list (-1: none), by the aliases.
std::array<int, kFieldCount> find_columns(const std::vector<std::string>& columns);

// The columns found in one column list, and the columns left over as properties.
struct RowMapping {
    std::array<int, kFieldCount> field{};
    std::vector<std::uint32_t> property_columns;
};

struct ParsedResource {
    std::string name, type;
    std::optional<std::string> resource_group, subscription, location, sku, azure_resource_id;
    std::optional<Tags> tags;
    // The row as read; the ParseResult that made this resource keeps it. Its JSON texts
    // (raw data, properties) are written only when the resource is stored.
    const Row* row = nullptr;
    const std::vector<std::string>* columns = nullptr;
    const RowMapping* mapping = nullptr;
};

struct ParseResult {
    std::vector<ParsedResource> resources;
    std::size_t duplicates_skipped = 0;
    std::optional<std::string> skipped_rows_warning;
    // What the resources point into.
    std::shared_ptr<const RowSet> rows;
    std::shared_ptr<const class RowMapper> mapper;
};

// Maps rows one at a time, for readers that hand each row on before reading the next; the
// rules are map_rows's. Duplicates are found across every row it has mapped.
class RowMapper {
public:
    // `expected_rows`, an upper bound of the rows to come, sizes the duplicate table once.
    explicit RowMapper(std::size_t expected_rows);
    ~RowMapper();
    RowMapper(const RowMapper&) = delete;
    RowMapper& operator=(const RowMapper&) = delete;

    // The row's resource, or nullopt for a row without name and type or with an id already
    // seen. It points at `row` and `columns` and at a mapping the mapper keeps.
    std::optional<ParsedResource> map(const Row& row, const std::vector<std::string>& columns);
    std::size_t duplicates_skipped() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

ParseResult map_rows(RowSet rows);

// Every other column with a value, under its own name ("__proto__", "constructor" and
// "prototype" left out), as a compact JSON object; nullopt when none remains.
std::optional<std::string> properties_json(const ParsedResource& r);

// The row exactly as read, as a compact JSON object.
std::string raw_data_json(const ParsedResource& r);

} // namespace vantrel::ingest
