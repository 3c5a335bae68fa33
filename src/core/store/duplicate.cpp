// Copying a project in one of three depths. The whole copy is one transaction, so a
// failure part-way leaves no half-made project behind.
#include "core/store/clock.h"
#include "core/store/savepoint.h"
#include "core/store/sql_util.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <unordered_map>

namespace vantrel::store {

using namespace sql;

namespace {

using IdMap = std::unordered_map<std::string, std::string>;

// Rewrites a JSON array of ids through the map; ids without a mapping and anything that
// is not a JSON array stay as they are.
OptText remap_ids(const OptText& json_text, const IdMap& map) {
    // A list that is absent stays absent and does not become an empty array.
    if (!json_text) return json_text;
    // The last argument turns parse exceptions off: malformed text gives a discarded value, which
    // the next line checks, so one bad list cannot abort the whole copy.
    nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(*json_text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_array()) return json_text;
    for (auto& element : parsed) {
        if (!element.is_string()) continue;
        auto it = map.find(element.get<std::string>());
        // With a map of r1 to n1, the list ["r1","x",7] becomes ["n1","x",7].
        if (it != map.end()) element = it->second;
    }
    return parsed.dump();
}

} // namespace

// Works in dependency order: project, resources, relationships, evidence, findings, documentation.
// Each step records or uses the new ids of earlier ones, so the order matters. Even the deepest
// mode leaves out summaries, assessments, topology drafts and export history. Every return commits
// first; an exception leaves before the commit.
DuplicationResult Store::duplicate_project(const std::string& source_project_id,
                                           const std::string& new_name, DuplicateMode mode) {
    const ProjectDetail source = get_project(source_project_id);
    Savepoint tx(db_);
    // Only these descriptive fields carry over. The status is not among them, so it is set further
    // down according to what was copied.
    const Project copy = create_project(NewProject{
        new_name, source.client_name, source.cloud_provider, source.project_type, source.notes});
    DuplicationResult result;
    result.new_project_id = copy.id;
    if (mode == DuplicateMode::TemplateOnly) {
        tx.commit();
        return result;
    }

    const std::string now = now_timestamp();
    // Maps each source resource id to its copy. Relationships, evidence and findings all translate
    // through it, so it must be complete before they are handled.
    IdMap resource_map;
    {
        // data_source_id is NULL because the source project's data sources are not copied, and the
        // new rows should not point at another project's.
        SQLite::Statement ins(
            db_, "INSERT INTO resources (id, project_id, data_source_id, azure_resource_id, name, "
                 "type, resource_group, subscription, location, sku, tags, properties, raw_data, "
                 "created_at, updated_at) VALUES ($1, $2, NULL, $3, $4, $5, $6, $7, $8, $9, $10, "
                 "$11, $12, $13, $13)");
        for (const Resource& r : list_resources(source_project_id)) {
            const std::string id = new_id();
            resource_map.emplace(r.id, id);
            ins.reset();
            bind_all(ins, {v(id), v(copy.id), v(r.azure_resource_id), v(r.name), v(r.type),
                           v(r.resource_group), v(r.subscription), v(r.location), v(r.sku),
                           v(r.tags), v(r.properties), v(r.raw_data), v(now)});
            ins.exec();
            ++result.resources_copied;
        }
    }
    // A source without resources leaves the copy with the status that create_project gave it.
    if (result.resources_copied > 0) {
        exec(db_, "UPDATE projects SET status = 'ingesting', updated_at = $1 WHERE id = $2",
             {v(now), v(copy.id)});
    }

    for (const Relationship& r : list_project_relationships(source_project_id)) {
        auto source_it = resource_map.find(r.source_resource_id);
        auto target_it = resource_map.find(r.target_resource_id);
        // A relationship needs both ends. If either was not among the copied resources it is
        // skipped, since inserting it would tie the copy to a resource of the source project.
        // Skipped ones are not counted.
        if (source_it == resource_map.end() || target_it == resource_map.end()) continue;
        exec(db_,
             "INSERT INTO resource_relationships (id, project_id, source_resource_id, "
             "target_resource_id, relationship_type, direction, evidence_type, confidence, "
             "evidence_details, created_at) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
             {v(new_id()), v(copy.id), v(source_it->second), v(target_it->second),
              v(r.relationship_type), v(r.direction), v(r.evidence_type), v(r.confidence),
              v(r.evidence_details), v(now)});
        ++result.relationships_copied;
    }
    if (mode == DuplicateMode::StructureOnly) {
        tx.commit();
        return result;
    }

    // Filled here for the findings below, whose evidence_ids name these items.
    IdMap evidence_map;
    for (const Evidence& e : list_evidence(source_project_id)) {
        const std::string id = new_id();
        evidence_map.emplace(e.id, id);
        OptText resource_id;
        if (e.resource_id) {
            // Unlike a relationship, evidence is useful without its resource, so an item whose
            // resource has no copy is still inserted, with a null resource_id.
            auto it = resource_map.find(*e.resource_id);
            if (it != resource_map.end()) resource_id = it->second;
        }
        exec(db_,
             "INSERT INTO evidence_items (id, project_id, resource_id, evidence_type, category, "
             "key, value, source, ingestion_session_id, created_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, NULL, $9)",
             {v(id), v(copy.id), v(resource_id), v(e.evidence_type), v(e.category), v(e.key),
              v(e.value), v(e.source), v(now)});
    }

    // Findings come after the evidence because their two id lists need both maps finished.
    for (const Finding& f : list_findings(source_project_id)) {
        exec(db_,
             "INSERT INTO findings (id, project_id, finding_type, severity, title, description, "
             "category, evidence_ids, resource_ids, created_at) "
             "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
             {v(new_id()), v(copy.id), v(f.finding_type), v(f.severity), v(f.title),
              v(f.description), v(f.category), v(remap_ids(f.evidence_ids, evidence_map)),
              v(remap_ids(f.resource_ids, resource_map)), v(now)});
    }

    // get_documentation returns the latest documentation with the newest section per key, so older
    // documentation and superseded sections stay behind. A source without documentation keeps the
    // status set above.
    if (auto doc = get_documentation(source_project_id)) {
        const std::string doc_id = new_id();
        exec(db_,
             "INSERT INTO documentations (id, project_id, title, model_used, report_type, "
             "template_id, created_at, updated_at) VALUES ($1, $2, $3, $4, NULL, NULL, $5, $5)",
             {v(doc_id), v(copy.id), v(doc->documentation.title), v(doc->documentation.model_used),
              v(now)});
        for (const Section& s : doc->sections) {
            // is_edited travels with the text, so sections edited by hand stay marked as such in
            // the copy.
            exec(db_,
                 "INSERT INTO document_sections (id, documentation_id, section_key, title, "
                 "content, sort_order, is_edited, created_at, updated_at) "
                 "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $8)",
                 {v(new_id()), v(doc_id), v(s.section_key), v(s.title), v(s.content),
                  v(s.sort_order), v(s.is_edited), v(now)});
            ++result.sections_copied;
        }
        // Replaces the 'ingesting' set after the resources, because the copy now has its
        // documentation.
        exec(db_, "UPDATE projects SET status = 'documented', updated_at = $1 WHERE id = $2",
             {v(now), v(copy.id)});
    }
    tx.commit();
    return result;
}

} // namespace vantrel::store
