/*
 * Turns the snapshot's JSON rows and the curated rules into one table with a single rule per type,
 * keyed by the lower-cased type. The constructor loads the snapshot first and the curated rules
 * second, so a curated rule overwrites the row already in its slot. The map holds indexes into the
 * rule vector and the display order holds pointers into it, so that vector must not change once
 * the order is built. Pointers handed out stay valid as long as the catalogue lives.
 */
#include "core/migration/catalogue.h"

#include "core/error.h"
#include "core/migration/classification.h"
#include "core/migration/embedded_snapshot.h"
#include "core/text/strings.h"

#include <nlohmann/json.hpp>

namespace vantrel::migration {

namespace {

// Compares exactly, so "Yes", a null or a value that is not a string all end as unknown, never as
// supported.
std::string classification_of(const nlohmann::json& value) {
    if (value == "yes") return std::string(kSupported);
    if (value == "no") return std::string(kNotSupported);
    if (value == "conditional") return std::string(kConditionallySupported);
    return std::string(kUnknownRequiresReview);
}

// "microsoft.sql/servers/databases" -> "servers / databases"; a bare namespace stays whole.
std::string matrix_display_name(std::string_view type) {
    const auto slash = type.find('/');
    if (slash == std::string_view::npos) return std::string(type);
    std::string name;
    std::string_view rest = type.substr(slash + 1);
    while (true) {
        const auto next = rest.find('/');
        if (!name.empty()) name += " / ";
        name += rest.substr(0, next);
        if (next == std::string_view::npos) break;
        rest.remove_prefix(next + 1);
    }
    // A type ending in its only slash, such as "microsoft.sql/", leaves no segment to show, so the
    // whole type is used.
    return name.empty() ? std::string(type) : name;
}

} // namespace

std::string anchor_of(std::string_view azure_type) {
    std::string anchor;
    for (char c : azure_type.substr(0, azure_type.find('/')))
        if (c != '.') anchor += c;
    return anchor;
}

std::string documentation_url(const MoveRule& rule, std::string_view docs_base) {
    std::string url(docs_base);
    url += '#';
    url += rule.anchor;
    return url;
}

Catalogue::Catalogue(std::string_view snapshot_json, std::vector<MoveRule> curated) {
    // With exceptions off, malformed text gives a discarded value, which is no object and so meets
    // the same Error as a wrong shape.
    const auto doc = nlohmann::json::parse(snapshot_json, nullptr, /*allow_exceptions=*/false);
    if (!doc.is_object() || !doc.contains("rows") || !doc["rows"].is_array())
        throw Error("The move-support snapshot is not readable.");
    const std::string generated = doc.contains("generatedAt") && doc["generatedAt"].is_string()
                                      ? doc["generatedAt"].get<std::string>()
                                      : std::string();
    // Keeps the date of a timestamp: "2024-05-01T08:00:00Z" becomes "2024-05-01". A missing
    // generatedAt leaves it empty.
    const std::string reviewed = generated.substr(0, 10);

    const auto& rows = doc["rows"];
    rules_.reserve(rows.size() + curated.size());
    by_type_.reserve(rows.size() + curated.size());
    for (const auto& row : rows) {
        if (!row.is_object() || !row.contains("azureType") || !row["azureType"].is_string())
            throw Error("The move-support snapshot is not readable.");
        MoveRule rule;
        rule.azure_type = text::ascii_lower(row["azureType"].get<std::string>());
        rule.display_name = matrix_display_name(rule.azure_type);
        rule.move_support.resource_group =
            classification_of(row.value("resourceGroupMove", nlohmann::json()));
        rule.move_support.subscription =
            classification_of(row.value("subscriptionMove", nlohmann::json()));
        rule.limitations = {"See the Microsoft move-support matrix for details"};
        rule.anchor = anchor_of(rule.azure_type);
        rule.last_reviewed = reviewed;
        rule.source = std::string(kSourceMatrix);
        // The size before the push is the index the new rule will get. A type seen before keeps
        // its first slot and the later row replaces the content, so indexes already stored stay
        // right.
        const auto [it, fresh] = by_type_.try_emplace(rule.azure_type, rules_.size());
        if (fresh)
            rules_.push_back(std::move(rule));
        else
            rules_[it->second] = std::move(rule);
    }

    // A curated rule takes over its type's slot; the display order is kept apart below.
    std::vector<std::size_t> curated_slots;
    for (auto& rule : curated) {
        rule.azure_type = text::ascii_lower(rule.azure_type);
        rule.anchor = anchor_of(rule.azure_type);
        rule.source = std::string(kSourceCurated);
        const auto [it, fresh] = by_type_.try_emplace(rule.azure_type, rules_.size());
        if (fresh)
            rules_.push_back(std::move(rule));
        else
            rules_[it->second] = std::move(rule);
        curated_slots.push_back(it->second);
    }

    // Pointers are taken only now, because an earlier push_back could have reallocated the vector
    // and left them dangling.
    order_.reserve(rules_.size());
    for (std::size_t slot : curated_slots)
        if (rules_[slot].source == kSourceCurated) order_.push_back(&rules_[slot]);
    // Read before the snapshot's rows are appended; matrix_count() is the remainder.
    curated_count_ = order_.size();
    for (const auto& rule : rules_)
        if (rule.source == kSourceMatrix) order_.push_back(&rule);
}

const MoveRule* Catalogue::find(std::string_view azure_type) const {
    const auto it = by_type_.find(text::ascii_lower(azure_type));
    return it == by_type_.end() ? nullptr : &rules_[it->second];
}

// The static is initialised once even when threads race here; if building throws, the next call
// tries again.
const Catalogue& catalogue() {
    static const Catalogue built(embedded::move_support_snapshot(), curated_rules());
    return built;
}

} // namespace vantrel::migration
