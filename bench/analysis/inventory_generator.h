// A realistic inventory for the analysis benchmarks: resource groups of one workload
// each, VMs in tiers with their NICs and disks, networks, vaults, web apps, databases,
// with full resource ids, the properties the rules read, and some deep-scan inspections.
#pragma once

#include "core/store/records.h"

#include <vector>

namespace vantrel::bench {

struct GeneratedInventory {
    std::vector<store::NewResource> resources;
};

// About `groups` x 100 resources (plus the subscription rows), the same for the same seed.
GeneratedInventory generate_inventory(const std::string& project_id, int groups);

// Deep-scan inspections for a quarter of the VMs, pointing at their NICs and disks by id.
std::vector<store::NewInspection> generate_inspections(const std::string& project_id,
                                                       const std::vector<store::Resource>& stored);

} // namespace vantrel::bench
