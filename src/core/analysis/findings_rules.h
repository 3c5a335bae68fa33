// The findings rules: fixed verdicts on a project's inventory, inspections and stored
// relationships, in rule order. Pure computation; storing is the caller's.
#pragma once

#include "core/store/records.h"

#include <vector>

namespace vantrel::analysis {

// `resources` in name order, `inspections` newest first. Of the stored relationships the
// rules read only their confidences.
std::vector<store::NewFinding>
evaluate_findings(const std::string& project_id, const std::vector<store::Resource>& resources,
                  const std::vector<double>& relationship_confidences,
                  const std::vector<store::Inspection>& inspections);

// Position of a severity in the sort order of findings: critical first, unknown last.
int severity_rank(const std::string& severity);

} // namespace vantrel::analysis
