/*
 * Turns a tool call into a short label, picked by tool name. Known tools get fixed words or
 * selected arguments; an unknown tool gets its arguments as name and value pairs, cut to 80
 * characters.
 */
#include "core/ai/agent/step_labels.h"

#include "core/ai/agent/shorten.h"

namespace vantrel::ai::agent {

namespace {

std::string value_text(const Json& v) {
    return v.is_string() ? v.get<std::string>()
                         : v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string nonempty_text(const Json& args, const char* name) {
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void add_part(std::string& out, const std::string& part) {
    if (!out.empty()) out += " · ";
    out += part;
}

std::string listing_label(const Json& args) {
    std::string out;
    if (const auto t = nonempty_text(args, "typeContains"); !t.empty())
        add_part(out, "type contains \"" + t + "\"");
    if (const auto g = nonempty_text(args, "resourceGroup"); !g.empty())
        add_part(out, "group contains \"" + g + "\"");
    // Shows the limit as the model gave it, of whatever type, before the tool's own clamping: 500
    // reads "limit 500" though at most 200 rows come back.
    if (auto it = args.find("limit"); it != args.end() && !it->is_null())
        add_part(out, "limit " + value_text(*it));
    return out.empty() ? "all resources" : out;
}

} // namespace

std::string step_label(const std::string& tool, const Json& given) {
    // An empty object stands in for other values, so the lookups and items() below always work on
    // an object.
    const Json args = given.is_object() ? given : Json::object();
    if (tool == "list_resource_types") return "counts by resource type";
    if (tool == "list_resources") return listing_label(args);
    if (tool == "get_resource_details") {
        const std::string id = nonempty_text(args, "id");
        return id.empty() ? "resource details" : "resource " + shorten(id, 24);
    }
    if (tool == "get_findings") return "assessment findings";
    std::string out;
    for (const auto& [name, value] : args.items())
        add_part(out, name + ": " + value_text(value));
    return shorten(out, 80);
}

} // namespace vantrel::ai::agent
