// Rows of the local database as the data layer hands them out. Optional members are the
// nullable columns; JSON columns stay compact JSON text that callers parse themselves.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::store {

using OptText = std::optional<std::string>;
using OptInt = std::optional<std::int64_t>;

// Holds the project's own columns and is the base of the list and detail forms, so code that takes
// a Project also accepts those.
struct Project {
    std::string id, name;
    OptText client_name;
    std::string cloud_provider, project_type;
    OptText notes;
    // Creation and reset write status 'created', and added resources move it to 'ingesting'; an
    // import leaves 'documented' and 'exported' as they are. Lists are ordered by updated_at.
    std::string status, created_at, updated_at;
};

// The counts are worked out by the queries from the resources and data_sources tables; they are
// not columns of projects.
struct ProjectListEntry : Project {
    std::int64_t resource_count = 0;
    std::int64_t datasource_count = 0;
};

struct ProjectDetail : ProjectListEntry {
    bool has_summary = false;
    bool has_documentation = false;
    std::int64_t export_count = 0; // rows of export_history
};

// Carries no id, status or timestamps, because create_project sets those itself.
struct NewProject {
    std::string name;
    OptText client_name;
    std::string cloud_provider = "azure";
    std::string project_type;
    OptText notes;
};

// The totals cover the whole database, while recent_projects holds five entries at most.
struct DashboardStats {
    std::int64_t total_projects = 0, total_resources = 0, total_documented = 0, total_exported = 0;
    std::vector<ProjectListEntry> recent_projects;
};

// Starts as 'pending' without a record_count. A finished import sets 'parsed' and the count, a
// failed one sets 'failed' and error_message, and mark_data_source clears the count again.
struct DataSource {
    std::string id, project_id, source_type;
    OptText file_name;
    OptInt file_size, record_count;
    std::string status;
    OptText error_message;
    std::string created_at, updated_at;
};

// What an importer or the manual entry form hands over for one resource.
struct NewResource {
    // add_resource stores this value, but import_resources ignores it and uses its own project
    // argument for the whole batch.
    std::string project_id;
    // The same holds for data_source_id: the bulk import replaces it with the source being
    // imported.
    OptText data_source_id, azure_resource_id;
    std::string name, type;
    OptText resource_group, subscription, location, sku, tags, properties, raw_data;
};

// What is filled depends on the query. Rows from list_resource_outlines leave data_source_id,
// location, sku, tags, raw_data, ingestion_session_id and both timestamps at their defaults, so an
// absent value there does not mean NULL in the table. The member order matters too, since as_row
// fills this struct by position.
struct Resource {
    std::string id, project_id;
    OptText data_source_id, azure_resource_id;
    std::string name, type;
    OptText resource_group, subscription, location, sku, tags, properties, raw_data,
        ingestion_session_id;
    std::string created_at, updated_at;
};

// The defaults describe a directly evidenced forward link with full confidence; a caller with a
// weaker basis has to set the last three fields itself.
struct NewRelationship {
    std::string project_id, source_resource_id, target_resource_id, relationship_type;
    std::string direction = "forward";
    std::string evidence_type = "direct";
    double confidence = 1.0;
    OptText evidence_details;
};

// A relationship about to be stored, its ends given as positions in the resource list it
// was inferred from.
struct PositionalLink {
    // Plain indexes, valid only while that list keeps its order and length. Sorting or filtering
    // it before the links are stored would tie them to other resources.
    std::size_t source = 0, target = 0;
    std::string relationship_type, direction, evidence_type;
    double confidence = 1.0;
    std::string details; // "[inspection] ..." or "[rule:<name>] ..."
};

// Names its ends by resource id, where PositionalLink uses list positions.
struct Relationship {
    std::string id, project_id, source_resource_id, target_resource_id, relationship_type,
        direction, evidence_type;
    double confidence = 1.0;
    OptText evidence_details;
    std::string created_at;
};

// Without a resource_id the evidence belongs to the project as a whole.
struct NewEvidence {
    std::string project_id;
    OptText resource_id;
    std::string evidence_type;
    OptText category;
    std::string key;
    OptText value, source, ingestion_session_id;
};

struct Evidence {
    std::string id, project_id;
    OptText resource_id;
    std::string evidence_type;
    OptText category;
    std::string key;
    OptText value, source, ingestion_session_id;
    std::string created_at;
};

// Severity is "medium" unless the caller sets it.
struct NewFinding {
    std::string project_id, finding_type;
    std::string severity = "medium";
    std::string title;
    OptText description, category;
    // Real lists on the way in, whereas Finding holds the same two fields as text. An absent list
    // is distinct from an empty one.
    std::optional<std::vector<std::string>> evidence_ids, resource_ids;
};

// The id lists are text here and have to be parsed before single ids can be used.
struct Finding {
    std::string id, project_id, finding_type, severity, title;
    OptText description, category, evidence_ids, resource_ids;
    std::string created_at;
};

struct NewInspection {
    std::string project_id, resource_id;
    OptText ingestion_session_id;
    std::string azure_resource_type, api_version, status;
    OptText inspection_data, normalized_properties, discovered_relationships, warnings,
        error_message;
};

// Adds inspected_at to the input's fields; it is optional, unlike created_at.
struct Inspection {
    std::string id, project_id, resource_id;
    OptText ingestion_session_id;
    std::string azure_resource_type, api_version, status;
    OptText inspection_data, normalized_properties, discovered_relationships, warnings,
        error_message, inspected_at;
    std::string created_at;
};

// Apart from model_used the texts are plain strings, so a part with nothing to say is empty rather
// than absent.
struct SummaryInput {
    std::string project_id, overview, resource_distribution, patterns, risks, missing_docs,
        onboarding_notes;
    OptText model_used;
};

struct Summary {
    std::string id, project_id, overview, resource_distribution, patterns, risks, missing_docs,
        onboarding_notes;
    OptText model_used;
    std::string generated_at, updated_at;
};

struct Documentation {
    std::string id, project_id, title;
    OptText model_used, report_type, template_id;
    std::string created_at, updated_at;
};

struct SectionInput {
    std::string section_key, title, content;
    std::int64_t sort_order = 0;
    std::int64_t is_edited = 0; // 1 when the content is a hand edit carried over
    OptText run_id;             // the documentation run that wrote the content, if any
};

struct Section {
    std::string id, documentation_id, section_key, title, content;
    std::int64_t sort_order = 0;
    std::int64_t is_edited = 0;
    std::string created_at, updated_at;
    OptText run_id; // the documentation run that wrote the content, if any
    // Written before the latest documentation run, which did not finish: that run did not
    // get to this section.
    bool stale = false;
};

struct DocumentationWithSections {
    Documentation documentation;
    std::vector<Section> sections;
};

// The counts are plain numbers here and start at 0, but Assessment reads them as optional because
// the columns can be NULL.
struct NewAssessment {
    std::string project_id, scenario;
    OptText scope;
    std::int64_t total_resources = 0, supported_count = 0, blocked_count = 0, unknown_count = 0;
    OptText complexity;
    std::string assessment_data;
};

struct Assessment {
    std::string id, project_id, scenario;
    OptText scope;
    OptInt total_resources, supported_count, blocked_count, unknown_count;
    OptText complexity;
    std::string assessment_data, created_at;
    // Not part of NewAssessment, so a new assessment cannot bring a report with it.
    OptText ai_analysis_report;
};

struct TopologyDraftInput {
    std::string project_id;
    std::string name = "Default";
    std::string topology_data;
    OptText assumptions, warnings;
};

// Adds is_active to the input's fields, an integer flag that is 1 by default.
struct TopologyDraft {
    std::string id, project_id, name, topology_data;
    OptText assumptions, warnings;
    std::int64_t is_active = 1;
    std::string created_at, updated_at;
};

struct ExportEntry {
    std::string id, project_id, format;
    OptText file_path;
    std::string created_at;
    OptText project_name, client_name;
};

struct TokenUsageInput {
    OptText project_id;
    std::string operation;
    OptText provider, model;
    // An absent count means that the number is not known, which differs from 0 tokens.
    std::optional<std::int64_t> prompt_tokens, completion_tokens;
};

struct UsageByMonth {
    std::string month;
    std::int64_t calls = 0, prompt_tokens = 0, completion_tokens = 0, total_tokens = 0;
};

struct UsageByOperation {
    std::string operation;
    std::int64_t calls = 0, total_tokens = 0;
};

// Both project fields may be absent, for usage that was recorded without a project.
struct UsageByProject {
    OptText project_id, project_name;
    std::int64_t calls = 0, total_tokens = 0;
};

struct UsageByModel {
    OptText provider, model;
    std::int64_t calls = 0, prompt_tokens = 0, completion_tokens = 0, total_tokens = 0;
};

// An Azure connection profile's row; its client secret lives in the keychain only.
struct ConnectionProfile {
    std::string id, name, provider;
    OptText tenant_id, client_id, subscription_filter, last_tested_at, last_test_result,
        last_test_message;
    std::string created_at, updated_at;
};

// One live discovery run.
struct IngestionSession {
    std::string id, project_id, source_type;
    OptText connection_profile_id, data_source_id;
    std::string status;
    // These four totals match the ones in SessionOutcome; the inspection totals and duration_ms
    // below match SessionScanTotals. One session row thus gets its figures in two steps.
    std::int64_t total_discovered = 0, total_imported = 0, total_skipped = 0, total_errors = 0;
    OptText warnings, error_message, started_at, completed_at;
    std::string created_at;
    OptText scan_mode, scope;
    std::int64_t total_inspected = 0, total_inspection_failed = 0, total_inspection_skipped = 0;
    OptInt duration_ms;
};

// What the end of a discovery's listing and import records on its session.
struct SessionOutcome {
    std::string status; // "completed" or "completed_with_errors"
    std::int64_t total_discovered = 0, total_imported = 0, total_skipped = 0, total_errors = 0;
    std::string warnings; // JSON array text
};

// What the end of a scan records on its session.
struct SessionScanTotals {
    std::int64_t total_inspected = 0, total_inspection_failed = 0, total_inspection_skipped = 0;
    std::int64_t duration_ms = 0;
    OptText warnings; // JSON array text; unchanged when absent
};

enum class DuplicateMode { Full, StructureOnly, TemplateOnly };

// The one row type here whose JSON keys are in camel case instead of column names.
struct DuplicationResult {
    std::string new_project_id;
    std::int64_t resources_copied = 0, relationships_copied = 0, sections_copied = 0;
};

} // namespace vantrel::store
