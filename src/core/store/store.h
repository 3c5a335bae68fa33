// The data layer: every read and write of project data goes through one Store bound to
// one open connection. Failures pass through as the database's own message text.
#pragma once

#include "core/store/records.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace vantrel::store {

class Store {
public:
    explicit Store(SQLite::Database& db) : db_(db) {}

    SQLite::Database& database() { return db_; }

    // Older builds kept the AI key as plain text in `settings`; it is erased so that no
    // copy survives in free pages or the write-ahead log. Failures are ignored.
    void purge_plaintext_api_key() noexcept;

    // Projects
    std::vector<ProjectListEntry> list_projects();
    ProjectDetail get_project(const std::string& project_id);
    std::optional<Project> find_project(const std::string& project_id);
    Project create_project(const NewProject& input);
    void delete_project(const std::string& project_id);
    void reset_project_data(const std::string& project_id);
    // The same, sparing one ingestion session: the discovery that is replacing the data.
    void reset_project_data(const std::string& project_id, const std::string& keep_session_id);
    DashboardStats dashboard_stats();
    DuplicationResult duplicate_project(const std::string& source_project_id,
                                        const std::string& new_name, DuplicateMode mode);

    // Data sources and resources
    DataSource create_data_source(const std::string& project_id, const std::string& source_type,
                                  const OptText& file_name, OptInt file_size);
    std::vector<DataSource> list_data_sources(const std::string& project_id);
    void mark_data_source(const std::string& data_source_id, const std::string& status,
                          const OptText& error_message);
    std::vector<Resource> list_resources(const std::string& project_id);
    // The same rows in the same order with only what identifies and links them: id,
    // project, name, type, resource group, subscription, Azure id and properties; the other
    // fields are left empty. Whole-inventory passes read these, since the raw source rows
    // alone can be most of an inventory's bytes.
    std::vector<Resource> list_resource_outlines(const std::string& project_id);
    // The same rows in the same order with what a sheet or a listing of them shows: id,
    // name, type, resource group, subscription, location, sku, Azure id, tags, updated_at.
    std::vector<Resource> list_resource_fields(const std::string& project_id);
    Resource add_resource(const NewResource& input);
    std::int64_t import_resources(const std::string& project_id, const std::string& data_source_id,
                                  const std::vector<NewResource>& resources);
    // The same for rows handed over one at a time, so they need not all be held at once:
    // `next` gives the next row (valid until it is called again) or nullptr at the end;
    // `expected` is an upper bound of their number.
    std::int64_t import_resources(const std::string& project_id, const std::string& data_source_id,
                                  const std::function<const NewResource*()>& next,
                                  std::size_t expected);

    // Analysis records
    std::vector<Relationship> list_project_relationships(const std::string& project_id);
    // The same rows in the same order, one at a time, for readers that need not hold them all.
    void visit_project_relationships(const std::string& project_id,
                                     const std::function<void(Relationship&&)>& visit);
    std::vector<Relationship> list_resource_relationships(const std::string& resource_id);
    Relationship add_relationship(const NewRelationship& input);
    void delete_project_relationships(const std::string& project_id);
    void add_evidence(const NewEvidence& input);
    std::vector<Evidence> list_evidence(const std::string& project_id);
    Finding add_finding(const NewFinding& input);
    std::vector<Finding> list_findings(const std::string& project_id);
    // The stored findings in the order the engine produced them, when they are newer than
    // every resource, inspection and relationship of the project; nullopt when there are
    // none or the inventory may have changed since (an equal second counts as changed for
    // resources and inspections, which are written before the findings they feed).
    std::optional<std::vector<Finding>> current_findings(const std::string& project_id);
    void delete_project_findings(const std::string& project_id);
    Inspection add_inspection(const NewInspection& input);
    std::optional<Inspection> latest_inspection(const std::string& resource_id);
    std::vector<Inspection> list_project_inspections(const std::string& project_id);

    // Connection profiles. Newest `updated_at` first.
    std::vector<ConnectionProfile> list_connection_profiles();
    std::optional<ConnectionProfile> get_connection_profile(const std::string& id);
    void insert_connection_profile(const ConnectionProfile& row);
    // Detaches the profile's ingestion sessions and deletes the row, together.
    void delete_connection_profile(const std::string& id);
    void record_connection_test(const std::string& id, bool success, const std::string& message);

    // Ingestion sessions (live discovery)
    IngestionSession start_ingestion_session(const std::string& project_id,
                                             const OptText& connection_profile_id);
    void complete_ingestion_session(const std::string& session_id, const SessionOutcome& outcome);
    void fail_ingestion_session(const std::string& session_id, const std::string& message);
    void set_session_scan_mode(const std::string& session_id, const std::string& scan_mode);
    // The scan's totals, recorded when the whole scan has ended: only this (or a failure)
    // closes the session. One left open reads as status "interrupted" once no discovery
    // holds its project.
    void record_session_scan(const std::string& session_id, const SessionScanTotals& totals);
    std::optional<IngestionSession> get_ingestion_session(const std::string& session_id);
    // At start: writes "interrupted" into every session left open by a scan no process runs
    // any more, so the row itself says so. Failures are ignored; readers map it anyway.
    void close_interrupted_sessions() noexcept;
    std::vector<IngestionSession> list_ingestion_sessions(const std::string& project_id);

    // AI and document records
    std::optional<Summary> get_summary(const std::string& project_id);
    Summary save_summary(const SummaryInput& input);
    std::optional<DocumentationWithSections> get_documentation(const std::string& project_id);
    DocumentationWithSections save_documentation(const std::string& project_id,
                                                 const std::string& title,
                                                 const OptText& model_used,
                                                 const std::vector<SectionInput>& sections);
    void save_edited_section(const std::string& section_id, const std::string& content);
    // `run_id`: the documentation run writing it; none for a regeneration on its own.
    void save_regenerated_section(const std::string& section_id, const std::string& content,
                                  const OptText& run_id = std::nullopt);
    // A documentation run's record: "running" until it ends as "finished", "failed" or
    // "stopped". Sections read as stale while the latest run is not "finished".
    std::string begin_documentation_run(const std::string& project_id);
    void end_documentation_run(const std::string& run_id, const std::string& status);
    Assessment add_assessment(const NewAssessment& input);
    // The same, taking over the input's texts instead of copying them (tens of MB).
    Assessment add_assessment(NewAssessment&& input);
    std::optional<Assessment> latest_assessment(const std::string& project_id);
    // Writes the report onto the assessment it analysed, named by id, so a newer run
    // made meanwhile is never overwritten.
    void save_ai_analysis(const std::string& project_id, const std::string& assessment_id,
                          const std::string& report);
    std::optional<TopologyDraft> active_topology_draft(const std::string& project_id);
    TopologyDraft save_topology_draft(const TopologyDraftInput& input);
    void record_export(const std::string& project_id, const std::string& format,
                       const OptText& file_path);
    std::vector<ExportEntry> export_history();

    // Settings and usage
    std::map<std::string, std::string> get_settings();
    void set_setting(const std::string& key, const std::string& value);
    void record_token_usage(const TokenUsageInput& input) noexcept;
    std::vector<UsageByMonth> usage_by_month();
    std::vector<UsageByOperation> usage_by_operation(const std::string& month);
    std::vector<UsageByProject> usage_by_project(const std::string& month);
    std::vector<UsageByModel> usage_by_model(const std::string& month);

private:
    SQLite::Database& db_;
};

} // namespace vantrel::store
