/*
 * Converts topology documents, notes and warnings between their structs and JSON. Reading is
 * strict about the outer shape, throwing one shared error, but lenient about most single members,
 * which fall back to a default when missing or of the wrong type. Node and edge members that are
 * not recognised are gathered into `extra` on reading and appended again on writing, so a load and
 * save keeps them. The lists of known keys in the readers therefore have to stay in step with the
 * fields the writers produce.
 */
#include "core/topology/document.h"

#include "core/error.h"

#include <initializer_list>

namespace vantrel::topology {

using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kNotDocument = "The stored topology is not a valid topology document.";

// An unset value leaves the key out instead of writing null.
void put_opt(Json& j, const char* key, const std::optional<std::string>& v) {
    if (v) j[key] = *v;
}

// A missing key and a value that is not a string both read as empty; use opt_str where absence has
// to stay distinguishable.
std::string str(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<std::string> opt_str(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Accepts integers as well as fractions, so 260 and 260.0 read alike.
std::optional<double> opt_num(const Json& j, const char* key) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

double num(const Json& j, const char* key) {
    return opt_num(j, key).value_or(0.0);
}

// The members of `j` not named in `known`, for writing back unchanged.
Json rest(const Json& j, std::initializer_list<const char*> known) {
    // Starts as an object, not null, so the result can be iterated and appended even when nothing
    // is left over.
    Json out = Json::object();
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool listed = false;
        for (const char* k : known)
            listed = listed || it.key() == k;
        if (!listed) out[it.key()] = it.value();
    }
    return out;
}

// Assigns by key, so an extra member with the name of one already written would replace it. For
// nodes and edges that were read from JSON, rest() has removed those names beforehand.
void append(Json& j, const Json& extra) {
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
}

Json aggregate_to_json(const Aggregate& a) {
    // The ordered JSON type keeps insertion order, which is how the most-frequent-first order of
    // the types survives being stored; a key-sorted object would lose it.
    Json types = Json::object();
    for (const auto& [type, count] : a.type_counts)
        types[type] = count;
    return {{"resourceCount", a.resource_count}, {"typeCounts", std::move(types)}};
}

// Returns nullopt only when there is no aggregate object. Inside one, a count that is not an
// integer is skipped, and a missing total stays 0.
std::optional<Aggregate> aggregate_from_json(const Json& d) {
    auto it = d.find("aggregate");
    if (it == d.end() || !it->is_object()) return std::nullopt;
    Aggregate a;
    if (auto c = it->find("resourceCount"); c != it->end() && c->is_number_integer())
        a.resource_count = c->get<std::int64_t>();
    if (auto t = it->find("typeCounts"); t != it->end() && t->is_object())
        for (auto e = t->begin(); e != t->end(); ++e)
            if (e->is_number_integer()) a.type_counts.emplace_back(e.key(), e->get<std::int64_t>());
    return a;
}

Json node_to_json(const Node& n) {
    Json j;
    j["id"] = n.id;
    j["type"] = n.type;
    j["position"] = {{"x", n.x}, {"y", n.y}};
    Json d;
    d["label"] = n.data.label;
    // Containers get `containerType` and `expanded` written even when unset, using defaults, while
    // resource nodes write only what they have.
    if (n.is_container()) {
        d["containerType"] = n.data.container_type.value_or("resource-group");
        d["resourceId"] = n.data.resource_id;
        d["expanded"] = n.data.expanded.value_or(true);
        if (n.data.layer) d["layer"] = *n.data.layer;
        if (n.data.aggregate) d["aggregate"] = aggregate_to_json(*n.data.aggregate);
    } else {
        put_opt(d, "resourceType", n.data.resource_type);
        d["resourceId"] = n.data.resource_id;
        put_opt(d, "iconPath", n.data.icon_path);
        put_opt(d, "confidence", n.data.confidence);
        put_opt(d, "location", n.data.location);
        put_opt(d, "sku", n.data.sku);
        put_opt(d, "subscription", n.data.subscription);
        put_opt(d, "resourceGroup", n.data.resource_group);
        put_opt(d, "containerType", n.data.container_type);
        if (n.data.layer) d["layer"] = *n.data.layer;
        if (n.data.expanded) d["expanded"] = *n.data.expanded;
    }
    append(d, n.data.extra);
    j["data"] = std::move(d);
    // With neither dimension set no `style` is written; with one set, only that one appears.
    if (n.width || n.height) {
        Json style = Json::object();
        if (n.width) style["width"] = *n.width;
        if (n.height) style["height"] = *n.height;
        j["style"] = std::move(style);
    }
    // `extent` depends on a parent, so the flag is ignored on a node that has none.
    if (n.parent_id) {
        j["parentId"] = *n.parent_id;
        if (n.extent_parent) j["extent"] = "parent";
    }
    append(j, n.extra);
    return j;
}

Json edge_to_json(const Edge& e) {
    Json style;
    style["stroke"] = e.style.stroke;
    style["strokeWidth"] = e.style.stroke_width;
    if (e.style.dasharray) style["strokeDasharray"] = *e.style.dasharray;
    Json j;
    j["id"] = e.id;
    j["source"] = e.source;
    j["target"] = e.target;
    j["type"] = e.type;
    j["animated"] = e.animated;
    j["style"] = std::move(style);
    j["data"] = {{"relationshipType", e.relationship_type},
                 {"evidenceType", e.evidence_type},
                 {"confidence", e.confidence},
                 {"label", e.label}};
    // Present only on merged edges; its absence is what marks an edge between two resources when
    // the document is read again.
    if (e.count) j["data"]["count"] = *e.count;
    append(j, e.extra);
    return j;
}

Node node_from_json(const Json& j) {
    // The id is the one member a node cannot do without, because edges and `parentId` refer to it.
    // Everything else has a fallback.
    if (!j.is_object() || !j.contains("id") || !j["id"].is_string()) throw Error(kNotDocument);
    Node n;
    n.id = j["id"].get<std::string>();
    n.type = str(j, "type");
    if (auto p = j.find("position"); p != j.end() && p->is_object()) {
        n.x = num(*p, "x");
        n.y = num(*p, "y");
    }
    // Lets `d` refer to an empty object when `data` is missing or not an object, so the reads
    // below need no special case and nothing is copied.
    static const Json kEmpty = Json::object();
    auto di = j.find("data");
    const Json& d = di != j.end() && di->is_object() ? *di : kEmpty;
    n.data.label = str(d, "label");
    n.data.container_type = opt_str(d, "containerType");
    n.data.resource_type = opt_str(d, "resourceType");
    n.data.resource_id = str(d, "resourceId");
    n.data.icon_path = opt_str(d, "iconPath");
    n.data.confidence = opt_str(d, "confidence");
    n.data.location = opt_str(d, "location");
    n.data.sku = opt_str(d, "sku");
    n.data.subscription = opt_str(d, "subscription");
    n.data.resource_group = opt_str(d, "resourceGroup");
    if (auto e = d.find("expanded"); e != d.end() && e->is_boolean())
        n.data.expanded = e->get<bool>();
    n.data.layer = opt_num(d, "layer");
    // Read for containers only, which relies on `type` having been set above.
    if (n.type == kContainerNode) n.data.aggregate = aggregate_from_json(d);
    // `aggregate` is treated as known only if it was read into its field. On a resource node, or
    // when it is not an object, it stays in `extra` and is written back as it came.
    n.data.extra = rest(d, {"label", "containerType", "resourceType", "resourceId", "iconPath",
                            "confidence", "location", "sku", "subscription", "resourceGroup",
                            "expanded", "layer", n.data.aggregate ? "aggregate" : ""});
    if (auto s = j.find("style"); s != j.end() && s->is_object()) {
        n.width = opt_num(*s, "width");
        n.height = opt_num(*s, "height");
    }
    n.parent_id = opt_str(j, "parentId");
    // Only the exact string "parent" sets the flag.
    n.extent_parent = str(j, "extent") == "parent";
    n.extra = rest(j, {"id", "type", "position", "data", "style", "parentId", "extent"});
    return n;
}

Edge edge_from_json(const Json& j) {
    // Both end keys have to exist, whereas a missing id reads as empty.
    if (!j.is_object() || !j.contains("source") || !j.contains("target")) throw Error(kNotDocument);
    Edge e;
    e.id = str(j, "id");
    e.source = str(j, "source");
    e.target = str(j, "target");
    e.type = opt_str(j, "type").value_or("default");
    if (auto a = j.find("animated"); a != j.end() && a->is_boolean()) e.animated = a->get<bool>();
    if (auto s = j.find("style"); s != j.end() && s->is_object()) {
        e.style.stroke = str(*s, "stroke");
        // Falls back to 1, the default of EdgeStyle, where num() would give an invisible width of
        // 0.
        e.style.stroke_width = opt_num(*s, "strokeWidth").value_or(1.0);
        e.style.dasharray = opt_str(*s, "strokeDasharray");
    }
    if (auto d = j.find("data"); d != j.end() && d->is_object()) {
        e.relationship_type = str(*d, "relationshipType");
        e.evidence_type = str(*d, "evidenceType");
        e.confidence = num(*d, "confidence");
        e.label = str(*d, "label");
        // A fractional count such as 2.5 is ignored and leaves the edge without one.
        if (auto c = d->find("count"); c != d->end() && c->is_number_integer())
            e.count = c->get<std::int64_t>();
    }
    e.extra = rest(j, {"id", "source", "target", "type", "animated", "style", "data"});
    return e;
}

} // namespace

Json to_json(const Document& doc) {
    // Created as an array so that a document without nodes writes [] and not null, which
    // document_from_json would reject.
    Json nodes = Json::array();
    for (const Node& n : doc.nodes)
        nodes.push_back(node_to_json(n));
    Json edges = Json::array();
    for (const Edge& e : doc.edges)
        edges.push_back(edge_to_json(e));
    Json j;
    j["nodes"] = std::move(nodes);
    j["edges"] = std::move(edges);
    j["viewport"] = {{"x", 0}, {"y", 0}, {"zoom", 1}};
    return j;
}

// A missing `nodes` or `edges` gives an empty list, so {} is a valid empty document, but a present
// one that is not an array throws. Other top-level members, the viewport included, are not read.
Document document_from_json(const Json& j) {
    if (!j.is_object()) throw Error(kNotDocument);
    Document doc;
    if (auto n = j.find("nodes"); n != j.end()) {
        if (!n->is_array()) throw Error(kNotDocument);
        doc.nodes.reserve(n->size());
        for (const Json& item : *n)
            doc.nodes.push_back(node_from_json(item));
    }
    if (auto e = j.find("edges"); e != j.end()) {
        if (!e->is_array()) throw Error(kNotDocument);
        doc.edges.reserve(e->size());
        for (const Json& item : *e)
            doc.edges.push_back(edge_from_json(item));
    }
    return doc;
}

Document parse_document(const std::string& text) {
    // The last argument turns parser exceptions off; bad syntax comes back as a discarded value
    // and is reported as the same Error as a wrong shape.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) throw Error(kNotDocument);
    return document_from_json(j);
}

Json notes_to_json(const std::vector<Note>& notes) {
    // An empty list has to become [], since parse_notes throws on null.
    Json out = Json::array();
    for (const Note& n : notes)
        out.push_back({{"id", n.id},
                       {"severity", n.severity},
                       {"message", n.message},
                       {"relatedNodeIds", n.related_node_ids}});
    return out;
}

std::vector<Note> parse_notes(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) throw Error(kNotDocument);
    std::vector<Note> notes;
    for (const Json& item : j) {
        // One entry that is not an object is skipped without failing the rest, and so are related
        // ids that are not strings.
        if (!item.is_object()) continue;
        Note n{str(item, "id"), str(item, "severity"), str(item, "message"), {}};
        if (auto r = item.find("relatedNodeIds"); r != item.end() && r->is_array())
            for (const Json& id : *r)
                if (id.is_string()) n.related_node_ids.push_back(id.get<std::string>());
        notes.push_back(std::move(n));
    }
    return notes;
}

std::vector<std::string> parse_warnings(const std::optional<std::string>& text) {
    if (!text || text->empty()) return {};
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_array()) throw Error(kNotDocument);
    std::vector<std::string> out;
    // Entries that are not strings are dropped; the others keep their order.
    for (const Json& item : j)
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

} // namespace vantrel::topology
