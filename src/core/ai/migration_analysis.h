// "AI Migration Analysis": one AI call over the project's latest assessment, its usage
// recorded, the answer saved as that assessment's report. The migration view runs it as a
// job and the CLI directly.
#pragma once

#include "core/host/host.h"
#include "core/task.h"

#include <string>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai {

inline constexpr const char* kMigrationAnalysisOperation = "migration_analysis";
inline constexpr const char* kMigrationAnalysisStopped = "Migration analysis stopped";
inline constexpr const char* kMigrationNoApiKey = "Configure your AI API key in Settings first";
inline constexpr const char* kMigrationTruncated =
    "The response was cut off. Consider a smaller scope";

struct MigrationAnalysisRun {
    std::string assessment_id; // the row the report was saved on
    std::string report;
    bool truncated = false; // saved as received; the caller warns
};

// Throws vantrel::Error ("Project not found", "No migration assessment found. Run an
// assessment first.", kMigrationNoApiKey, the gateway's texts) or
// vantrel::Stopped(kMigrationAnalysisStopped); either way the stored report is unchanged.
// The report is written onto the assessment it analysed, by id, even when a newer one was
// stored meanwhile.
MigrationAnalysisRun generate_migration_analysis(store::Store& store, host::Host& host,
                                                 const std::string& project_id,
                                                 const TaskControl& control);

} // namespace vantrel::ai
