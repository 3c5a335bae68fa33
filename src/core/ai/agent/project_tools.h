// The project tool set the agent investigates with: four read-only tools over one
// project's inventory, inspections, relationships and findings. The inventory listing is
// read once when the set is made, so each call of a run answers in a few milliseconds even
// on tens of thousands of resources; details and findings are read when asked for.
#pragma once

#include "core/ai/agent/conversation.h"

#include <string>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai::agent {

inline constexpr std::size_t kDefaultRowLimit = 50;
inline constexpr std::size_t kMaxRowLimit = 200;
inline constexpr std::size_t kDetailLimit = 4000;
inline constexpr std::size_t kConfigLimit = 2500;
inline constexpr const char* kTruncationMark = "…(truncated)";

// "list_resource_types", "list_resources", "get_resource_details", "get_findings", in this
// order. The tools use `store` from the thread that executes them.
std::vector<Tool> project_tool_set(store::Store& store, const std::string& project_id);

} // namespace vantrel::ai::agent
