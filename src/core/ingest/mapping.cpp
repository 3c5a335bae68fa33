/*
 * Turns rows into resources. map_rows feeds each row to RowMapper::map, which works out the
 * columns once per column list, reads the fields, drops repeated ids and normalises types. A
 * resource does not copy its row: it points at the row, its column list and the mapper's
 * RowMapping, and properties_json and raw_data_json follow those pointers when the JSON is wanted.
 * Whoever holds a resource must therefore keep all three alive, which ParseResult does by sharing
 * the rows and the mapper. Rows must carry one cell for each column.
 */
#include "core/ingest/mapping.h"
#include "core/text/strings.h"

#include "core/ingest/json_rows.h"
#include "core/ingest/text.h"
#include "core/ingest/type_vocabulary.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace vantrel::ingest {

namespace {

using Aliases = std::vector<std::string_view>;

// Indexed by Field, so the lists must stay in the enum's order. Aliases are lower-case because
// they are compared with lowered headers, and an earlier alias wins over an earlier column.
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

// These aliases count only as a whole header, since inside one they match too much: "id" is in
// "width", "rg" in "target", "tag" in "stage".
bool excluded_from_containment(std::string_view alias) {
    return alias.size() < 3 || alias == "size" || alias == "tag" || alias == "tags" ||
           alias == "group";
}

// ASCII upper-case letters of eight bytes at once made lower-case.
std::uint64_t fold8(std::uint64_t x) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    // Without the high bits no byte's sum can carry into its neighbour: the largest is 0x7F + 0x3F
    // = 0xBE.
    const std::uint64_t low7 = x & ~kHigh;
    const std::uint64_t above_z = low7 + 0x2525252525252525ULL; // bit 7 set above 'Z'
    const std::uint64_t from_a = low7 + 0x3F3F3F3F3F3F3F3FULL;  // bit 7 set from 'A'
    // Marks bytes from 'A' to 'Z' with bit 7; `~x` leaves out bytes of 0x80 and up. Shifted right
    // by two the mark is 0x20, so 'A' (0x41) becomes 'a' (0x61).
    const std::uint64_t upper = ~x & (from_a ^ above_z) & kHigh;
    return x | (upper >> 2);
}

// Must fold the same letters as folded_equal, or ids that differ only in case would land in
// different slots and both be kept. The shifts bring high bits down, as the table picks its slot
// from the low ones.
std::uint64_t folded_hash(std::string_view s) {
    constexpr std::uint64_t kMul = 0x9E3779B97F4A7C15ULL;
    std::uint64_t h = s.size() * kMul;
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ fold8(w)) * kMul;
        h ^= h >> 29;
    }
    if (i < s.size()) {
        // The last one to seven bytes are padded with zeros; the length in the starting value
        // tells such a tail from one with real zero bytes.
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        h = (h ^ fold8(w)) * kMul;
        h ^= h >> 29;
    }
    return h;
}

bool folded_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (text::ascii_lower(a[i]) != text::ascii_lower(b[i])) return false;
    return true;
}

// The resource ids kept so far, compared without case: an open-addressing table of copies
// of the ids, sized once for an upper bound of the rows so it never grows.
class SeenIds {
public:
    // At least twice the rows, as a power of two so that a mask can replace the remainder: 100
    // rows give 256 slots and mask 255. The bound has to hold, because insert's probe ends only at
    // a match or an unused slot and a full table has none.
    explicit SeenIds(std::size_t rows) {
        std::size_t size = 16;
        while (size < rows * 2)
            size <<= 1;
        slots_.assign(size, Slot{});
        mask_ = size - 1;
    }

    // Adds the id; false when it was already there.
    bool insert(std::string_view id) {
        const std::uint64_t h = folded_hash(id);
        std::size_t i = h & mask_;
        for (;; i = (i + 1) & mask_) {
            const Slot& s = slots_[i];
            if (!s.used) break;
            if (s.hash == h && folded_equal(s.id, id)) return false;
        }
        // The id is copied into the arena because the caller's text may be gone before the next
        // row comes.
        slots_[i] = Slot{h, ids_.store(id), true};
        return true;
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::string_view id;
        bool used = false;
    };
    TextArena ids_;
    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
};

// Compared exactly, case included. Such columns are missing from the properties only;
// raw_data_json still writes them.
bool reserved_member(std::string_view name) {
    return name == "__proto__" || name == "constructor" || name == "prototype";
}

RowMapping make_mapping(const std::vector<std::string>& columns) {
    RowMapping m;
    m.field = find_columns(columns);
    // A column that serves a field is not repeated as a property, even in rows where its cell is
    // empty.
    std::vector<bool> used(columns.size(), false);
    for (int c : m.field)
        if (c >= 0) used[static_cast<std::size_t>(c)] = true;
    for (std::size_t c = 0; c < columns.size(); ++c)
        if (!used[c] && !reserved_member(columns[c]))
            m.property_columns.push_back(static_cast<std::uint32_t>(c));
    return m;
}

// A SKU object ({name, tier}) reads as its name, else its tier.
std::optional<std::string> sku_of_object(std::string_view json_text) {
    // {"name":" ","tier":"Basic"} gives "Basic", as a blank name is passed over. Without a usable
    // member the result is nullopt, and field_text falls back to the cell's whole JSON text.
    std::string message;
    const auto doc = parse_json(json_text, message);
    if (!doc || !doc->is_object()) return std::nullopt;
    for (const char* member : {"name", "tier"}) {
        auto it = doc->find(member);
        if (it != doc->end() && !it->is_null()) {
            const std::string text(text::trim(json_value_text(*it)));
            if (!text.empty()) return text;
        }
    }
    return std::nullopt;
}

std::optional<std::string> field_text(const Row& row, int column, Field field) {
    if (column < 0) return std::nullopt;
    const Cell& cell = row.cells[static_cast<std::size_t>(column)];
    // Tested by kind, since a JSON null has the text "null" and would otherwise pass for a value.
    if (cell.kind == CellKind::Null) return std::nullopt;
    if (cell.kind == CellKind::Json && field == Field::Sku) {
        if (auto sku = sku_of_object(cell.text)) return sku;
    }
    const std::string_view t = text::trim(cell.text);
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
    std::string out;
    // Six more per cell covers two pairs of quotes, a colon and a comma. Escapes can exceed this
    // estimate; the string then simply grows.
    std::size_t size = 2;
    for (std::size_t c = 0; c < row.cells.size(); ++c)
        size += columns[c].size() + row.cells[c].text.size() + 6;
    out.reserve(size);
    out.push_back('{');
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
        if (c) out.push_back(',');
        append_json_string(out, columns[c]);
        out.push_back(':');
        append_cell_json(out, row.cells[c]);
    }
    out.push_back('}');
    return out;
}

std::optional<std::string> properties_of(const std::vector<std::string>& columns, const Row& row,
                                         const RowMapping& m) {
    // The empty string doubles as the "nothing written yet" mark. Cells cost = "", env = "prod"
    // and count = 3 give {"env":"prod","count":3}: the empty text is skipped and the number goes
    // in unquoted.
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

// Fields are searched independently, so one column may serve two: with "subscription name" and
// "type", the first is both Name, by containing "name", and Subscription, by equality.
std::array<int, kFieldCount> find_columns(const std::vector<std::string>& columns) {
    std::vector<std::string> lowered;
    lowered.reserve(columns.size());
    for (const std::string& c : columns)
        lowered.push_back(text::ascii_lower(text::trim(c)));
    std::array<int, kFieldCount> found{};
    for (std::size_t f = 0; f < kFieldCount; ++f) {
        found[f] = -1;
        // Whole headers are tried for every alias before any containment. With "Resource Type" and
        // "Kind", Type goes to "Kind", although the first header contains "type".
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

struct RowMapper::State {
    explicit State(std::size_t expected_rows) : seen_ids(expected_rows) {}
    std::vector<std::unique_ptr<RowMapping>> mappings; // by column list; never move
    // Keyed by the trimmed type text as read, so normalise_type runs once per distinct spelling.
    std::unordered_map<std::string, std::string> type_cache;
    SeenIds seen_ids;
    std::size_t duplicates_skipped = 0;
};

RowMapper::RowMapper(std::size_t expected_rows) : s_(std::make_unique<State>(expected_rows)) {}

RowMapper::~RowMapper() = default;

std::size_t RowMapper::duplicates_skipped() const {
    return s_->duplicates_skipped;
}

std::optional<ParsedResource> RowMapper::map(const Row& row,
                                             const std::vector<std::string>& columns) {
    State& s = *s_;
    // The mapping is cached by the row's column list number alone, so one number must stand for
    // the same list throughout a mapper's life.
    if (row.columns >= s.mappings.size()) s.mappings.resize(row.columns + 1);
    auto& slot = s.mappings[row.columns];
    if (!slot) slot = std::make_unique<RowMapping>(make_mapping(columns));
    const RowMapping& m = *slot;
    auto text = [&](Field f) { return field_text(row, m.field[static_cast<std::size_t>(f)], f); };
    std::optional<std::string> name = text(Field::Name);
    std::optional<std::string> type = text(Field::Type);
    // Checked before the id is recorded: a row without name and type neither counts as a duplicate
    // nor makes a later row with its id one.
    if (!name && !type) return std::nullopt;
    std::optional<std::string> id = text(Field::ResourceId);
    // The first row with an id wins. Rows without an id are not compared at all.
    if (id && !s.seen_ids.insert(*id)) {
        ++s.duplicates_skipped;
        return std::nullopt;
    }
    ParsedResource r;
    r.name = name ? std::move(*name) : "Unknown";
    if (type) {
        auto it = s.type_cache.find(*type);
        if (it == s.type_cache.end()) it = s.type_cache.emplace(*type, normalise_type(*type)).first;
        r.type = it->second;
    } else {
        r.type = "other";
    }
    r.resource_group = text(Field::ResourceGroup);
    r.subscription = text(Field::Subscription);
    r.location = text(Field::Location);
    r.sku = text(Field::Sku);
    r.azure_resource_id = std::move(id);
    // parse_tags gets the cell itself, not trimmed text, so it also sees the cell's kind.
    if (const int c = m.field[static_cast<std::size_t>(Field::TagList)]; c >= 0)
        r.tags = parse_tags(row.cells[static_cast<std::size_t>(c)]);
    r.row = &row;
    r.columns = &columns;
    r.mapping = &m;
    return r;
}

ParseResult map_rows(RowSet rows) {
    ParseResult result;
    // The rows move to their shared home before any resource is made, because resources keep
    // addresses inside it.
    auto set_ptr = std::make_shared<const RowSet>(std::move(rows));
    const RowSet& set = *set_ptr;
    result.skipped_rows_warning = set.skipped_rows_warning;
    auto mapper = std::make_shared<RowMapper>(set.rows.size());
    result.resources.reserve(set.rows.size());
    for (const Row& row : set.rows)
        if (auto r = mapper->map(row, set.column_lists[row.columns]))
            result.resources.push_back(std::move(*r));
    result.duplicates_skipped = mapper->duplicates_skipped();
    result.rows = std::move(set_ptr);
    // Kept for the RowMapping objects that the resources point at, which the mapper owns.
    result.mapper = std::move(mapper);
    return result;
}

// Needs a resource made by RowMapper::map; a default-constructed one has null pointers, which are
// followed unchecked here and in raw_data_json.
std::optional<std::string> properties_json(const ParsedResource& r) {
    return properties_of(*r.columns, *r.row, *r.mapping);
}

std::string raw_data_json(const ParsedResource& r) {
    return object_json(*r.columns, *r.row);
}

} // namespace vantrel::ingest
