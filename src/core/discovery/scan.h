// Live discovery of a project's Azure estate: the quick scan (inventory) and the deep scan
// (inventory, then each inspectable resource's configuration). The Azure Connection tab and
// `vantrel-cli discover` both run this one use case.
#pragma once

#include "core/host/host.h"
#include "core/task.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::store {
class Store;
}

namespace vantrel::discovery {

inline constexpr const char* kConcurrencyKey = "discovery_concurrency";
inline constexpr int kDefaultConcurrency = 8;
inline constexpr int kMaxConcurrency = 16;
inline constexpr const char* kDiscoveryStopped = "Discovery stopped.";

// The record handed to the progress callback after every step.
struct DiscoveryProgress {
    std::string phase;
    std::string scanMode;
    std::string subscription; // empty when none is being listed
    std::int64_t discovered = 0, imported = 0, skipped = 0, errors = 0;
    std::vector<std::string> warnings;
    bool inspectionPhase = false;
    std::int64_t totalToInspect = 0, inspected = 0, inspectionFailed = 0, inspectionSkipped = 0;
};

struct ScanResult {
    std::string sessionId;
    std::int64_t totalDiscovered = 0, totalImported = 0, totalSkipped = 0, totalErrors = 0;
    std::vector<std::string> warnings;
    std::string scanMode;
    std::int64_t totalInspected = 0, totalInspectionFailed = 0, totalInspectionSkipped = 0;
    std::int64_t durationMs = 0;
    std::map<std::string, std::int64_t> inspectedTypes, skippedTypes; // by normalised type
};

host::Json to_json(const ScanResult& r);
host::Json to_json(const DiscoveryProgress& p);

struct ScanOptions {
    std::string project_id, profile_id;
    std::string mode = "quick"; // "quick" or "deep"
    // Requests in flight at once; absent: the "discovery_concurrency" setting (1 to 16,
    // default 8). 1 is one request at a time.
    std::optional<int> concurrency;
};

// The setting's value clamped to 1..16; 8 when absent or not a number.
int concurrency_setting(const std::map<std::string, std::string>& settings);

// Runs a scan. Fetches first and replaces the project's data in one transaction, so a scan
// that fails or is stopped before the import leaves the project as it was. Holds the
// project's lock throughout. Throws vantrel::Error with the text the user reads.
ScanResult run_scan(store::Store& store, host::Host& host, const ScanOptions& options,
                    const TaskControl& control);

// "Discovered <n> resources, inspected <m> in <s>s" or "Discovered <n> resources".
std::string scan_summary(const ScanResult& r);

} // namespace vantrel::discovery
