/*
 * Turns a colour family name into a colour through a fixed table, and picks white or near-black
 * text for a fill by comparing contrast ratios.
 */
#include "ui/resources/type_colours.h"

#include <array>
#include <cmath>
#include <utility>

namespace vantrel::ui {

QColor type_colour(std::string_view family) {
    static constexpr std::array<std::pair<std::string_view, const char*>, 26> kColours = {{
        {"purple", "#8b5cf6"},       {"gray", "#6b7280"},        {"blue", "#3b82f6"},
        {"green", "#22c55e"},        {"light green", "#86efac"}, {"orange", "#f97316"},
        {"yellow", "#eab308"},       {"cyan", "#06b6d4"},        {"indigo", "#6366f1"},
        {"red", "#ef4444"},          {"amber", "#f59e0b"},       {"teal", "#14b8a6"},
        {"light blue", "#93c5fd"},   {"violet", "#8b5cf6"},      {"light indigo", "#a5b4fc"},
        {"light violet", "#c4b5fd"}, {"sky", "#0ea5e9"},         {"light sky", "#7dd3fc"},
        {"light amber", "#fcd34d"},  {"pink", "#ec4899"},        {"light pink", "#f9a8d4"},
        {"light red", "#fca5a5"},    {"fuchsia", "#d946ef"},     {"slate", "#64748b"},
        {"white", "#ffffff"},        {"black", "#000000"},
    }};
    // The match is exact and case-sensitive; an unlisted or empty name falls through to the same
    // colour as "slate".
    for (const auto& [name, hex] : kColours)
        if (name == family) return QColor(hex);
    return QColor("#64748b");
}

namespace {

double linear(double c) {
    // Undoes the sRGB curve for a channel in 0 to 1, because luminance weights apply to linear
    // light.
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& c) {
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

QColor text_colour_on(const QColor& fill) {
    static const QColor kDark("#0f172a");
    // For yellow #eab308, l is about 0.50, so white scores about 1.9 and the dark colour about
    // 9.3: dark wins. A tie goes to white.
    const double l = luminance(fill);
    const double on_white = 1.05 / (l + 0.05);
    const double on_dark = (l + 0.05) / (luminance(kDark) + 0.05);
    return on_white >= on_dark ? QColor(Qt::white) : kDark;
}

} // namespace vantrel::ui
