/*
 * Flattens one listed Azure resource into a store row, taking the group, and if need be the
 * subscription, out of the resource id and keeping the JSON parts as text.
 */
#include "core/discovery/azure_rows.h"

#include "core/ingest/type_vocabulary.h"
#include "core/text/strings.h"

namespace vantrel::discovery {

namespace {

// The segment after `marker` (matched in any case) up to the next "/", or nothing when it
// is missing or empty.
store::OptText segment_after(const std::string& id, std::string_view marker) {
    // The search runs on the lowered copy, so `marker` must be lower case; the value is cut from
    // `id` itself and keeps its spelling, as ASCII lowering leaves offsets unchanged.
    const std::string lowered = text::ascii_lower(id);
    const auto at = lowered.find(marker);
    if (at == std::string::npos) return std::nullopt;
    const auto from = at + marker.size();
    const auto end = id.find('/', from);
    std::string value = id.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (value.empty()) return std::nullopt;
    return value;
}

store::OptText text_member(const host::Json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(name);
    // The string test has to come before get_ref, which throws on a value of another type.
    if (it == object.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
        return std::nullopt;
    return it->get<std::string>();
}

// A JSON null becomes no value rather than the text "null", while an empty object is still stored
// as "{}".
store::OptText json_text(const host::Json& value) {
    if (value.is_null()) return std::nullopt;
    return value.dump();
}

} // namespace

store::NewResource to_resource_row(const host::AzureResource& r,
                                   const std::string& subscription_name,
                                   const std::string& project_id) {
    store::NewResource row;
    row.project_id = project_id;
    row.azure_resource_id = r.id;
    row.name = r.name;
    row.type = ingest::normalise_type(r.resource_type);
    row.resource_group = segment_after(r.id, "/resourcegroups/");
    row.subscription =
        subscription_name.empty() ? segment_after(r.id, "/subscriptions/") : subscription_name;
    row.location = r.location.empty() ? store::OptText() : store::OptText(r.location);
    row.sku = text_member(r.sku, "name");
    // {"name": "", "tier": "Standard"} gives "Standard", since an empty name counts as missing.
    if (!row.sku) row.sku = text_member(r.sku, "tier");
    row.tags = json_text(r.tags);
    row.properties = json_text(r.properties);
    row.raw_data = host::Json(r).dump();
    return row;
}

} // namespace vantrel::discovery
