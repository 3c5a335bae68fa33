/*
 * Wraps the shared classifier of core for the screens: the failure text goes in and the message
 * comes back as UTF-8, and text without a code counts as ErrorCode::General.
 */
#include "ui/shell/error_classifier.h"

#include <exception>

namespace vantrel::ui {

QString classify_error(ErrorCode code, const QString& failure, ErrorContext context) {
    return QString::fromStdString(vantrel::classify_error(code, failure.toStdString(), context));
}

QString classify_error(const QString& failure, ErrorContext context) {
    return classify_error(ErrorCode::General, failure, context);
}

QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace vantrel::ui
