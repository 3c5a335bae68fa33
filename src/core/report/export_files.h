// The export use cases shared by the export view, the migration view and the command line:
// build the file, save it through the host's registered write, then record the export
// (history row and the project's "exported" status). A failure records nothing.
#pragma once

#include "core/report/report_model.h"
#include "core/task.h"

#include <string>
#include <vector>

namespace vantrel::host {
class Host;
}
namespace vantrel::store {
class Store;
}
namespace vantrel::migration {
struct AssessmentResult;
}

namespace vantrel::report {

enum class DocumentFormat { ReportPdf, SimplePdf, Markdown };

struct ExportOutcome {
    std::string path;
    std::size_t bytes = 0;
    int pages = 0;                     // PDFs only
    std::vector<std::string> warnings; // shown to the user although the file was saved
};

// The professional PDF's bytes for the preview; nothing is saved.
std::string preview_report_pdf(store::Store& store, const std::string& project_id,
                               const ExportOptions& options, std::vector<std::string>& warnings);

ExportOutcome export_documentation(store::Store& store, host::Host& host,
                                   const std::string& project_id, DocumentFormat format,
                                   const std::string& path, const ExportOptions& options,
                                   const TaskControl& control);

// The assessment shown as CSV, recorded with the format "csv".
ExportOutcome export_assessment_csv(store::Store& store, host::Host& host,
                                    const std::string& project_id,
                                    const migration::AssessmentResult& result,
                                    const std::string& path);

// The same for the latest assessment. Throws "No migration assessment found. Run an
// assessment first." when there is none.
ExportOutcome export_migration_csv(store::Store& store, host::Host& host,
                                   const std::string& project_id, const std::string& path,
                                   const TaskControl& control);

inline constexpr const char* kNoMigrationAnalysis =
    "No migration analysis found. Run the AI migration analysis first.";

// An AI migration report as its own PDF, recorded with the format "pdf".
ExportOutcome export_analysis_pdf(store::Store& store, host::Host& host,
                                  const std::string& project_id, const std::string& project_name,
                                  const std::string& report, const std::string& path,
                                  const std::string& date);

// The latest assessment's AI report as its own PDF, recorded with the format "pdf". `date`:
// today as the user's locale writes it. Throws the missing-assessment text, or
// kNoMigrationAnalysis when the latest assessment has no report.
ExportOutcome export_migration_pdf(store::Store& store, host::Host& host,
                                   const std::string& project_id, const std::string& path,
                                   const std::string& date, const TaskControl& control);

} // namespace vantrel::report
