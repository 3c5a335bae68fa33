// A report's look as data: fonts, colours, spacing and a choice of variant per drawn
// element. The layout reads only these members, so a new look is a new table entry.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::report {

struct TemplateColours {
    std::string primary, secondary, accent, heading_text, body_text, muted_text, border, table_bg,
        table_alt_bg, cover_bg, cover_text;
    std::optional<std::string> page_bg, tint, faint;
};

struct TemplateSpacing {
    double page_margin = 20;
    std::optional<double> page_margin_left, page_margin_right;
    double section_gap = 6, paragraph_gap = 3, body_font_size = 10, line_height_factor = 0.45;
};

// How a templated table draws its header and frame; absent means the default table.
struct TableStyle {
    std::string header_style;     // "filled", "grid", "tint", "underline"
    std::string role = "primary"; // fill colour role, or the label colour role
    std::string header_text;      // "#rrggbb"; empty: white on a band
    bool label_font = false;      // header labels in the label font (else body)
    bool upper = true;
    std::string frame = "none";      // "none", "box", "top-bottom", "rounded"
    std::optional<double> underline; // weight of the rule under an "underline" header
};

struct DesignTemplate {
    std::string id, name, group, description;
    std::vector<std::string> swatch; // three colours for the style picker
    std::string heading_font, body_font;
    std::optional<std::string> label_font;
    TemplateColours colours;
    TemplateSpacing spacing;
    std::string cover_layout = "centered";
    // Variants; empty means the default look.
    std::string running_header, footer, section_header, subheading, callout;
    std::optional<TableStyle> table;
    std::string chrome; // "side-rail", "margin-line"
    double chrome_width = 0;
    bool cover_toc = false, stat_tiles = false;
};

// The style-picker groups in display order.
const std::vector<std::string>& template_groups();

// The templates that exist, in style-picker order (by group, then as listed).
const std::vector<DesignTemplate>& design_templates();

// The template of the id; unknown ids (and the retired aliases) select "modern-technical".
const DesignTemplate& resolve_template(std::string_view id);

// The template of the id, or null when there is none.
const DesignTemplate* find_template(std::string_view id);

} // namespace vantrel::report
