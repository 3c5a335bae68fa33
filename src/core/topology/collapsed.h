// The diagram of an estate too large to draw resource by resource: one container per
// resource group showing its resource count and type mix, its resources drawn only when
// the container is expanded, and the relationships between containers merged into one edge
// per pair and relationship type carrying their count. Read from the store's rows in one
// pass each, so memory follows what is drawn, not the estate.
#pragma once

#include "core/topology/builder.h"

#include <cstddef>
#include <string>
#include <unordered_set>

namespace SQLite {
class Database;
}

namespace vantrel::topology {

// Above this many resources a built diagram opens with its groups collapsed: a few hundred
// nodes still read at the fitted zoom, thousands are specks.
inline constexpr std::size_t kCollapseThreshold = 400;

// Collapsed containers are sized for their title and a few lines of type counts.
inline constexpr double kCollapsedWidth = 260, kCollapsedHeight = 140;
// Type lines a collapsed container shows before "…".
inline constexpr std::size_t kCollapsedTypeLines = 4;

// The resources a diagram of the project would draw (container rows left out).
std::size_t diagram_resource_count(SQLite::Database& db, const std::string& project_id);

// The collapsed diagram, unlaid: the containers named in `expanded` (their ids, "rg:<key>")
// show their resources and edges, the others their aggregate.
Topology build_collapsed(SQLite::Database& db, const std::string& project_id,
                         const std::unordered_set<std::string>& expanded);

// The ids of a collapsed diagram's expanded containers; empty for any other document.
std::unordered_set<std::string> expanded_containers(const Document& doc);

// Whether the document is a collapsed diagram (its containers carry aggregates).
bool is_collapsed_diagram(const Document& doc);

// "412 resources" and one "120 Virtual Machine" line per type, the labels the rest of the
// program shows; "…" after kCollapsedTypeLines types.
std::vector<std::string> aggregate_lines(const Aggregate& aggregate);
// The same in one line: "412 resources · 120 Virtual Machine, 80 Managed Disk, …".
std::string aggregate_summary(const Aggregate& aggregate);

} // namespace vantrel::topology
