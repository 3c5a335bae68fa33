// The topology document the diagram edits and stores: container and resource nodes, edges,
// the fixed viewport, and the notes kept beside it, with their JSON form.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::topology {

inline constexpr const char* kContainerNode = "containerNode";
inline constexpr const char* kResourceNode = "resourceNode";

// What a resource-group container of a large estate holds, kept on the container so that
// it can be drawn collapsed without its resources: their count and the count per type
// (the program's short type keys), most frequent first.
struct Aggregate {
    std::int64_t resource_count = 0;
    std::vector<std::pair<std::string, std::int64_t>> type_counts;
    bool operator==(const Aggregate&) const = default;
};

struct NodeData {
    std::string label;
    std::optional<std::string> container_type; // containers
    std::optional<std::string> resource_type;  // resource nodes
    std::string resource_id;
    std::optional<std::string> icon_path, confidence;
    std::optional<std::string> location, sku, subscription, resource_group;
    std::optional<bool> expanded;
    std::optional<double> layer; // AI tiers only
    // Containers of a diagram too large to show whole; with `expanded` false the container
    // stands for its resources, which the document then leaves out.
    std::optional<Aggregate> aggregate;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
};

struct Node {
    std::string id;
    std::string type = kResourceNode;
    double x = 0, y = 0; // relative to the parent container when there is one
    NodeData data;
    std::optional<double> width, height; // containers' `style`
    std::optional<std::string> parent_id;
    bool extent_parent = false;
    // Members the canvas added that this program does not read; kept as they stand.
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();

    bool is_container() const { return type == kContainerNode; }
    bool is_collapsed() const { return is_container() && data.aggregate && data.expanded == false; }
};

struct EdgeStyle {
    std::string stroke;
    double stroke_width = 1;
    std::optional<std::string> dasharray;
    bool operator==(const EdgeStyle&) const = default;
};

struct Edge {
    std::string id, source, target;
    std::string type = "default";
    bool animated = false;
    EdgeStyle style;
    std::string relationship_type, evidence_type;
    double confidence = 0;
    std::string label;
    // Relationships this one edge stands for, between collapsed containers; none on an edge
    // of two resources.
    std::optional<std::int64_t> count;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
};

struct Document {
    std::vector<Node> nodes;
    std::vector<Edge> edges;
};

struct Note {
    std::string id, severity, message;
    std::vector<std::string> related_node_ids;
};

// The document with `viewport` x 0, y 0, zoom 1, members in the documented order.
nlohmann::ordered_json to_json(const Document& doc);
// Throws vantrel::Error when the text is not a topology document.
Document document_from_json(const nlohmann::ordered_json& json);
Document parse_document(const std::string& text);

nlohmann::ordered_json notes_to_json(const std::vector<Note>& notes);
// Empty or missing text gives no notes; malformed text throws vantrel::Error.
std::vector<Note> parse_notes(const std::optional<std::string>& text);
std::vector<std::string> parse_warnings(const std::optional<std::string>& text);

} // namespace vantrel::topology
