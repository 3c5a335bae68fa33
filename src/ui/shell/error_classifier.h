// Turns a failure's code, its text and the context it happened in into the message a user
// sees: the shared classifier of core, in the screens' string type.
#pragma once

#include "core/error_classifier.h"

#include <QString>

#include <exception>

namespace vantrel::ui {

using ErrorCode = vantrel::ErrorCode;
using ErrorContext = vantrel::ErrorContext;

QString classify_error(ErrorCode code, const QString& failure,
                       ErrorContext context = ErrorContext::General);
// A failure known only by its text.
QString classify_error(const QString& failure, ErrorContext context = ErrorContext::General);

// The text of a caught exception, for classify_error.
QString error_text(const std::exception& e);

} // namespace vantrel::ui
