/*
 * Answers the agent's questions about one project from a snapshot held in memory plus lookups in
 * the store. project_tool_set builds the snapshot, and the tools' lambdas share it through one
 * shared_ptr, so it lives as long as the last of them. Listing and counting read the snapshot's
 * rows alone; details add the latest inspection and the relationships from the store; findings
 * stay in the snapshot once known. Results are compact JSON text, and mistyped arguments or
 * unknown ids lead to defaults or an error object instead of an exception.
 */
#include "core/ai/agent/project_tools.h"

#include "core/ai/agent/shorten.h"
#include "core/analysis/analysis_run.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <cmath>
#include <memory>
#include <optional>
#include <unordered_map>

namespace vantrel::ai::agent {

namespace {

// One resource with its type already resolved; the lower_ copies are made once so that filtering
// need not lowercase the rows again on each call.
struct Row {
    std::string id, name, type, lower_type;
    std::optional<std::string> group, lower_group, location, sku;
};

// What a run knows of the project before its first call.
struct Snapshot {
    // Held by reference, so the store must outlive the tools.
    store::Store& store;
    std::string project_id;
    std::vector<Row> rows; // name order
    // The keys are views into the id strings of rows, the values are positions in it. Adding,
    // removing or moving rows after this map is filled could leave the views dangling.
    std::unordered_map<std::string_view, std::size_t> by_id;
    // An empty list means the project is known to have none, while nullopt makes get_findings run
    // the engine.
    std::optional<std::vector<store::Finding>> findings; // current ones, once known
};

// Outside data may hold invalid UTF-8; the result must still be a valid text.
std::string compact(const Json& j) {
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json opt(const std::optional<std::string>& s) {
    return s ? Json(*s) : Json(nullptr);
}

// Arguments are the model's data: a member of the wrong type counts as absent.
std::string text_arg(const Json& args, const char* name) {
    if (!args.is_object()) return {};
    auto it = args.find(name);
    return it != args.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::size_t row_limit(const Json& args) {
    if (!args.is_object()) return kDefaultRowLimit;
    auto it = args.find("limit");
    if (it == args.end() || !it->is_number()) return kDefaultRowLimit;
    const double n = std::floor(it->get<double>());
    if (!(n >= 1)) return kDefaultRowLimit; // 0 or below means the default
    // Compared as doubles before the cast, since converting a huge number such as 1e300 to size_t
    // would be undefined. So 2.9 gives 2, 500 gives 200 and 0.5 gives the default 50.
    return n >= static_cast<double>(kMaxRowLimit) ? kMaxRowLimit : static_cast<std::size_t>(n);
}

Json object_schema(Json properties = Json::object(), Json required = nullptr) {
    Json schema{{"type", "object"}, {"properties", std::move(properties)}};
    if (!required.is_null()) schema["required"] = std::move(required);
    schema["additionalProperties"] = false;
    return schema;
}

std::string list_resource_types(const Snapshot& s) {
    std::vector<std::pair<std::string_view, std::size_t>> counts;
    std::unordered_map<std::string_view, std::size_t> at;
    // `at` holds each type's position in counts: for types A, B, A it maps A to 0 and B to 1, and
    // counts ends as A 2, B 1.
    for (const Row& r : s.rows) {
        auto [it, added] = at.emplace(r.type, counts.size());
        if (added) counts.emplace_back(r.type, 0);
        ++counts[it->second].second;
    }
    Json by_type = Json::object();
    for (const auto& [type, count] : counts)
        by_type[std::string(type)] = count;
    return compact(Json{{"total", s.rows.size()}, {"byType", std::move(by_type)}});
}

std::string list_resources(const Snapshot& s, const Json& args) {
    const std::string type = text::ascii_lower(text_arg(args, "typeContains"));
    const std::string group = text::ascii_lower(text_arg(args, "resourceGroup"));
    const std::size_t limit = row_limit(args);
    std::size_t matched = 0;
    Json rows = Json::array();
    for (const Row& r : s.rows) {
        // An empty filter is found at position 0 of any text, so it lets all types pass.
        if (r.lower_type.find(type) == std::string::npos) continue;
        // A set group filter drops rows without a group; the empty check keeps them when there is
        // no filter.
        if (!group.empty() && (!r.lower_group || r.lower_group->find(group) == std::string::npos))
            continue;
        // Counting goes on past the limit: 120 matches with limit 50 give matched 120 and returned
        // 50, which shows the model that rows were left out.
        if (++matched > limit) continue;
        rows.push_back({{"id", r.id},
                        {"name", r.name},
                        {"type", r.type},
                        {"resourceGroup", opt(r.group)},
                        {"location", opt(r.location)},
                        {"sku", opt(r.sku)}});
    }
    const std::size_t returned = rows.size();
    return compact(Json{{"matched", matched}, {"returned", returned}, {"resources", rows}});
}

// Keeps the result within what a model's context can carry: the configuration first,
// then the whole text (which may then be cut JSON).
std::string within_limits(Json detail) {
    std::string text = compact(detail);
    if (char_count(text) > kDetailLimit && !detail["config"].is_null()) {
        const std::string config = compact(detail["config"]);
        if (char_count(config) > kConfigLimit) {
            // The cut configuration goes back as a JSON string, no longer an object, and its
            // quotes get escaped, so the whole can still exceed kDetailLimit; hence the last
            // shorten. A configuration of 2500 characters or fewer stays whole at this step.
            detail["config"] = shorten(config, kConfigLimit, kTruncationMark);
            text = compact(detail);
        }
    }
    return shorten(text, kDetailLimit, kTruncationMark);
}

std::string get_resource_details(const Snapshot& s, const Json& args) {
    const std::string id = text_arg(args, "id");
    auto found = s.by_id.find(id);
    if (found == s.by_id.end()) return compact(Json{{"error", "No resource with id " + id}});
    const Row& r = s.rows[found->second];
    const auto inspection = s.store.latest_inspection(id);
    Json config = nullptr;
    if (inspection && inspection->normalized_properties) {
        // Parses without exceptions: text that is not JSON is discarded and config stays null, as
        // it does without an inspection.
        Json parsed = Json::parse(*inspection->normalized_properties, nullptr, false);
        if (!parsed.is_discarded()) config = std::move(parsed);
    }
    Json relationships = Json::array();
    for (const store::Relationship& rel : s.store.list_resource_relationships(id)) {
        // Direction is seen from the given id, so a link it starts is outbound. The far end is
        // shown by name, or by its bare id when it is not among the rows.
        const bool outbound = rel.source_resource_id == id;
        const std::string& other = outbound ? rel.target_resource_id : rel.source_resource_id;
        auto end = s.by_id.find(other);
        relationships.push_back(
            {{"type", rel.relationship_type},
             {"direction", outbound ? "outbound" : "inbound"},
             {"target", end == s.by_id.end() ? other : s.rows[end->second].name},
             {"confidence", rel.confidence}});
    }
    // `inspected` asks for the status "completed", but config comes from the latest inspection
    // whatever its status, so config can be present while inspected is false.
    return within_limits(Json{{"id", r.id},
                              {"name", r.name},
                              {"type", r.type},
                              {"resourceGroup", opt(r.group)},
                              {"location", opt(r.location)},
                              {"sku", opt(r.sku)},
                              {"inspected", inspection && inspection->status == "completed"},
                              {"config", std::move(config)},
                              {"relationships", std::move(relationships)}});
}

// The ids are stored as JSON text; absent, unparsable or non-array text gives an empty list.
Json resource_ids(const std::optional<std::string>& text) {
    if (!text) return Json::array();
    Json parsed = Json::parse(*text, nullptr, false);
    return parsed.is_array() ? parsed : Json::array();
}

std::string get_findings(Snapshot& s) {
    // The stored findings serve as long as nothing they were made from has changed; else
    // the engine runs and its findings serve the rest of the run.
    if (!s.findings) s.findings = analysis::generate_findings(s.store, s.project_id);
    Json list = Json::array();
    for (const store::Finding& f : *s.findings)
        list.push_back({{"severity", f.severity},
                        {"category", opt(f.category)},
                        {"type", f.finding_type},
                        {"title", f.title},
                        {"description", opt(f.description)},
                        {"resourceIds", resource_ids(f.resource_ids)}});
    return compact(Json{{"count", s.findings->size()}, {"findings", std::move(list)}});
}

std::shared_ptr<Snapshot> snapshot(store::Store& store, const std::string& project_id) {
    auto s = std::make_shared<Snapshot>(Snapshot{store, project_id, {}, {}, {}});
    ingest::EffectiveTypes types;
    std::vector<store::Resource> rows = store.list_resource_fields(project_id);
    s->rows.reserve(rows.size());
    for (store::Resource& r : rows) {
        // types.of decides the type that is listed, counted and filtered on. The two empty braces
        // are the lowercase copies, filled in below from the row's own values.
        Row row{std::move(r.id),
                std::move(r.name),
                types.of(r.type),
                {},
                std::move(r.resource_group),
                {},
                std::move(r.location),
                std::move(r.sku)};
        row.lower_type = text::ascii_lower(row.type);
        if (row.group) row.lower_group = text::ascii_lower(*row.group);
        s->rows.push_back(std::move(row));
    }
    // Runs after the last push_back, because growing rows could move the strings that the keys
    // view. For a repeated id emplace keeps the first row.
    for (std::size_t i = 0; i < s->rows.size(); ++i)
        s->by_id.emplace(s->rows[i].id, i);
    // Without current findings this stays nullopt, which puts off the engine until get_findings is
    // called.
    s->findings = store.current_findings(project_id);
    return s;
}

} // namespace

std::vector<Tool> project_tool_set(store::Store& store, const std::string& project_id) {
    const std::shared_ptr<Snapshot> s = snapshot(store, project_id);
    return {
        {"list_resource_types",
         "Get a count of resources grouped by Azure resource type. Use this first to understand "
         "what the environment contains.",
         object_schema(), [s](const Json&) { return list_resource_types(*s); }},
        {"list_resources",
         "List resources, optionally filtered by a type substring and/or resource group. Returns "
         "id, name, type, resourceGroup, location, sku.",
         object_schema(
             {{"typeContains",
               {{"type", "string"},
                {"description", "Case-insensitive substring of the Azure type, e.g. "
                                "'virtualMachines'."}}},
              {"resourceGroup", {{"type", "string"}}},
              {"limit", {{"type", "number"}, {"description", "Max rows (default 50)."}}}}),
         [s](const Json& args) { return list_resources(*s, args); }},
        {"get_resource_details",
         "Get full detail for one resource by id: metadata, deep-scan configuration (if "
         "inspected), and its mapped relationships.",
         object_schema({{"id", {{"type", "string"}}}}, Json::array({"id"})),
         [s](const Json& args) { return get_resource_details(*s, args); }},
        {"get_findings",
         "Run the assessment findings engine and return all evidence-linked findings (security, "
         "reliability, architecture, operations) for the project, each with severity, category, "
         "title, description, and affected resource ids. These are deterministic, derived from "
         "the real inspected configuration (and are the same findings used in the exported "
         "report). Use this for any security / risk / posture / compliance question instead of "
         "guessing.",
         object_schema(), [s](const Json&) { return get_findings(*s); }},
    };
}

} // namespace vantrel::ai::agent
