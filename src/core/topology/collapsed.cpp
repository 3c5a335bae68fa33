/*
 * Turns a project's stored resource and link rows into a diagram grouped by resource group, and
 * reads such a diagram back as open containers or text. The resource pass comes first: it creates
 * the groups and records where a resource was placed. The link pass looks both ends up in those
 * placements, so it cannot run earlier, and it leaves evidence bits there that the confidence of
 * drawn resources is computed from afterwards. The aggregate put on the containers is what the
 * later functions use to recognise a collapsed diagram and describe its contents.
 */
#include "core/topology/collapsed.h"

#include "core/ingest/type_vocabulary.h"
#include "core/store/records.h"
#include "core/store/topology_rows.h"
#include "core/topology/resource_node.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace vantrel::topology {

namespace {

struct Group {
    build::GroupName name;
    // Taken from the first resource seen in the group; if that one has no subscription this stays
    // empty, and later rows do not fill it.
    std::string subscription;
    bool expanded = false;
    std::int64_t count = 0;
    // Keyed by the effective kind, not by the raw type of the row.
    std::unordered_map<std::string, std::int64_t> types;
};

// Per resource drawn or counted: its group and, when its group is expanded, its node.
struct Placed {
    std::uint32_t group = 0;
    // Index into `members` at the time of insertion, -1 when the group is collapsed. The link pass
    // tests only the sign; once `members` is sorted the index no longer points at the same node.
    std::int64_t node = -1;
    bool vnet = false;
    bool has_azure_id = false;
    // Union of the evidence bits of the links that touch this resource.
    std::uint8_t evidence = 0;
};

// Together with std::equal_to<> this allows lookups by string_view, so finding a link's ends does
// not build a std::string.
struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        return std::hash<std::string_view>{}(s);
    }
};

std::optional<std::string> present(std::string_view v) {
    if (v.empty()) return std::nullopt;
    return std::string(v);
}

// A merged edge draws thicker the more relationships it stands for.
double merged_width(std::int64_t count) {
    // One relationship gives 1.5, a hundred give 1.5 + 2 = 3.5, and the cap of 6 is reached a
    // little above 31,600. The inner max keeps log10 away from zero.
    return std::min(6.0, 1.5 + std::log10(static_cast<double>(std::max<std::int64_t>(count, 1))));
}

Aggregate aggregate_of(const Group& g) {
    Aggregate a;
    a.resource_count = g.count;
    a.type_counts.assign(g.types.begin(), g.types.end());
    // Ties fall back to the type key, because the unordered map hands its entries over in no fixed
    // order and the result should not vary with it.
    std::sort(a.type_counts.begin(), a.type_counts.end(), [](const auto& x, const auto& y) {
        return x.second != y.second ? x.second > y.second : x.first < y.first;
    });
    return a;
}

} // namespace

std::size_t diagram_resource_count(SQLite::Database& db, const std::string& project_id) {
    ingest::EffectiveTypes kinds;
    std::size_t total = 0;
    store::for_each_type_count(db, project_id, [&](std::string_view type, std::size_t count) {
        // Uses the same container test as build_collapsed, so this total and the group counts
        // agree on what a resource is.
        if (!ingest::is_container_row(kinds.of(type), type)) total += count;
    });
    return total;
}

Topology build_collapsed(SQLite::Database& db, const std::string& project_id,
                         const std::unordered_set<std::string>& expanded) {
    Topology out;
    ingest::EffectiveTypes kinds;
    std::vector<Group> groups;
    std::unordered_map<std::string, std::uint32_t, Hash, std::equal_to<>> group_index;
    std::unordered_map<std::string, Placed, Hash, std::equal_to<>> placed;
    std::vector<Node> members; // resources of expanded groups
    build::Gaps gaps;

    store::for_each_diagram_resource(db, project_id, [&](const store::DiagramResourceRow& r) {
        const std::string& kind = kinds.of(r.type);
        // Leaving before `placed` is filled also means that links to a container row are dropped
        // in the link pass.
        if (ingest::is_container_row(kind, r.type)) return;
        build::GroupName name = build::group_name(r.resource_group);
        if (name.ungrouped) ++gaps.ungrouped;
        auto it = group_index.find(name.key);
        if (it == group_index.end()) {
            const auto index = static_cast<std::uint32_t>(groups.size());
            const bool open = expanded.count(name.id) > 0;
            // The key has to be copied into the index before `name` is moved into the group on the
            // next line.
            it = group_index.emplace(name.key, index).first;
            Group g{std::move(name), {}, open, 0, {}};
            const build::GroupName trimmed = build::group_name(r.subscription);
            if (!trimmed.ungrouped) g.subscription = trimmed.label;
            groups.push_back(std::move(g));
        }
        // Taken only after the push_back above, which may reallocate `groups` and invalidate
        // earlier references.
        Group& g = groups[it->second];
        ++g.count;
        ++g.types[kind];
        Placed p;
        p.group = it->second;
        p.vnet = kind == "vnet";
        p.has_azure_id = !r.azure_resource_id.empty();
        if (g.expanded) {
            store::Resource row;
            row.id = std::string(r.id);
            row.name = std::string(r.name);
            row.type = std::string(r.type);
            row.location = present(r.location);
            row.sku = present(r.sku);
            row.subscription = present(r.subscription);
            row.resource_group = present(r.resource_group);
            Node n = resource_node(row, kind);
            n.parent_id = g.name.id;
            n.extent_parent = true;
            p.node = static_cast<std::int64_t>(members.size());
            members.push_back(std::move(n));
        }
        gaps.any_nsg = gaps.any_nsg || kind == "nsg";
        gaps.any_firewall = gaps.any_firewall || kind == "firewall";
        if (p.vnet) gaps.vnet_ids.emplace_back(r.id);
        placed.emplace(std::string(r.id), p);
    });

    // Relationships inside one collapsed container are summed up by its count; between
    // two ends, each end is the resource when its group is open, else its container.
    std::unordered_map<std::string, std::size_t> merged;
    auto& edges = out.document.edges;
    store::for_each_diagram_link(db, project_id, [&](const store::DiagramLinkRow& l) {
        if (l.relationship_type == "contains") return;
        auto s = placed.find(l.source), t = placed.find(l.target);
        // An end may be missing because its row was skipped as a container.
        if (s == placed.end() || t == placed.end()) return;
        // Counted before the early returns below, so a peering inside one collapsed group is still
        // included.
        if (l.relationship_type == "peers_with" && s->second.vnet && t->second.vnet)
            ++gaps.peerings;
        const std::uint8_t bits = build::evidence_bits(l.evidence_type);
        // Recorded whether or not the link ends up as an edge of its own; an open resource linked
        // to a collapsed group keeps that evidence.
        s->second.evidence |= bits;
        t->second.evidence |= bits;
        const bool open_s = s->second.node >= 0, open_t = t->second.node >= 0;
        if (open_s && open_t) {
            edges.push_back(build::relationship_edge(
                std::string(l.id), std::string(l.source), std::string(l.target),
                std::string(l.relationship_type), std::string(l.evidence_type), l.confidence));
            return;
        }
        const std::string& from = open_s ? s->first : groups[s->second.group].name.id;
        const std::string& to = open_t ? t->first : groups[t->second.group].name.id;
        // Equal ends here mean that both resources sit in the same collapsed group.
        if (from == to) return;
        // The key is directional and includes the relationship type, so A to B and B to A give two
        // edges. The control character keeps the parts apart; without it "ab" + "c" and "a" + "bc"
        // would collide.
        std::string key = from;
        key += '\x1f';
        key += to;
        key += '\x1f';
        key += l.relationship_type;
        // Stores the position the new edge is about to take; a known key returns the earlier
        // position. An index stays valid when `edges` grows, a pointer would not.
        auto [at, fresh] = merged.try_emplace(std::move(key), edges.size());
        if (fresh) {
            Edge e = build::relationship_edge("agg:" + at->first, from, to,
                                              std::string(l.relationship_type),
                                              std::string(l.evidence_type), l.confidence);
            // Starts at zero because the shared increment below also counts the first link: three
            // links end at 3.
            e.count = 0;
            edges.push_back(std::move(e));
        }
        Edge& e = edges[at->second];
        *e.count += 1;
        // The merged edge is only as confident as its weakest relationship.
        e.confidence = std::min(e.confidence, l.confidence);
    });
    for (auto& e : edges)
        if (e.count) {
            // Waits until merging is over, since the width needs the final count. The id becomes
            // readable, as in "agg:rg:a>rg:b>peers_with".
            std::replace(e.id.begin(), e.id.end(), '\x1f', '>');
            e.style.stroke_width = merged_width(*e.count);
        }

    for (Node& n : members) {
        const Placed& p = placed.find(n.id)->second;
        n.data.confidence =
            node_confidence(p.has_azure_id, p.evidence & build::kAny, p.evidence & build::kDirect,
                            p.evidence & build::kInferred);
    }
    std::sort(members.begin(), members.end(),
              [](const Node& a, const Node& b) { return a.data.label < b.data.label; });

    // Sorts indexes instead of the groups, so the numbers held in Placed::group stay correct.
    std::vector<std::uint32_t> order(groups.size());
    for (std::uint32_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return groups[a].name.key < groups[b].name.key;
    });
    auto& nodes = out.document.nodes;
    nodes.reserve(groups.size() + members.size());
    for (std::uint32_t i : order) {
        const Group& g = groups[i];
        Node box = build::group_container(g.name);
        box.data.expanded = g.expanded;
        // Set on expanded containers too; without it expanded_containers would not find them and
        // the next toggle would close them.
        box.data.aggregate = aggregate_of(g);
        if (!g.expanded) {
            box.width = kCollapsedWidth;
            box.height = kCollapsedHeight;
        }
        nodes.push_back(std::move(box));
        build::note_subscription(out, g.name, g.subscription);
    }
    // Members follow all containers, so a parent comes before its children in the list.
    for (Node& n : members)
        nodes.push_back(std::move(n));

    build::add_ungrouped_warning(out, gaps.ungrouped);
    build::add_gap_notes(out, gaps);
    return out;
}

bool is_collapsed_diagram(const Document& doc) {
    return std::any_of(doc.nodes.begin(), doc.nodes.end(),
                       [](const Node& n) { return n.is_container() && n.data.aggregate; });
}

std::unordered_set<std::string> expanded_containers(const Document& doc) {
    std::unordered_set<std::string> out;
    // A missing `expanded` counts as open, the same default that is written to JSON.
    for (const Node& n : doc.nodes)
        if (n.is_container() && n.data.aggregate && n.data.expanded.value_or(true))
            out.insert(n.id);
    return out;
}

std::vector<std::string> aggregate_lines(const Aggregate& a) {
    std::vector<std::string> out;
    out.push_back(std::to_string(a.resource_count) +
                  (a.resource_count == 1 ? " resource" : " resources"));
    for (std::size_t i = 0; i < a.type_counts.size(); ++i) {
        // With six types the result is the total, four type lines and "…"; with exactly four types
        // no "…" is added.
        if (i == kCollapsedTypeLines) {
            out.push_back("…");
            break;
        }
        const auto& [type, count] = a.type_counts[i];
        out.push_back(std::to_string(count) + " " + ingest::type_display_or_other(type).label);
    }
    return out;
}

std::string aggregate_summary(const Aggregate& a) {
    const auto lines = aggregate_lines(a);
    // front() is valid because the total line is pushed unconditionally.
    std::string out = lines.front();
    for (std::size_t i = 1; i < lines.size(); ++i)
        out += (i == 1 ? " · " : ", ") + lines[i];
    return out;
}

} // namespace vantrel::topology
