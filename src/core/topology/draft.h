// The diagram's use cases over the data layer: opening a project's diagram (its saved draft,
// or a first one built and laid out from the inventory), building a fresh one, saving it.
// The topology screen and vantrel-cli call these same functions.
#pragma once

#include "core/task.h"
#include "core/topology/builder.h"
#include "core/topology/layout.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel::store {
class Store;
struct TopologyDraft;
} // namespace vantrel::store

namespace vantrel::topology {

inline constexpr const char* kDraftName = "Default";

// The project's resources (by name) and relationships, built and laid out; above
// kCollapseThreshold resources with every resource group collapsed.
Topology build_and_layout(store::Store& store, const std::string& project_id, Direction direction,
                          const TaskControl& control);

// The stored draft's document and notes; nullopt when the project has none. Throws
// vantrel::Error when the stored texts are not valid.
std::optional<Topology> load_draft(store::Store& store, const std::string& project_id);

struct OpenedTopology {
    std::string project_name;
    Topology topology;
    bool saved = false; // false: built now and not stored yet
    // The inventory generation it was opened at: a save after the inventory was replaced
    // is refused.
    std::int64_t generation = 0;
};

// What the diagram shows on opening. Throws "Project not found" for an unknown project.
OpenedTopology open_topology(store::Store& store, const std::string& project_id,
                             const TaskControl& control);

// Stores the draft named "Default": updates the active draft or inserts one. With a
// `generation`, only while the inventory is still that generation ("The inventory changed
// while the diagram ran. Run it again.").
store::TopologyDraft save_draft(store::Store& store, const std::string& project_id,
                                const Topology& topology,
                                std::optional<std::int64_t> generation = std::nullopt);

// The diagram with one resource-group container of a collapsed diagram expanded (its
// resources and their edges drawn) or collapsed again, rebuilt from the store and laid out
// again. Notes, warnings and the confidence the user gave retained nodes are kept.
Topology set_container_expanded(store::Store& store, const std::string& project_id,
                                const Topology& current, const std::string& container_id,
                                bool expanded, Direction direction, const TaskControl& control);

struct BuildOutcome {
    Topology topology;
    bool built = false; // false: the stored draft was kept
};

// Builds, lays out and saves a draft when the project has none, or always with `rebuild`.
BuildOutcome build_draft(store::Store& store, const std::string& project_id, bool rebuild,
                         const TaskControl& control);

} // namespace vantrel::topology
