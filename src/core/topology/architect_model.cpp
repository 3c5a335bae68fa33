/*
 * Takes the JSON object out of an answer that may have prose around it and turns it into an
 * ArchitectureModel. parse_architecture_model cuts and parses the text, then check walks the
 * members through small typed readers that carry the path of the value being read. A reader that
 * meets a wrong type throws Invalid with that path, which is turned into the Error callers see, so
 * no partly filled model is returned.
 */
#include "core/topology/architect_model.h"

#include "core/error.h"

#include <nlohmann/json.hpp>

#include <unordered_set>

namespace vantrel::topology {

namespace {

using Json = nlohmann::json;

// A broken rule, with the path of the member that broke it.
class Invalid : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string at(const std::string& path, std::size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Gives null only when the member is absent. A member holding JSON null is present, so "layer":
// null is refused by number() instead of counting as left out.
const Json* member(const Json& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

std::string text(const Json& value, const std::string& path) {
    if (!value.is_string()) throw Invalid(path + " must be a text");
    return value.get<std::string>();
}

double number(const Json& value, const std::string& path) {
    if (!value.is_number()) throw Invalid(path + " must be a number");
    return value.get<double>();
}

const Json& object(const Json& value, const std::string& path) {
    if (!value.is_object()) throw Invalid(path + " must be an object");
    return value;
}

std::string required_text(const Json& o, const char* name, const std::string& path) {
    const Json* v = member(o, name);
    if (!v) throw Invalid(path + "." + name + " is required");
    return text(*v, path + "." + name);
}

// An optional list: absent gives no items; present, it must be a list.
template <class F> void each(const Json& root, const char* name, F&& item) {
    const Json* list = member(root, name);
    if (!list) return;
    if (!list->is_array()) throw Invalid(std::string(name) + " must be a list");
    // The path handed to `item` names the position, so a bad second connection is reported as
    // "connections[1].from is required".
    for (std::size_t i = 0; i < list->size(); ++i)
        item((*list)[i], at(name, i));
}

ArchitectureModel check(const Json& root) {
    ArchitectureModel m;
    // each() accepts an absent list, so the one required list is tested here. An empty list
    // passes.
    if (!member(root, "groups")) throw Invalid("groups is required");
    std::unordered_set<std::string> ids;
    each(root, "groups", [&](const Json& v, const std::string& path) {
        const Json& o = object(v, path);
        ArchitectTier tier{required_text(o, "id", path), required_text(o, "label", path), {}};
        if (const Json* layer = member(o, "layer")) tier.layer = number(*layer, path + ".layer");
        // The drop comes after the reads above, so a repeated tier with a missing label or a bad
        // layer still fails the whole answer.
        if (tier.id == kUnassignedTier || !ids.insert(tier.id).second) return;
        m.groups.push_back(std::move(tier));
    });
    each(root, "assignments", [&](const Json& v, const std::string& path) {
        // The group isn't compared with the tiers here; convert_architecture skips assignments to
        // an unknown one.
        const Json& o = object(v, path);
        m.assignments.push_back(
            {required_text(o, "resource", path), required_text(o, "group", path)});
    });
    each(root, "omit",
         [&](const Json& v, const std::string& path) { m.omit.push_back(text(v, path)); });
    each(root, "connections", [&](const Json& v, const std::string& path) {
        const Json& o = object(v, path);
        ArchitectConnection c{required_text(o, "from", path), required_text(o, "to", path), {}, {}};
        if (const Json* label = member(o, "label")) c.label = text(*label, path + ".label");
        if (const Json* confidence = member(o, "confidence")) {
            const double value = number(*confidence, path + ".confidence");
            // Both 0 and 1 are accepted. A value outside is refused, not clamped, so 85 meant as a
            // percentage fails the answer.
            if (value < 0 || value > 1)
                throw Invalid(path + ".confidence must be a number from 0 to 1");
            c.confidence = value;
        }
        m.connections.push_back(std::move(c));
    });
    each(root, "patterns",
         [&](const Json& v, const std::string& path) { m.patterns.push_back(text(v, path)); });
    each(root, "assumptions",
         [&](const Json& v, const std::string& path) { m.assumptions.push_back(text(v, path)); });
    return m;
}

} // namespace

ArchitectureModel parse_architecture_model(const std::string& answer) {
    // For 'Here it is: {"groups": []} Done.' the cut leaves '{"groups": []}'. A stray brace in the
    // text around the object widens the cut and makes the parse fail.
    const auto first = answer.find('{');
    const auto last = answer.rfind('}');
    // The last test covers a closing brace that stands before the first opening one, where the
    // length below would wrap around.
    if (first == std::string::npos || last == std::string::npos || last < first)
        throw Error(std::string(kModelParsePrefix) + kNoJsonModel);
    Json root;
    try {
        root = Json::parse(answer.substr(first, last - first + 1));
    } catch (const Json::parse_error& e) {
        // The byte position counts from the first "{", not from the start of the answer.
        throw Error(std::string(kModelParsePrefix) + "invalid JSON at byte " +
                    std::to_string(e.byte));
    }
    try {
        return check(object(root, "the answer"));
    } catch (const Invalid& e) {
        throw Error(std::string(kModelParsePrefix) + e.what());
    }
}

} // namespace vantrel::topology
