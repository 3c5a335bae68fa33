// "Run Assessment": assesses a project's resources for a move scenario and stores the
// result as a new assessment row. The migration view runs it on a worker, the CLI directly.
#pragma once

#include "core/migration/assessment.h"
#include "core/store/records.h"
#include "core/task.h"

#include <string>

namespace vantrel::store {
class Store;
}

namespace vantrel::migration {

struct AssessmentRun {
    store::Assessment row; // as stored; ai_analysis_report is empty
    AssessmentResult result;
};

// Throws vantrel::Error: "Project not found", the store's own failures (nothing is stored
// then), or Stopped when stopped before the row is written.
AssessmentRun run_assessment(store::Store& store, const std::string& project_id,
                             const AssessmentInput& input, const TaskControl& control = {});

} // namespace vantrel::migration
