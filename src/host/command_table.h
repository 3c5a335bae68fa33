// The JSON face of the host: a command name and a JSON object of arguments in, a JSON
// result or one error text out. Arguments are checked before the command runs.
#pragma once

#include "core/host/host.h"

#include <string>
#include <vector>

namespace vantrel::host {

// Runs the named command on the host. Throws vantrel::Error for an unknown command, a
// missing or mistyped argument (naming the command and the argument), or the command's
// own failure. Null or absent arguments count as an empty object.
Json invoke(Host& host, const std::string& command, const Json& arguments);

// The command names the table answers, in table order.
std::vector<std::string> command_names();

} // namespace vantrel::host
