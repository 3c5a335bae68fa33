/*
 * Resolves a template and the export options once into colours, fonts and margins, then offers the
 * page and text steps that layout builds on. Drawing moves the cursor y_ down the page; ensure()
 * opens a new page when a block would pass the printable bottom, and new_page() notes the current
 * section for the side rail drawn later. The font helpers take and return copies, so the shared
 * fonts stay as the constructor set them.
 */
#include "core/report/report_layout.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cmath>

namespace vantrel::report::detail {

// Works in whole steps of 255 and rounds: a channel of 0.2 is 51, and with t 0.55 it becomes 51 +
// 204 * 0.55 = 163.2, stored as 163/255. A t of 1 gives white.
Rgb lighten(const Rgb& c, double t) {
    auto one = [t](double v) { return std::round((v * 255 + (255 - v * 255) * t)) / 255; };
    return {one(c.r), one(c.g), one(c.b)};
}

// Only 0 to 9 gain a zero: 7 gives "07", while 12 and -3 come out unpadded.
std::string two_digits(int n) {
    return (n >= 0 && n < 10 ? "0" : "") + std::to_string(n);
}

// The model and options are held by reference, so both must outlive this object.
LayoutState::LayoutState(const ReportModel& model, const ExportOptions& options)
    : m_(model), options_(options), t_(resolve_template(options.template_id)),
      pdf_(kPageWidth, kPageHeight) {
    // A copy, so the overrides below leave the shared template untouched.
    TemplateColours c = t_.colours;
    // This accent value, in either letter case, counts as no choice and leaves the template's own
    // colours in place. The font colour below treats black the same way.
    if (!options.accent_color.empty() && text::ascii_lower(options.accent_color) != "#2563eb")
        c.primary = c.accent = options.accent_color;
    if (!options.font_color.empty() && text::ascii_lower(options.font_color) != "#000000")
        c.body_text = c.heading_text = c.secondary = options.font_color;
    primary_ = parse_hex_colour(c.primary);
    secondary_ = parse_hex_colour(c.secondary);
    heading_text_ = parse_hex_colour(c.heading_text);
    body_text_ = parse_hex_colour(c.body_text);
    muted_ = parse_hex_colour(c.muted_text);
    border_ = parse_hex_colour(c.border);
    table_alt_ = parse_hex_colour(c.table_alt_bg);
    cover_bg_ = parse_hex_colour(c.cover_bg);
    cover_text_ = parse_hex_colour(c.cover_text);
    tint_ = parse_hex_colour(c.tint.value_or(c.table_alt_bg));
    // A white background leaves page_bg_ unset, which spares new_page() a full-page rectangle.
    if (c.page_bg && text::ascii_lower(*c.page_bg) != "#ffffff")
        page_bg_ = parse_hex_colour(*c.page_bg);
    // The default look draws its marks in the primary colour; templates name an accent.
    accent_ = t_.id == "modern-technical" ? primary_ : parse_hex_colour(c.accent);

    const std::string& family = options.font_family;
    heading_.family = family.empty() ? t_.heading_font : family;
    body_.family = family.empty() ? t_.body_font : family;
    // A family from the options replaces all three fonts; otherwise the label font falls back to
    // the body font, so body_ must be set first.
    label_.family = family.empty() ? t_.label_font.value_or(body_.family) : family;
    code_.family = label_.family == "IBMPlexMono" ? label_.family : "courier";

    const auto& s = t_.spacing;
    left_ = s.page_margin_left.value_or(s.page_margin);
    right_ = s.page_margin_right.value_or(s.page_margin);
    const double header_height = t_.running_header.empty()            ? 0
                                 : t_.running_header == "band"        ? 10
                                 : t_.running_header == "double-rule" ? 9
                                                                      : 8;
    // With a margin of 15 and a header of 8 the sum is 25, so the floor of 28 applies and keeps
    // content below the header's rules. Without a header the margin plus 2 stands alone.
    top_ = std::max(s.page_margin + 2 + header_height, header_height > 0 ? 28.0 : 0.0);
    bottom_ = std::max(16.0, s.page_margin - 2) + (t_.footer.empty() ? 0 : 2);
    content_w_ = kPageWidth - left_ - right_;
    body_size_ = s.body_font_size - (options.compact_mode ? 1 : 0);
    line_factor_ = s.line_height_factor;
    section_gap_ = s.section_gap;
    paragraph_gap_ = s.paragraph_gap;
    cover_ = options.include_cover_page;
    footer_text_ = options.footer_text.empty()
                       ? "Confidential \u2014 " +
                             (m_.organization_name.empty() ? m_.project_name : m_.organization_name)
                       : options.footer_text;
}

// Set section_number_ and section_title_ before the call that opens a section's page, as their
// values are recorded now. The background goes first so that later drawing lies over it.
void LayoutState::new_page() {
    pdf_.add_page();
    page_section_.push_back(section_number_);
    page_title_.push_back(section_title_);
    y_ = top_;
    if (page_bg_) pdf_.fill_rect(0, 0, kPageWidth, kPageHeight, *page_bg_);
}

// A block that ends exactly at the printable bottom stays. At most one page is opened, whatever
// the height.
void LayoutState::ensure(double h) {
    if (y_ + h > printable_bottom()) new_page();
}

// Room is checked line by line, so a paragraph can continue on the next page. The width is used as
// given, so the caller subtracts the indent.
void LayoutState::wrapped(const std::string& text, double size, double indent, double line_height,
                          double width, const Rgb& colour, const FontSpec& font) {
    for (const auto& line : pdf_.split_to_width(text, font, size, width)) {
        ensure(line_height + 1);
        pdf_.text(left_ + indent, y_, line, font, size, colour);
        y_ += line_height;
    }
}

FontSpec LayoutState::bold(FontSpec f) {
    f.bold = true;
    return f;
}

FontSpec LayoutState::black(FontSpec f) {
    f.bold = f.black = true;
    return f;
}

FontSpec LayoutState::spaced(FontSpec f, double spacing) {
    f.spacing = spacing;
    return f;
}

// Without a comma, find() returns npos and the whole string is kept.
std::string LayoutState::short_date() const {
    return m_.generated_at.substr(0, m_.generated_at.find(','));
}

std::string LayoutState::project_line() const {
    return m_.client_name.empty() ? m_.project_name : m_.project_name + " \u2014 " + m_.client_name;
}

std::vector<ContentsEntry> LayoutState::contents_entries() const {
    std::vector<ContentsEntry> out;
    for (std::size_t i = 0; i < m_.sections.size(); ++i)
        out.push_back({m_.sections[i].sort_order, m_.sections[i].title, i});
    // The findings follow the sections in both number and target: after four sections they are
    // number 5 with target 4.
    if (draws_findings())
        out.push_back(
            {static_cast<int>(m_.sections.size()) + 1, kFindingsTitle, m_.sections.size()});
    return out;
}

std::string LayoutState::brand() const {
    return m_.organization_name.empty() ? m_.project_name : m_.organization_name;
}

void LayoutState::margin_note(const std::string& text) {
    if (t_.chrome != "margin-line") return;
    // Starting at x 10, this width ends 4 short of the margin line: a left margin of 40 gives 18.
    // Below 38 the minimum of 16 takes over.
    const double width = std::max(16.0, left_ - 8 - 14);
    // A local copy, so the note runs beside the text without moving the cursor.
    double y = y_;
    for (const auto& line : pdf_.split_to_width(text, label_, 6.8, width)) {
        pdf_.text(10, y, line, label_, 6.8, muted_);
        y += 3.4;
    }
}

} // namespace vantrel::report::detail
