// The AI architect's model turned into a diagram: tier containers, the visible resources
// in them, the connections as inferred edges, and the notes and warnings a reviewer
// reads. Names are matched case-insensitively, against the first resource of each name.
#pragma once

#include "core/store/records.h"
#include "core/topology/architect_model.h"
#include "core/topology/builder.h"

#include <vector>

namespace vantrel::topology {

inline constexpr double kTierWidth = 560, kTierHeight = 380;
inline constexpr double kNoLayer = 99;
inline constexpr const char* kOtherTierLabel = "Other";
inline constexpr const char* kAiDraftWarning =
    "AI-generated draft: groupings and connections are inferred. Review and correct before "
    "relying on it.";

// `resources` ordered by name. Positions are all 0,0: lay the result out before showing it.
Topology convert_architecture(const ArchitectureModel& model,
                              const std::vector<store::Resource>& resources);

} // namespace vantrel::topology
