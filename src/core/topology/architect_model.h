// The small JSON model the AI architect answers with (tiers, tier assignments, names to
// hide, connections, patterns, assumptions), cut out of the answer text and checked
// strictly: a model answer is outside input.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel::topology {

inline constexpr const char* kUnassignedTier = "__unassigned__";
inline constexpr const char* kNoJsonModel = "The AI did not return a JSON architecture model.";
inline constexpr const char* kModelParsePrefix = "Could not parse the AI architecture model: ";

struct ArchitectTier {
    std::string id, label;
    std::optional<double> layer;
};

struct ArchitectAssignment {
    std::string resource, group;
};

struct ArchitectConnection {
    std::string from, to;
    std::optional<std::string> label;
    std::optional<double> confidence;
};

struct ArchitectureModel {
    std::vector<ArchitectTier> groups;
    std::vector<ArchitectAssignment> assignments;
    std::vector<std::string> omit;
    std::vector<ArchitectConnection> connections;
    std::vector<std::string> patterns, assumptions;
};

// The text from the first "{" to the last "}", parsed and checked. Members not named are
// dropped; a tier repeating an earlier tier's id, or taking the catch-all's id, is dropped
// (its resources land in the earlier tier or in "Other"). Any other rule broken throws
// vantrel::Error("Could not parse the AI architecture model: {reason}").
ArchitectureModel parse_architecture_model(const std::string& answer);

} // namespace vantrel::topology
