// Generate summary: one AI call over the project's inventory, its usage recorded, the
// answer split into sections and stored as the project's summary. The Summary page runs
// it on a worker and the CLI directly.
#pragma once

#include "core/host/host.h"
#include "core/store/records.h"
#include "core/task.h"

#include <string>

namespace vantrel::store {
class Store;
}

namespace vantrel::ai {

inline constexpr const char* kSummaryOperation = "summary";
inline constexpr const char* kSummaryStopped = "Summary generation stopped";
inline constexpr const char* kSummaryTruncated =
    "The response was cut off. Consider a smaller scope";

struct SummaryRun {
    store::Summary summary;
    bool truncated = false; // stored as received; the caller warns
};

// Throws vantrel::Error ("Project not found", the missing-key text, the gateway's texts)
// or vantrel::Stopped(kSummaryStopped); either way the stored summary is unchanged, and a
// stopped or failed call records no usage.
SummaryRun generate_summary(store::Store& store, host::Host& host, const std::string& project_id,
                            const TaskControl& control);

} // namespace vantrel::ai
