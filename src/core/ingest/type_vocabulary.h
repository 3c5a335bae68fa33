// The program's own short resource-type vocabulary: normalising any type text into it,
// the display table (label and badge colour per key) and humanising Azure type names.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// The display entry of a key: the 40 built-in entries, the types registered by
// normalisation, or a derived entry for an unknown "microsoft.…/…" key. Other unknown
// keys give nullopt (screens then show the "other" entry).
std::optional<TypeDisplay> type_display(std::string_view key);

// Label and colour a screen shows for a key: type_display, else the "other" entry.
TypeDisplay type_display_or_other(std::string_view key);

// The built-in entries in their order, then the types registered since the start.
std::vector<TypeDisplay> type_choices();

// "Microsoft.Network/virtualNetworkGateways" -> "Virtual Network Gateways".
std::string humanise_type(std::string_view text);

} // namespace vantrel::ingest
