// Checking for a newer release and installing it, the same for the command line and the
// desktop program: the host asks the update host and installs; this adds the timeout, the
// progress texts the user reads and Stop.
#pragma once

#include "core/host/host.h"
#include "core/task.h"

#include <chrono>
#include <map>
#include <optional>
#include <string>

namespace vantrel::update {

inline constexpr std::chrono::milliseconds kCheckTimeout{10'000};
inline constexpr const char* kInstallStopped = "Update download stopped";

// The newer release, or none when the running version is the newest. Throws vantrel::Error
// (host::kUpdatesNotConfigured from a build without an update host), or Stopped when the
// user stopped it meanwhile.
std::optional<host::UpdateInfo> check_for_update(host::Host& host, const TaskControl& control);

// The quiet check after the desktop program starts: none, without asking anybody, in a
// build without an update host or when the user turned the check off in `settings`.
std::optional<host::UpdateInfo> startup_check(host::Host& host,
                                              const std::map<std::string, std::string>& settings,
                                              const TaskControl& control);

// "Downloading version 1.0.2: 3.4 MB of 12.5 MB" as each chunk arrives (done and total in
// bytes, total 0 when the download announced no length), then "Verifying and installing
// version 1.0.2..." once the download ended. Throws vantrel::Error, or
// Stopped(kInstallStopped) with the installation untouched.
void install_update(host::Host& host, const host::UpdateInfo& update, const TaskControl& control);

std::string downloading_text(const std::string& version, const std::string& progress);
std::string installing_text(const std::string& version);

} // namespace vantrel::update
