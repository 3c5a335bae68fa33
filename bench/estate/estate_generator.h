// A benchmark inventory shaped like a real estate under a naming convention: workloads
// of 5 to 500 resources deployed per environment and region ("vm-crm-prod-weu-001",
// "disk-crm-prod-weu-001", "kv-crm-prod-weu"), several subscriptions and regions, tags,
// full resource ids and `managedBy` on disks. One generator for every benchmark that
// needs an inventory: import, mapping, assessment, topology and reports.
#pragma once

#include "core/store/records.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::bench {

struct EstateResource {
    std::string id, name, type; // full Azure id and provider type
    std::string resource_group, subscription, location, sku, managed_by, kind;
    std::vector<std::pair<std::string, std::string>> tags;
    // Links a deep scan would find: (relationship type, target Azure id).
    std::vector<std::pair<std::string, std::string>> references;
};

struct Estate {
    std::vector<EstateResource> resources; // deployment after deployment
    std::size_t deployments = 0;           // (workload, environment, region) groups
    std::size_t subscriptions = 0;
};

// Exactly `resources` resources; the same estate for the same arguments.
Estate generate_estate(std::size_t resources, unsigned seed = 1);

// The estate as a Resource Graph query exported to CSV (10 columns, about 350 bytes a
// row): 30,000 resources make about 10 MB.
std::string estate_csv(const Estate& estate);

// Deep-scan inspections for every fourth VM of the stored rows (one in twenty of them
// failed), naming what the VM references.
std::vector<store::NewInspection> estate_inspections(const Estate& estate,
                                                     const std::string& project_id,
                                                     const std::vector<store::Resource>& stored);

} // namespace vantrel::bench
