// What the templates draw around a page's content after layout: the page chrome (side rail,
// margin line), the running header and the footer with its page numbers.
#include "core/report/report_layout.h"
#include "core/text/strings.h"

#include <cstdio>

namespace vantrel::report::detail {

namespace {

// Pads to at least three digits and never cuts: 7 gives "007", 1234 stays "1234".
std::string three_digits(int n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", n);
    return buf;
}

// Draws nothing unless the template's chrome is one of the two values tested here. The page number
// is 1-based and must be one that new_page() opened, because the side rail looks up that page's
// section.
void chrome(LayoutState& s, int page, int total) {
    auto& pdf = s.pdf_;
    if (s.t_.chrome == "margin-line") {
        pdf.line(s.left_ - 8, 0, s.left_ - 8, kPageHeight, s.border_, 0.3);
        return;
    }
    if (s.t_.chrome != "side-rail") return;
    const double w = s.t_.chrome_width;
    pdf.fill_rect(0, 0, w, kPageHeight, s.primary_);
    const std::string brand = s.brand();
    // An empty brand gives an empty initial here, since substr at position 0 is valid on an empty
    // string.
    pdf.text(w / 2, 14, text::ascii_upper(brand.substr(0, 1)), s.black(s.heading_), 10, {1, 1, 1},
             Align::Center);
    // new_page() adds one entry per page to both page_section_ and page_title_, so page 1 sits at
    // index 0. Adding a page straight through pdf_ would leave these lists short and shift the
    // pages after it.
    const auto at = static_cast<std::size_t>(page - 1);
    if (const int n = s.page_section_[at]; n > 0) {
        std::string title = text::ascii_upper(s.page_title_[at]);
        // The limit counts bytes: a title of 58 stays whole, one of 60 keeps its first 57 and
        // gains the ellipsis, so the rotated text stays bounded in length.
        if (title.size() > 58) title = title.substr(0, 57) + "\u2026";
        pdf.text_rotated(9.3, 26, "SECTION " + std::to_string(n) + " \u2014 " + title,
                         s.spaced(s.bold(s.body_), 0.8), 7.5, lighten(s.primary_, 0.55));
    }
    pdf.text(w / 2, kPageHeight - 8, std::to_string(page) + "/" + std::to_string(total),
             s.bold(s.body_), 7.5, lighten(s.primary_, 0.32), Align::Center);
}

// An empty value means no header, while a value that matches no branch still gets the plain one at
// the end. The LayoutState constructor reserves the height for these same values, so a taller
// header here needs a matching change there.
void running_header(LayoutState& s) {
    const std::string& v = s.t_.running_header;
    if (v.empty()) return;
    auto& pdf = s.pdf_;
    const std::string right = s.m_.project_name + " \u00b7 " + s.short_date();
    // This compares the fonts named by the template, not the resolved ones. When the export
    // options force a single family, label_ and body_ share it, yet the weight, colour and spacing
    // chosen below still follow the template.
    const bool own_label = s.t_.label_font && *s.t_.label_font != s.t_.body_font;
    const double x = s.left_, r = s.right_edge();
    if (v == "band") {
        // The band starts at x 0 and spans the page, so it lies over the top of whatever chrome()
        // drew before it.
        pdf.fill_rect(0, 0, kPageWidth, 12, s.primary_);
        pdf.text(x, 7.6, text::ascii_upper(s.brand()), s.spaced(s.black(s.heading_), 0.6), 8.5,
                 {1, 1, 1});
        pdf.text(r, 7.6, text::ascii_upper(right), s.spaced(s.body_, 0.6), 7,
                 lighten(s.primary_, 0.55), Align::Right);
    } else if (v == "double-rule") {
        pdf.text(x, 13, s.brand() + " \u2014 " + s.m_.title, s.bold(s.heading_), 8,
                 s.heading_text_);
        pdf.text(r, 13, right, s.body_, 7.5, s.muted_, Align::Right);
        pdf.line(x, 16.4, r, 16.4, s.primary_, 0.5);
        pdf.line(x, 17.6, r, 17.6, s.primary_, 0.25);
    } else if (v == "heavy-rule") {
        if (own_label)
            pdf.text(x, 13, text::ascii_upper(s.brand()), s.spaced(s.bold(s.label_), 0.6), 8,
                     s.primary_);
        else
            pdf.text(x, 13, text::ascii_upper(s.brand()), s.spaced(s.black(s.heading_), 0.6), 8,
                     s.heading_text_);
        pdf.text(r, 13, text::ascii_upper(right), s.spaced(own_label ? s.label_ : s.body_, 0.4), 7,
                 s.muted_, Align::Right);
        pdf.line(x, 16.2, r, 16.2, s.primary_, 0.5);
    } else if (v == "rule") {
        pdf.text(x, 13, s.brand(), own_label ? s.spaced(s.bold(s.label_), 1) : s.bold(s.body_), 8,
                 s.heading_text_);
        pdf.text(r, 13, right, s.body_, 7.5, s.muted_, Align::Right);
        pdf.line(x, 16.2, r, 16.2, s.border_, 0.3);
    } else {
        pdf.text(x, 13, s.brand(), s.bold(s.body_), 8, s.heading_text_);
        pdf.text(r, 13, right, s.body_, 7.5, s.muted_, Align::Right);
    }
}

// Text sits 8 above the page edge and the rule 12.5 above it. The constructor keeps bottom_ at 16
// or more, so content measured against printable_bottom() ends at 263.4 at the lowest, above the
// rule at 266.9.
void footer(LayoutState& s, int page, int total) {
    const std::string& v = s.t_.footer;
    auto& pdf = s.pdf_;
    const double x = s.left_, r = s.right_edge(), base = kPageHeight - 8,
                 rule_y = kPageHeight - 12.5;
    const std::string p = std::to_string(page), t = std::to_string(total);
    const std::string left = s.footer_text_;
    Rgb rule = s.border_;
    double rule_w = 0.3;
    // This colour is fixed, so the rule ignores the template's border colour and the export's
    // accent.
    if (v == "caps-rule") rule = parse_hex_colour("#cfc9b4");
    if (v == "heavy-rule" || v == "ink") {
        rule = s.primary_;
        rule_w = 0.5;
    }
    // Every style shares this one rule, so its colour and width must be settled before the
    // branches that write the text.
    pdf.line(x, rule_y, r, rule_y, rule, rule_w);
    if (v == "caps-rule") {
        pdf.text(x, base, text::ascii_upper(left), s.spaced(s.label_, 1), 7, s.muted_);
        pdf.text(r, base, "PAGE " + p + " OF " + t, s.spaced(s.bold(s.label_), 0.8), 7, s.primary_,
                 Align::Right);
    } else if (v == "mono") {
        pdf.text(x, base, text::ascii_upper(left), s.label_, 7, s.muted_);
        pdf.text(r, base, "PAGE " + three_digits(page) + " / " + three_digits(total),
                 s.bold(s.label_), 7, s.primary_, Align::Right);
    } else if (v == "heavy-rule" || v == "ink") {
        pdf.text(x, base, text::ascii_upper(left), s.spaced(s.body_, 0.8), 7, s.muted_);
        // For page 3 of 12, "ink" gives "003 — 012" and "heavy-rule" gives "3 / 12"; the two
        // styles differ in nothing else.
        const std::string n =
            v == "ink" ? three_digits(page) + " \u2014 " + three_digits(total) : p + " / " + t;
        pdf.text(r, base, n, s.black(s.heading_), 7.5, s.heading_text_, Align::Right);
    } else if (v == "editorial-dash") {
        pdf.text(x, base, left, s.label_, 7.5, s.muted_);
        pdf.text(r, base, "\u2014 " + p + " \u2014", s.spaced(s.label_, 1.2), 7.5, s.muted_,
                 Align::Right);
    } else if (v == "fraction") {
        pdf.text(x, base, left, s.body_, 7.5, s.muted_);
        pdf.text(r, base, p + " / " + t, s.bold(s.body_), 7.5, s.heading_text_, Align::Right);
    } else { // minimal
        // An empty or unknown footer value also lands here, so each page that reaches footer()
        // gets a page number.
        pdf.text(x, base, left, s.body_, 7.5, s.muted_);
        pdf.text(r, base, "Page " + p + " of " + t, s.bold(s.body_), 7.5, s.primary_, Align::Right);
    }
}

} // namespace

// Call this once layout has added its last page: the total is read up front and printed on each
// page. Painting comes after the content, so the furniture lies on top where the two overlap. The
// last page drawn stays selected in pdf_ afterwards.
void draw_page_furniture(LayoutState& s) {
    const int total = s.pdf_.page_count();
    for (int p = 1; p <= total; ++p) {
        // The cover goes without furniture but still counts: with a cover and five pages in all,
        // the first numbered page is 2 of 5.
        if (p == 1 && s.cover_) continue;
        s.pdf_.set_page(p);
        chrome(s, p, total);
        running_header(s);
        footer(s, p, total);
    }
}

} // namespace vantrel::report::detail
