// The Move Rules page's search over the catalogue, shared with `vantrel-cli move-rules`: the
// query and filters, the chips with their counts, and the page's description.
#pragma once

#include "core/migration/catalogue.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::migration {

// The page lists this many matches until the user asks for all.
inline constexpr std::size_t kRulesShownFirst = 100;

struct RuleFilter {
    std::string query;                         // trimmed and lower-cased before matching
    std::optional<std::string> classification; // either support value equals it
    std::optional<std::string> source;         // kSourceCurated or kSourceMatrix
};

// Matching rules in display order.
std::vector<const MoveRule*> search_rules(const Catalogue& catalogue, const RuleFilter& filter);

struct Chip {
    std::string value; // classification or source; empty for "All"
    std::string label; // "Supported (191)"
    std::size_t count = 0;
};

// "All (n)", then each classification held by at least one rule in either value, in the
// canonical order.
std::vector<Chip> classification_chips(const Catalogue& catalogue);

// Why the classification chips add up to more than "All": a type whose move to another
// resource group and to another subscription differ matches two of them. Empty when no
// type does.
std::string chip_overlap_note(const Catalogue& catalogue);

// "Curated (n)" and "Microsoft matrix (n)".
std::vector<Chip> source_chips(const Catalogue& catalogue);

// "{total} resource types: {curated} curated in depth, {matrix} from Microsoft's
// move-support matrix. Sources: Microsoft Learn."
std::string catalogue_description(const Catalogue& catalogue);

} // namespace vantrel::migration
