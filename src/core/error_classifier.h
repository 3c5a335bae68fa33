// Turns a failure's text and the context it happened in into the message a user sees.
// Screens and the command line share it, so both say the same thing about one failure.
#pragma once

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

std::string classify_error(const std::string& failure,
                           ErrorContext context = ErrorContext::General);

} // namespace vantrel
