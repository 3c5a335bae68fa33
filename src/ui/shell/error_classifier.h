// Turns a failure's text and the context it happened in into the message a user sees.
#pragma once

#include <QString>

namespace vantrel::ui {

enum class ErrorContext {
    General,
    AzureAuth,
    AzureDiscovery,
    AiGeneration,
    FileUpload,
    MigrationAssessment,
    Export
};

QString classify_error(const QString& failure, ErrorContext context = ErrorContext::General);

// The text of a caught exception, for classify_error.
QString error_text(const std::exception& e);

} // namespace vantrel::ui
