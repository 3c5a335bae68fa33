#include "ui/resources/type_colours.h"

#include <array>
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
    for (const auto& [name, hex] : kColours)
        if (name == family) return QColor(hex);
    return QColor("#64748b");
}

} // namespace vantrel::ui
