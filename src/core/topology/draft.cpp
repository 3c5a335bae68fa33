/*
 * Builds, opens, toggles and stores a project's topology draft. Large projects take the collapsed
 * path and smaller ones the full build, and both finish with layout, since the builders do not
 * position nodes. Opening prefers the stored draft and builds only when there is none. The
 * inventory generation is read before a build and handed to the save, which ties the saved diagram
 * to the inventory it was started from.
 */
#include "core/topology/draft.h"

#include "core/store/inventory_generation.h"
#include "core/store/store.h"
#include "core/topology/collapsed.h"

#include <unordered_map>

namespace vantrel::topology {

Topology build_and_layout(store::Store& store, const std::string& project_id, Direction direction,
                          const TaskControl& control) {
    // Strictly above the threshold: 400 resources are built in full, 401 collapsed. Counting first
    // avoids loading the whole resource list of a large project.
    if (diagram_resource_count(store.database(), project_id) > kCollapseThreshold) {
        control.report("Building topology...");
        // The empty set means that every group starts collapsed.
        Topology t = build_collapsed(store.database(), project_id, {});
        control.throw_if_stopped();
        layout(t.document.nodes, direction);
        return t;
    }
    control.report("Loading resources...");
    const auto resources = store.list_resources(project_id);
    const auto relationships = store.list_project_relationships(project_id);
    control.throw_if_stopped();
    control.report("Building topology...");
    Topology t = build_deterministic(resources, relationships);
    layout(t.document.nodes, direction);
    return t;
}

Topology set_container_expanded(store::Store& store, const std::string& project_id,
                                const Topology& current, const std::string& container_id,
                                bool expanded, Direction direction, const TaskControl& control) {
    // The open set comes from the current diagram, so the other containers keep their state.
    // Opening one that is open, or closing a closed one, changes nothing in it.
    auto open = expanded_containers(current.document);
    if (expanded)
        open.insert(container_id);
    else
        open.erase(container_id);
    control.report("Building topology...");
    // Only the document is taken from the rebuild; assumptions and warnings carry over from the
    // current topology.
    Topology t{build_collapsed(store.database(), project_id, open).document, current.assumptions,
               current.warnings};
    control.throw_if_stopped();
    // Keys and pointers refer into `current`, which stays unchanged throughout the call.
    std::unordered_map<std::string_view, const Node*> before;
    for (const Node& n : current.document.nodes)
        before.emplace(n.id, &n);
    // Resources drawn before keep the confidence they had, while newly revealed ones keep the
    // value just computed.
    for (Node& n : t.document.nodes)
        if (auto it = before.find(n.id); it != before.end() && !n.is_container())
            n.data.confidence = it->second->data.confidence;
    layout(t.document.nodes, direction);
    return t;
}

std::optional<Topology> load_draft(store::Store& store, const std::string& project_id) {
    const auto row = store.active_topology_draft(project_id);
    // No draft is a normal result, but stored text that cannot be parsed throws.
    if (!row) return std::nullopt;
    return Topology{parse_document(row->topology_data), parse_notes(row->assumptions),
                    parse_warnings(row->warnings)};
}

OpenedTopology open_topology(store::Store& store, const std::string& project_id,
                             const TaskControl& control) {
    OpenedTopology out;
    out.project_name = store.get_project(project_id).name;
    out.generation = store::inventory_generation(store.database(), project_id);
    if (auto stored = load_draft(store, project_id)) {
        out.topology = std::move(*stored);
        out.saved = true;
        return out;
    }
    out.topology = build_and_layout(store, project_id, Direction::TopBottom, control);
    return out;
}

store::TopologyDraft save_draft(store::Store& store, const std::string& project_id,
                                const Topology& topology, std::optional<std::int64_t> generation) {
    store::TopologyDraftInput in;
    in.project_id = project_id;
    in.name = kDraftName;
    in.topology_data = to_json(topology.document).dump();
    in.assumptions = notes_to_json(topology.assumptions).dump();
    in.warnings = nlohmann::ordered_json(topology.warnings).dump();
    // Without a generation the draft is saved unconditionally.
    if (!generation) return store.save_topology_draft(in);
    return store::write_if_unchanged(store.database(), project_id, *generation, "the diagram",
                                     [&] { return store.save_topology_draft(in); });
}

BuildOutcome build_draft(store::Store& store, const std::string& project_id, bool rebuild,
                         const TaskControl& control) {
    // Called only for its exception; the result is not used.
    store.get_project(project_id); // "Project not found"
    if (!rebuild)
        if (auto stored = load_draft(store, project_id)) return {std::move(*stored), false};
    // Must be read before the build: taken afterwards, it would hide an inventory change made
    // meanwhile.
    const std::int64_t generation = store::inventory_generation(store.database(), project_id);
    BuildOutcome out{build_and_layout(store, project_id, Direction::TopBottom, control), true};
    // Stopping here leaves the stored draft as it was.
    control.throw_if_stopped();
    save_draft(store, project_id, out.topology, generation);
    return out;
}

} // namespace vantrel::topology
