/*
 * Answers the rule page's questions by walking the catalogue's display order anew on each call,
 * keeping no state of its own. Results are pointers into the catalogue, which must outlive them. A
 * chip's value is meant for comparison with a rule's classification or source, but the "All"
 * chip's empty value is not: a filter set to empty text is still compared, so "All" means leaving
 * the filter unset.
 */
#include "core/migration/rule_search.h"

#include "core/migration/classification.h"
#include "core/text/strings.h"

namespace vantrel::migration {

namespace {

// Lowers only the text, and only A to Z, so the query must come lower-cased. For "Disks" and "sk"
// it tries starts 0 to 3 and matches at 2.
bool contains_lowered(std::string_view text, std::string_view query) {
    if (query.size() > text.size()) return false;
    for (std::size_t i = 0; i + query.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < query.size()) {
            char c = text[i + k];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != query[k]) break;
            ++k;
        }
        if (k == query.size()) return true;
    }
    return false;
}

bool has_value(const MoveRule& rule, std::string_view classification) {
    return rule.move_support.resource_group == classification ||
           rule.move_support.subscription == classification;
}

std::string chip_label(std::string_view label, std::size_t count) {
    return std::string(label) + " (" + std::to_string(count) + ")";
}

} // namespace

std::vector<const MoveRule*> search_rules(const Catalogue& catalogue, const RuleFilter& filter) {
    const std::string query = text::ascii_lower(text::trim(filter.query));
    std::vector<const MoveRule*> out;
    for (const MoveRule* rule : catalogue.rules()) {
        // The filters combine: a rule must pass each one that is set, while a blank query excludes
        // nothing.
        if (filter.classification && !has_value(*rule, *filter.classification)) continue;
        if (filter.source && rule->source != *filter.source) continue;
        // Either text may match: "servers / databases" can be found in a display name,
        // "sql/servers" in a type.
        if (!query.empty() && !contains_lowered(rule->display_name, query) &&
            !contains_lowered(rule->azure_type, query))
            continue;
        out.push_back(rule);
    }
    return out;
}

std::vector<Chip> classification_chips(const Catalogue& catalogue) {
    const auto& rules = catalogue.rules();
    std::vector<Chip> chips = {{"", chip_label("All", rules.size()), rules.size()}};
    for (const auto& info : kClassifications) {
        std::size_t count = 0;
        // A rule counts once per classification even when both its values equal it. One rule
        // supported both ways and one supported only within the subscription give All 2, Supported
        // 2, Not Supported 1.
        for (const MoveRule* rule : rules)
            count += has_value(*rule, info.value) ? 1 : 0;
        if (count > 0)
            chips.push_back({std::string(info.value), chip_label(info.short_label, count), count});
    }
    return chips;
}

std::string chip_overlap_note(const Catalogue& catalogue) {
    std::size_t both = 0;
    for (const MoveRule* rule : catalogue.rules())
        both += rule->move_support.resource_group != rule->move_support.subscription ? 1 : 0;
    if (both == 0) return {};
    return std::to_string(both) + (both == 1 ? " type moves" : " types move") +
           " differently to another resource group and to another subscription, so " +
           (both == 1 ? "it counts" : "they count") + " under two classifications.";
}

// Both chips are returned even at a count of zero, unlike the classification chips.
std::vector<Chip> source_chips(const Catalogue& catalogue) {
    return {{std::string(kSourceCurated), chip_label("Curated", catalogue.curated_count()),
             catalogue.curated_count()},
            {std::string(kSourceMatrix), chip_label("Microsoft matrix", catalogue.matrix_count()),
             catalogue.matrix_count()}};
}

std::string catalogue_description(const Catalogue& catalogue) {
    return std::to_string(catalogue.rules().size()) +
           " resource types: " + std::to_string(catalogue.curated_count()) + " curated in depth, " +
           std::to_string(catalogue.matrix_count()) +
           " from Microsoft's move-support matrix. Sources: Microsoft Learn.";
}

} // namespace vantrel::migration
