// What the professional PDF's layout steps share: the page being filled, the template's
// resolved colours, fonts and spacing, and the page-number slots filled after layout. The
// default look lives in report_pdf.cpp; the templates' variants and covers draw on it.
#pragma once

#include "core/report/design_template.h"
#include "core/report/pdf_canvas.h"
#include "core/report/report_model.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel::report::detail {

constexpr double kPageWidth = 215.9;
constexpr double kPageHeight = 279.4;

// Each channel moved towards white by t.
Rgb lighten(const Rgb& c, double t);
std::string two_digits(int n);

// A page number written after layout: the start page of a section.
struct Slot {
    int page;
    double x, y;
    std::size_t section;
    FontSpec font;
    double size = 10;
    Rgb colour;
    Align align = Align::Right;
    bool link = true;
    // The clickable width left of x; 0: the whole content width.
    double link_width = 0;
    std::string format = "{}"; // "{}" replaced by the page number
};

// A line of the table of contents: a numbered section, or the findings after the sections.
// `target` indexes section_start_.
struct ContentsEntry {
    int number;
    std::string title;
    std::size_t target;
};

inline constexpr const char* kFindingsTitle = "Observations & Findings";

struct LayoutState {
    LayoutState(const ReportModel& model, const ExportOptions& options);

    const ReportModel& m_;
    const ExportOptions& options_;
    const DesignTemplate& t_;
    PdfCanvas pdf_;
    Rgb primary_, secondary_, accent_, heading_text_, body_text_, muted_, border_, table_alt_,
        cover_bg_, cover_text_, tint_;
    std::optional<Rgb> page_bg_;
    FontSpec heading_, body_, label_, code_;
    double left_ = 20, right_ = 20, top_ = 22, bottom_ = 18, content_w_ = 175.9;
    double body_size_ = 10, line_factor_ = 0.45, section_gap_ = 6, paragraph_gap_ = 3;
    double y_ = 0;
    bool cover_ = true;
    std::string footer_text_;
    std::vector<Slot> slots_;
    std::vector<std::pair<int, double>> section_start_;
    // The section number each page belongs to (0: none), for the side rail.
    std::vector<int> page_section_;
    std::vector<std::string> page_title_;
    std::string section_title_;
    int section_number_ = 0, subheading_count_ = 0, table_count_ = 0;

    bool draws_findings() const { return options_.include_findings && !m_.findings.empty(); }
    // What the contents list, in order; section_start_ holds one start per target.
    std::vector<ContentsEntry> contents_entries() const;
    double printable_bottom() const { return kPageHeight - bottom_; }
    double right_edge() const { return left_ + content_w_; }
    void new_page();
    void ensure(double h);
    void wrapped(const std::string& text, double size, double indent, double line_height,
                 double width, const Rgb& colour, const FontSpec& font);
    static FontSpec bold(FontSpec f);
    static FontSpec black(FontSpec f);
    static FontSpec spaced(FontSpec f, double spacing);
    // The short date: generatedAt before its first comma.
    std::string short_date() const;
    std::string project_line() const;
    std::string brand() const;
    // A margin annotation of the margin-line chrome at the current y.
    void margin_note(const std::string& text);
};

// Variants of the templates; each returns false when the template uses the default look.
bool draw_section_header_variant(LayoutState& s, int number, const std::string& title);
bool draw_subheading_variant(LayoutState& s, const std::string& text);
bool draw_callout_variant(LayoutState& s, const std::string& text);
bool draw_table_variant(LayoutState& s, const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows);
void draw_stat_tiles(LayoutState& s);
// Page furniture after layout: chrome, running header and footer of every page.
void draw_page_furniture(LayoutState& s);
// The cover of the template's layout; false for "centered" (and unknown layouts).
bool draw_cover_variant(LayoutState& s, std::vector<std::string>& warnings);

} // namespace vantrel::report::detail
