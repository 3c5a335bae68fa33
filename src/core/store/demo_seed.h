// The sample environment a user can load to try the program without an inventory.
#pragma once

#include <cstdint>

namespace vantrel::store {

class Store;

inline constexpr const char* kDemoProjectId = "seed-contoso-001";
inline constexpr const char* kDemoDataSourceId = "seed-ds-001";

// Inserts the demo project with its data source and resources, all or nothing.
// Returns the number of resources; fails with "Demo data already loaded" when present.
std::int64_t load_demo_data(Store& store);

} // namespace vantrel::store
