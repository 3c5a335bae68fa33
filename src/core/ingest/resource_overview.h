// What the resources screen shows above and around its table, computed without Qt: the
// figures, the type distribution bars, and the search / filter rule of the table.
#pragma once

#include "core/store/records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel::ingest {

struct TypeBar {
    std::string key, label, colour;
    std::int64_t count = 0;
    double fraction = 0; // of the bar area's width: count / largest count, at least 0.08
};

struct ResourceOverview {
    std::int64_t resources = 0;
    std::int64_t resource_groups = 0;  // distinct non-empty values, compared lower-cased
    std::vector<TypeBar> distribution; // most frequent first; equal counts in first-seen order
};

ResourceOverview overview_of(const std::vector<store::Resource>& resources);

struct ResourceFilter {
    std::string search;         // case-insensitive, in name, type, group, location, SKU
    std::string type;           // normalised type key; empty for all
    std::string resource_group; // compared lower-cased; empty for all
};

bool matches(const store::Resource& r, const ResourceFilter& filter);

} // namespace vantrel::ingest
