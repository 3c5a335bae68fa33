// The move-support snapshot (assets/data/move-support-matrix.json), compiled into the core
// library at build time so the screens and the command line read the same bytes.
#pragma once

#include <string_view>

namespace vantrel::migration::embedded {

std::string_view move_support_snapshot();

} // namespace vantrel::migration::embedded
