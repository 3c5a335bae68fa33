// The failure texts of the shared core as the command line reports them: the same text,
// with what a user at a shell needs besides (the id it was given, the command to run next).
// Screens show the same texts, so the core keeps them bare.
#pragma once

#include "cli/command.h"
#include "core/error.h"

#include <string>

namespace vantrel::cli {

// `command` is the command that failed, or nullptr when none was found yet.
std::string explained(ErrorCode code, const std::string& text, const Args& args,
                      const Command* command);

// The refusal of a keychain that cannot be reached, with how to run one without a desktop.
std::string keychain_unavailable(const std::string& cause);

} // namespace vantrel::cli
