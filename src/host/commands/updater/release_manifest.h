// The release manifest an update host serves, and the semantic-version order that decides
// whether its release is newer than the running one.
#pragma once

#include "core/host/models.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::host::updater {

struct SemVer {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> pre; // dot-separated pre-release identifiers
};

// "1.2.3", "v1.2.3-rc.1+build.5"; nullopt for anything else.
std::optional<SemVer> parse_semver(const std::string& text);
// <0, 0, >0 by semantic-version precedence (build metadata ignored).
int compare(const SemVer& a, const SemVer& b);

struct PlatformEntry {
    std::string url, signature;
};

struct ReleaseManifest {
    std::string version, notes, pub_date;
    SemVer semver;
    std::optional<PlatformEntry> entry; // the running target's, when the manifest has one
    Json raw;
};

// Throws vantrel::Error when the body is not a manifest.
ReleaseManifest parse_manifest(const std::string& body, const std::string& target);

// "linux-x86_64", "darwin-aarch64", ...: the name of the running target in manifests.
std::string running_target();

} // namespace vantrel::host::updater
