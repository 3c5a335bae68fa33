#include "core/ingest/mapping.h"

#include "core/ingest/json_rows.h"
#include "core/ingest/text.h"
#include "core/ingest/type_vocabulary.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::ingest {

namespace {

using Aliases = std::vector<std::string_view>;

const std::array<Aliases, kFieldCount> kAliases = {
    Aliases{"name", "resource_name", "resourcename", "display_name", "displayname"},
    Aliases{"type", "resource_type", "resourcetype", "kind"},
    Aliases{"resourcegroup", "resource_group", "resource group", "rg", "group"},
    Aliases{"subscription", "subscriptionid", "subscription_id", "subscription name",
            "subscriptionname"},
    Aliases{"location", "region", "azureregion", "azure_region"},
    Aliases{"sku", "vm_size", "vmsize", "vm size", "sku_name", "skuname", "size", "tier"},
    Aliases{"id", "resourceid", "resource_id", "resource id", "azure_id"},
    Aliases{"tags", "tag"},
};

bool excluded_from_containment(std::string_view alias) {
    return alias.size() < 3 || alias == "size" || alias == "tag" || alias == "tags" ||
           alias == "group";
}

bool reserved_member(std::string_view name) {
    return name == "__proto__" || name == "constructor" || name == "prototype";
}

struct Mapping {
    std::array<int, kFieldCount> field{};
    std::vector<std::uint32_t> property_columns;
};

Mapping make_mapping(const std::vector<std::string>& columns) {
    Mapping m;
    m.field = find_columns(columns);
    std::vector<bool> used(columns.size(), false);
    for (int c : m.field)
        if (c >= 0) used[static_cast<std::size_t>(c)] = true;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (!used[c] && !reserved_member(columns[c]))
            m.property_columns.push_back(static_cast<std::uint32_t>(c));
    return m;
}

// A SKU object ({name, tier}) reads as its name, else its tier.
std::optional<std::string> sku_of_object(const std::string& json_text) {
    std::string message;
    const auto doc = parse_json(json_text, message);
    if (!doc || !doc->is_object()) return std::nullopt;
    for (const char* member : {"name", "tier"}) {
        auto it = doc->find(member);
        if (it != doc->end() && !it->is_null()) {
            const std::string text(trim(cell_from_json(*it).text));
            if (!text.empty()) return text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> field_text(const Row& row, int column, Field field) {
    if (column < 0) return std::nullopt;
    const Cell& cell = row.cells[static_cast<std::size_t>(column)];
    if (cell.kind == CellKind::Null) return std::nullopt;
    if (cell.kind == CellKind::Json && field == Field::Sku) {
        if (auto sku = sku_of_object(cell.text)) return sku;
    }
    const std::string_view t = trim(cell.text);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

void append_cell_json(std::string& out, const Cell& cell) {
    if (cell.kind == CellKind::Text)
        append_json_string(out, cell.text);
    else
        out += cell.text;
}

std::string object_json(const std::vector<std::string>& columns, const Row& row) {
    std::string out = "{";
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c) out.push_back(',');
        append_json_string(out, columns[c]);
        out.push_back(':');
        append_cell_json(out, row.cells[c]);
    }
    out.push_back('}');
    return out;
}

std::optional<std::string> properties_json(const std::vector<std::string>& columns, const Row& row,
                                           const Mapping& m) {
    std::string out;
    for (std::uint32_t c : m.property_columns) {
        const Cell& cell = row.cells[c];
        if (cell.kind == CellKind::Null || (cell.kind == CellKind::Text && cell.text.empty()))
            continue;
        out.push_back(out.empty() ? '{' : ',');
        append_json_string(out, columns[c]);
        out.push_back(':');
        append_cell_json(out, cell);
    }
    if (out.empty()) return std::nullopt;
    out.push_back('}');
    return out;
}

} // namespace

std::array<int, kFieldCount> find_columns(const std::vector<std::string>& columns) {
    std::vector<std::string> lowered;
    lowered.reserve(columns.size());
    for (const std::string& c : columns)
        lowered.push_back(ascii_lower(trim(c)));
    std::array<int, kFieldCount> found{};
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        found[f] = -1;
        for (std::string_view alias : kAliases[f]) {
            for (std::size_t c = 0; c < lowered.size() && found[f] < 0; ++c)
                if (lowered[c] == alias) found[f] = static_cast<int>(c);
            if (found[f] >= 0) break;
        }
        if (found[f] >= 0) continue;
        for (std::string_view alias : kAliases[f]) {
            if (excluded_from_containment(alias)) continue;
            for (std::size_t c = 0; c < lowered.size() && found[f] < 0; ++c)
                if (lowered[c].find(alias) != std::string::npos) found[f] = static_cast<int>(c);
            if (found[f] >= 0) break;
        }
    }
    return found;
}

ParseResult map_rows(const RowSet& set) {
    ParseResult result;
    result.skipped_rows_warning = set.skipped_rows_warning;
    std::vector<std::optional<Mapping>> mappings(set.column_lists.size());
    std::unordered_map<std::string, std::string> type_cache;
    std::unordered_set<std::string> seen_ids;
    result.resources.reserve(set.rows.size());
    for (const Row& row : set.rows) {
        auto& slot = mappings[row.columns];
        const std::vector<std::string>& columns = set.column_lists[row.columns];
        if (!slot) slot = make_mapping(columns);
        const Mapping& m = *slot;
        auto text = [&](Field f) {
            return field_text(row, m.field[static_cast<std::size_t>(f)], f);
        };
        std::optional<std::string> name = text(Field::Name);
        std::optional<std::string> type = text(Field::Type);
        if (!name && !type) continue;
        std::optional<std::string> id = text(Field::ResourceId);
        if (id && !seen_ids.insert(ascii_lower(*id)).second) {
            ++result.duplicates_skipped;
            continue;
        }
        ParsedResource r;
        r.name = name ? std::move(*name) : "Unknown";
        if (type) {
            auto it = type_cache.find(*type);
            if (it == type_cache.end()) it = type_cache.emplace(*type, normalise_type(*type)).first;
            r.type = it->second;
        } else {
            r.type = "other";
        }
        r.resource_group = text(Field::ResourceGroup);
        r.subscription = text(Field::Subscription);
        r.location = text(Field::Location);
        r.sku = text(Field::Sku);
        r.azure_resource_id = std::move(id);
        if (const int c = m.field[static_cast<std::size_t>(Field::Tags)]; c >= 0)
            r.tags = parse_tags(row.cells[static_cast<std::size_t>(c)]);
        r.properties = properties_json(columns, row, m);
        r.raw_data = object_json(columns, row);
        result.resources.push_back(std::move(r));
    }
    return result;
}

} // namespace vantrel::ingest
