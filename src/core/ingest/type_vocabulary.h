// The program's own short resource-type vocabulary: normalising any type text into it,
// the display table (label and badge colour per key) and humanising Azure type names.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vantrel::ingest {

struct TypeDisplay {
    std::string key, label, colour;
};

// Azure type (lower-case) to normalised type, in the order that decides matches.
const std::vector<std::pair<std::string_view, std::string_view>>& normalised_type_table();

// Any text to a normalised type. An unrecognised "microsoft." type is kept lower-cased and
// registered for display for the rest of the run.
std::string normalise_type(std::string_view text);

// The type every reader (rules, labels, filters, counts, prompts, the move catalogue's
// fallback) uses for a row: the normaliser's result for its stored type, so rows that carry
// full Azure types ("Microsoft.KeyVault/vaults") read as the short type they stand for.
// A normalised type is its own effective type.
std::string effective_type(std::string_view stored);

// The kinds of the rows that hold resources rather than being one: subscriptions,
// resource groups and management groups.
bool is_container_kind(std::string_view kind);
// The same for a row: its kind, or its Azure type (any case) when the vocabulary has no kind
// for it (management groups).
bool is_container_row(std::string_view kind, std::string_view azure_type);

// effective_type remembered per distinct stored text: an inventory repeats a few dozen
// types over thousands of rows, and normalising walks the whole table.
class EffectiveTypes {
public:
    const std::string& of(std::string_view stored);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, std::string, Hash, std::equal_to<>> cache_;
};

// The display entry of a key: the 40 built-in entries, the types registered by
// normalisation, or a derived entry for an unknown "microsoft.…/…" key. Other unknown
// keys give nullopt (screens then show the "other" entry).
std::optional<TypeDisplay> type_display(std::string_view key);

// Label and colour a screen shows for a key: type_display, else the "other" entry.
TypeDisplay type_display_or_other(std::string_view key);

// What a screen shows for a row's stored type: the entry of its effective type.
TypeDisplay effective_display(std::string_view stored);

// The built-in entries in their order, then the types registered since the start.
std::vector<TypeDisplay> type_choices();

// "Microsoft.Network/virtualNetworkGateways" -> "Virtual Network Gateways".
std::string humanise_type(std::string_view text);

} // namespace vantrel::ingest
