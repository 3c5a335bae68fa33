/*
 * Produces each export completely in memory before the host is asked to write it, so a renderer
 * that throws leaves the target path untouched. The two migration entry points that start from the
 * store fetch the latest assessment, check it and then hand over to the functions that take loaded
 * data, which do the saving and recording. Functions given a task control check it once, just
 * before the write.
 */
#include "core/report/export_files.h"

#include "core/error.h"
#include "core/host/save_export.h"
#include "core/migration/assessment_json.h"
#include "core/migration/migration_csv.h"
#include "core/report/documentation_export.h"
#include "core/report/migration_pdf.h"
#include "core/report/report_pdf.h"
#include "core/report/simple_pdf.h"
#include "core/store/store.h"

namespace vantrel::report {

// Uses the same model and renderer as the ReportPdf export, so both give the same pages for the
// same data and options apart from the generation time.
std::string preview_report_pdf(store::Store& store, const std::string& project_id,
                               const ExportOptions& options, std::vector<std::string>& warnings) {
    auto rendered = render_report_pdf(
        build_report_model(store, project_id, options, local_generated_at()), options);
    // Replaces whatever the caller's list held, so warnings from an earlier preview do not pile
    // up.
    warnings = std::move(rendered.warnings);
    return std::move(rendered.bytes);
}

ExportOutcome export_documentation(store::Store& store, host::Host& host,
                                   const std::string& project_id, DocumentFormat format,
                                   const std::string& path, const ExportOptions& options,
                                   const TaskControl& control) {
    ExportOutcome out;
    out.path = path;
    std::string bytes;
    // Taken once before the format is chosen, so the time shown is when the export began, not when
    // it was saved.
    const std::string generated_at = local_generated_at();
    switch (format) {
    // The only case that fills the page count and the warnings; the other formats leave them at 0
    // and empty.
    case DocumentFormat::ReportPdf: {
        auto rendered = render_report_pdf(
            build_report_model(store, project_id, options, generated_at), options);
        bytes = std::move(rendered.bytes);
        out.pages = rendered.pages;
        out.warnings = std::move(rendered.warnings);
        break;
    }
    case DocumentFormat::SimplePdf:
        bytes = render_simple_pdf(load_documentation_export(store, project_id, generated_at));
        break;
    case DocumentFormat::Markdown:
        bytes = documentation_markdown(load_documentation_export(store, project_id, generated_at));
        break;
    }
    // The last point at which a stop takes effect. Checking again after the save could leave a
    // written file with no history entry.
    control.throw_if_stopped();
    if (format == DocumentFormat::Markdown)
        host::save_text_export(host, path, bytes);
    else
        host::save_export(host, path, bytes);
    out.bytes = bytes.size();
    // Both PDF kinds are recorded as "pdf", so the history does not tell them apart.
    store.record_export(project_id, format == DocumentFormat::Markdown ? "markdown" : "pdf", path);
    return out;
}

// Exports the result the caller passes in and does not reload it, so the file matches what is on
// screen even if a newer assessment has been stored.
ExportOutcome export_assessment_csv(store::Store& store, host::Host& host,
                                    const std::string& project_id,
                                    const migration::AssessmentResult& result,
                                    const std::string& path) {
    const std::string csv = migration::assessment_csv(result);
    host::save_text_export(host, path, csv);
    store.record_export(project_id, "csv", path);
    return {path, csv.size(), 0, {}};
}

ExportOutcome export_migration_csv(store::Store& store, host::Host& host,
                                   const std::string& project_id, const std::string& path,
                                   const TaskControl& control) {
    const auto latest = store.latest_assessment(project_id);
    // An assessment whose stored data cannot be parsed ends up as an empty value too, and so gives
    // the same error as having none.
    const auto parsed =
        latest ? migration::parse_assessment(latest->assessment_data) : std::nullopt;
    if (!parsed) throw Error(std::string(migration::kNoAssessment));
    control.throw_if_stopped();
    return export_assessment_csv(store, host, project_id, *parsed, path);
}

// The date is passed on to the renderer as text and is not interpreted here.
ExportOutcome export_analysis_pdf(store::Store& store, host::Host& host,
                                  const std::string& project_id, const std::string& project_name,
                                  const std::string& report, const std::string& path,
                                  const std::string& date) {
    const auto pdf = render_migration_pdf(project_name, date, report);
    host::save_export(host, path, pdf.bytes);
    store.record_export(project_id, "pdf", path);
    return {path, pdf.bytes.size(), pdf.pages, {}};
}

ExportOutcome export_migration_pdf(store::Store& store, host::Host& host,
                                   const std::string& project_id, const std::string& path,
                                   const std::string& date, const TaskControl& control) {
    const auto project = store.get_project(project_id);
    const auto latest = store.latest_assessment(project_id);
    if (!latest) throw Error(std::string(migration::kNoAssessment));
    // An empty report counts as missing. The presence test must come first, since the second half
    // dereferences the value.
    if (!latest->ai_analysis_report || latest->ai_analysis_report->empty())
        throw Error(kNoMigrationAnalysis);
    control.throw_if_stopped();
    return export_analysis_pdf(store, host, project_id, project.name, *latest->ai_analysis_report,
                               path, date);
}

} // namespace vantrel::report
