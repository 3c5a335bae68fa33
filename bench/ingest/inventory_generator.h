// Synthetic inventory exports of a chosen size, shaped like real portal / script exports.
#pragma once

#include <cstddef>
#include <string>

namespace vantrel::bench {

// A CSV of `rows` resources and 12 columns (about 260 bytes per row), with quoted values,
// tags, a realistic mix of Azure types and every 50th resource id repeated.
std::string make_inventory_csv(std::size_t rows);

} // namespace vantrel::bench
