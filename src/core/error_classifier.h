// Turns a failure (its code, its text and the context it happened in) into the message a
// user sees. Screens and the command line share it, so both say the same thing about one
// failure.
#pragma once

#include "core/error.h"

#include <exception>
#include <string>

namespace vantrel {

enum class ErrorContext {
    General,
    AzureAuth,
    AzureDiscovery,
    AiGeneration,
    FileUpload,
    MigrationAssessment,
    Export
};

// Decides by the code first; a failure without a specific code (ErrorCode::General) is
// read by whole words of its text, so a resource id or type quoted in a service's message
// ("Microsoft.Network/virtualNetworks", "vm-throttled-01") is not taken for the failure's
// kind.
std::string classify_error(ErrorCode code, const std::string& failure,
                           ErrorContext context = ErrorContext::General);

// A failure known only by its text.
std::string classify_error(const std::string& failure,
                           ErrorContext context = ErrorContext::General);

std::string classify_error(const std::exception& e, ErrorContext context = ErrorContext::General);

} // namespace vantrel
