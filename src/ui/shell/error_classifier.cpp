#include "ui/shell/error_classifier.h"

#include "core/store/busy.h"

#include <QRegularExpression>

#include <exception>

namespace vantrel::ui {

namespace {

bool contains_any(const QString& text, std::initializer_list<const char*> needles) {
    for (const char* n : needles)
        if (text.contains(QLatin1String(n))) return true;
    return false;
}

// Status codes count only as whole numbers, so an id such as "a401f" or "14010" in a
// correlation id is not read as a credential or throttling failure.
bool contains_number(const QString& text, const char* number) {
    const QRegularExpression re(
        QStringLiteral("(?<![0-9A-Za-z])%1(?![0-9A-Za-z])").arg(QLatin1String(number)));
    return re.match(text).hasMatch();
}

} // namespace

QString classify_error(const QString& failure, ErrorContext context) {
    const QString t = failure.toLower();
    // SQLite's own words when another writer outlasted the busy timeout.
    if (contains_any(t, {"database is locked", "database table is locked"}))
        return store::kDatabaseBusy;
    const bool azure =
        context == ErrorContext::AzureAuth || context == ErrorContext::AzureDiscovery;
    if (azure && contains_number(t, "401")) return "Azure rejected the credentials provided.";
    if (azure && contains_number(t, "403"))
        return "The service principal lacks required permissions.";
    if (contains_any(
            t, {"insufficient_quota", "exceeded your current quota", "credit balance is too low"}))
        return "Your AI provider account is out of credit. This is a billing issue, not a "
               "temporary rate limit, so retrying will not help.";
    if (contains_number(t, "429") || contains_any(t, {"rate limit", "too many requests"}))
        return "Too many requests sent. Please wait and try again.";
    if (contains_any(t, {"timeout", "timed out", "econnaborted"}))
        return context == ErrorContext::AiGeneration
                   ? "The AI provider took too long to respond. Your data is saved locally."
                   : "The request timed out. Check your network connection.";
    if (contains_any(t, {"network", "enotfound", "econnrefused"}))
        return "Unable to reach the remote service.";
    if (context == ErrorContext::FileUpload && contains_any(t, {"unsupported", "format", "parse"}))
        return "The file could not be parsed.";
    if (context == ErrorContext::MigrationAssessment) return failure;
    if (contains_any(t, {"api key", "api_key", "apikey"}))
        return "The AI API key is missing or invalid.";
    return failure;
}

QString error_text(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace vantrel::ui
