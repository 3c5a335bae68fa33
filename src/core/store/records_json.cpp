/*
 * Turns database rows into JSON objects, with one overload for each row type. Json is nlohmann's
 * ordered_json, so keys come out in the order written here, and moving a line changes the output.
 * Optional members pass through opt, which keeps their key present even when there is no value.
 * The wider project forms start from the narrower one and append to it. The array helper in the
 * header relies on overload resolution by the row's static type, so a new row type needs its own
 * overload here before it can be listed.
 */
#include "core/store/records_json.h"

namespace vantrel::store {

namespace {
// An absent value becomes null, while a present but empty string stays "", so readers can tell the
// two apart. Both branches are spelled as Json because the conditional needs one common type.
Json opt(const OptText& s) {
    return s ? Json(*s) : Json(nullptr);
}
// Zero is a value here: a stored 0 comes out as 0, and only an absent one as null.
Json opt(const OptInt& i) {
    return i ? Json(*i) : Json(nullptr);
}
} // namespace

Json to_json(const Project& p) {
    // Every element is a pair that starts with a string, which is what makes the library build an
    // object from the braces. One element of another shape would turn the whole list into an
    // array.
    return Json{{"id", p.id},
                {"name", p.name},
                {"client_name", opt(p.client_name)},
                {"cloud_provider", p.cloud_provider},
                {"project_type", p.project_type},
                {"notes", opt(p.notes)},
                {"status", p.status},
                {"created_at", p.created_at},
                {"updated_at", p.updated_at}};
}

Json to_json(const ProjectListEntry& p) {
    // The cast selects the Project overload. Without it the call would resolve to this same
    // function and recurse without end.
    Json j = to_json(static_cast<const Project&>(p));
    // Assigning a new key appends it, so the counts follow the nine project keys.
    j["resource_count"] = p.resource_count;
    j["datasource_count"] = p.datasource_count;
    return j;
}

Json to_json(const ProjectDetail& p) {
    // Casting one level up, not to Project, keeps the two counts in the result: nine project keys,
    // two counts, then the two flags below. The export_count member is not written.
    Json j = to_json(static_cast<const ProjectListEntry&>(p));
    j["has_summary"] = p.has_summary;
    j["has_documentation"] = p.has_documentation;
    return j;
}

// For a source fresh from Store::create_data_source, record_count is null; it becomes a number
// once an import completes.
Json to_json(const DataSource& d) {
    return Json{{"id", d.id},
                {"project_id", d.project_id},
                {"source_type", d.source_type},
                {"file_name", opt(d.file_name)},
                {"file_size", opt(d.file_size)},
                {"record_count", opt(d.record_count)},
                {"status", d.status},
                {"error_message", opt(d.error_message)},
                {"created_at", d.created_at},
                {"updated_at", d.updated_at}};
}

// The JSON text in tags, properties and raw_data goes out as plain strings, so a reader has to
// parse those values a second time. Rows from the partial listings, such as
// Store::list_resource_outlines, serialize too, but members they did not read show as null or "".
Json to_json(const Resource& r) {
    return Json{{"id", r.id},
                {"project_id", r.project_id},
                {"data_source_id", opt(r.data_source_id)},
                {"azure_resource_id", opt(r.azure_resource_id)},
                {"name", r.name},
                {"type", r.type},
                {"resource_group", opt(r.resource_group)},
                {"subscription", opt(r.subscription)},
                {"location", opt(r.location)},
                {"sku", opt(r.sku)},
                {"tags", opt(r.tags)},
                {"properties", opt(r.properties)},
                {"raw_data", opt(r.raw_data)},
                {"ingestion_session_id", opt(r.ingestion_session_id)},
                {"created_at", r.created_at},
                {"updated_at", r.updated_at}};
}

Json to_json(const Relationship& r) {
    return Json{{"id", r.id},
                {"project_id", r.project_id},
                {"source_resource_id", r.source_resource_id},
                {"target_resource_id", r.target_resource_id},
                {"relationship_type", r.relationship_type},
                {"direction", r.direction},
                {"evidence_type", r.evidence_type},
                {"confidence", r.confidence},
                {"evidence_details", opt(r.evidence_details)},
                {"created_at", r.created_at}};
}

// Here evidence_ids and resource_ids are optional text, unlike the vectors in NewFinding, so each
// is written as a string or null and not as a JSON array.
Json to_json(const Finding& f) {
    return Json{{"id", f.id},
                {"project_id", f.project_id},
                {"finding_type", f.finding_type},
                {"severity", f.severity},
                {"title", f.title},
                {"description", opt(f.description)},
                {"category", opt(f.category)},
                {"evidence_ids", opt(f.evidence_ids)},
                {"resource_ids", opt(f.resource_ids)},
                {"created_at", f.created_at}};
}

Json to_json(const Summary& s) {
    return Json{{"id", s.id},
                {"project_id", s.project_id},
                {"overview", s.overview},
                {"resource_distribution", s.resource_distribution},
                {"patterns", s.patterns},
                {"risks", s.risks},
                {"missing_docs", s.missing_docs},
                {"onboarding_notes", s.onboarding_notes},
                {"model_used", opt(s.model_used)},
                {"generated_at", s.generated_at},
                {"updated_at", s.updated_at}};
}

// Leaves out documentation_id, created_at and run_id; is_edited goes out as an integer, stale as a
// boolean.
Json to_json(const Section& s) {
    return Json{{"id", s.id},
                {"section_key", s.section_key},
                {"title", s.title},
                {"content", s.content},
                {"sort_order", s.sort_order},
                {"is_edited", s.is_edited},
                {"updated_at", s.updated_at},
                {"stale", s.stale}};
}

Json to_json(const UsageByMonth& u) {
    return Json{{"month", u.month},
                {"calls", u.calls},
                {"prompt_tokens", u.prompt_tokens},
                {"completion_tokens", u.completion_tokens},
                {"total_tokens", u.total_tokens}};
}

Json to_json(const UsageByOperation& u) {
    return Json{{"operation", u.operation}, {"calls", u.calls}, {"total_tokens", u.total_tokens}};
}

// Usage without a project keeps both project keys, with null values.
Json to_json(const UsageByProject& u) {
    return Json{{"project_id", opt(u.project_id)},
                {"project_name", opt(u.project_name)},
                {"calls", u.calls},
                {"total_tokens", u.total_tokens}};
}

Json to_json(const UsageByModel& u) {
    return Json{{"provider", opt(u.provider)},
                {"model", opt(u.model)},
                {"calls", u.calls},
                {"prompt_tokens", u.prompt_tokens},
                {"completion_tokens", u.completion_tokens},
                {"total_tokens", u.total_tokens}};
}

// These keys are camelCase, unlike the column-style keys of the other forms, so readers must look
// them up under these exact names.
Json to_json(const DuplicationResult& d) {
    return Json{{"newProjectId", d.new_project_id},
                {"resourcesCopied", d.resources_copied},
                {"relationshipsCopied", d.relationships_copied},
                {"sectionsCopied", d.sections_copied}};
}

} // namespace vantrel::store
