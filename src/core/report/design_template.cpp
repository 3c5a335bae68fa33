/*
 * Keeps the report looks in one table, built on first use and handed out by reference afterwards,
 * and picks an entry by its id.
 */
#include "core/report/design_template.h"

namespace vantrel::report {

const std::vector<DesignTemplate>& design_templates() {
    static const std::vector<DesignTemplate> kTemplates = [] {
        DesignTemplate modern;
        modern.id = "modern-technical";
        modern.name = "Modern";
        modern.group = "Modern";
        modern.description = "Blue accent, sans-serif, balanced spacing";
        modern.swatch = {"#2563eb", "#111827", "#f9fafb"};
        modern.heading_font = modern.body_font = "helvetica";
        // Filled by position in the member order of TemplateColours: eleven colours from primary
        // to cover_text, then page_bg, tint and faint left unset.
        modern.colours = {"#2563eb", "#1e40af",    "#3b82f6",    "#111827",   "#374151",
                          "#6b7280", "#e5e7eb",    "#ffffff",    "#f9fafb",   "#ffffff",
                          "#111827", std::nullopt, std::nullopt, std::nullopt};
        modern.spacing = {20, std::nullopt, std::nullopt, 6, 3, 10, 0.45};
        modern.cover_layout = "centered";
        return std::vector<DesignTemplate>{modern};
    }();
    return kTemplates;
}

const DesignTemplate& resolve_template(std::string_view id) {
    for (const auto& t : design_templates())
        if (t.id == id) return t;
    // An unknown id gets the first entry, so modern-technical has to stay first and the table must
    // hold at least one.
    return design_templates().front();
}

} // namespace vantrel::report
