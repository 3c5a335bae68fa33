// The short description shown beside a tool name wherever a run's steps are listed (the
// assistant page, the command line's progress lines).
#pragma once

#include "core/ai/agent/conversation.h"

#include <string>

namespace vantrel::ai::agent {

std::string step_label(const std::string& tool, const Json& args);

} // namespace vantrel::ai::agent
