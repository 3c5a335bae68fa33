// The one-time move of secrets that older builds kept in "secure-profiles.json" into the
// secret store. Reports only to the given error stream; never throws. Every copy of the
// file it removes or replaces is overwritten first, and an unreadable file is not kept.
#pragma once

#include "host/secrets/secret_store.h"

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace vantrel::host::secrets {

inline constexpr const char* kLegacyFileName = "secure-profiles.json";
// Where older builds set an unreadable legacy file aside; removed whenever it is found.
inline constexpr const char* kLegacyCorruptName = "secure-profiles.json.corrupt";

// True when a legacy file was found and processed. Without a configuration directory
// there is nothing to find.
bool migrate_legacy_secrets(const std::optional<std::filesystem::path>& config_dir,
                            SecretStore& store, std::ostream& err);

} // namespace vantrel::host::secrets
