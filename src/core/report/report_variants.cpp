// The templates' section headers, sub-headings, call-outs, tables and stat tiles.
#include "core/report/report_layout.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cmath>

namespace vantrel::report::detail {

namespace {

// The title wrapped from x to the right edge, advancing y by half the size per line.
void title_at(LayoutState& s, double x, const std::string& title, double size, const FontSpec& f,
              const Rgb& colour) {
    // The width is measured from x, so a title beside a number or badge wraps under its own first
    // line and not under the number. Afterwards y_ is one step below the last line: two lines at
    // size 19 move it by 19.
    for (const auto& line : s.pdf_.split_to_width(title, f, size, s.right_edge() - x)) {
        s.pdf_.text(x, s.y_, line, f, size, colour);
        s.y_ += size * 0.5;
    }
}

const Rgb kWhite{1, 1, 1};

} // namespace

// Returns true when the template's header was drawn and the cursor moved past it. The false
// returns come before any drawing or cursor change, so the caller can start its default header
// from the same position. Each branch adds its own small gap, and section_gap_ follows at the end
// for all of them.
bool draw_section_header_variant(LayoutState& s, int n, const std::string& title) {
    const std::string& v = s.t_.section_header;
    if (v.empty() || v == "modern") return false;
    auto& pdf = s.pdf_;
    const FontSpec hb = s.bold(s.heading_), hk = s.black(s.heading_);
    const std::string num = std::to_string(n);
    const double x = s.left_;
    if (v == "eyebrow-serif") {
        const std::string eyebrow = "Section " + num;
        pdf.text(x, s.y_, eyebrow, hb, 11, s.accent_);
        // The hairline starts 6 after the measured eyebrow text, so it adapts to longer section
        // numbers.
        pdf.line(x + pdf.text_width(eyebrow, hb, 11) + 6, s.y_ - 1.4, s.right_edge(), s.y_ - 1.4,
                 parse_hex_colour("#e2e6ee"), 0.3);
        s.y_ += 9;
        title_at(s, x, title, 19, hb, s.heading_text_);
        s.y_ += 2;
    } else if (v == "giant-number") {
        // The large number sits 4 lower than the title's first line. The title starts 7 after the
        // measured number, so "12" pushes it further right than "3".
        pdf.text(x, s.y_ + 4, num, hb, 30, s.accent_);
        title_at(s, x + pdf.text_width(num, hb, 30) + 7, title, 19, hb, s.heading_text_);
        s.y_ += 6;
    } else if (v == "mono-badge") {
        const FontSpec lb = s.bold(s.label_);
        const std::string badge = "\u00a7" + num;
        // The badge is as wide as its text plus 3 on either side. The rectangle is drawn before
        // the text, which would be covered otherwise.
        const double w = pdf.text_width(badge, lb, 10) + 6;
        pdf.fill_rect(x, s.y_ - 5, w, 7.5, s.primary_);
        pdf.text(x + 3, s.y_, badge, lb, 10, parse_hex_colour("#7fc4d4"));
        title_at(s, x + w + 5, title, 16, hb, s.heading_text_);
        s.y_ += 4;
    } else if (v == "editorial" || v == "ledger") {
        // Both styles share one layout and differ only in letter spacing, sizes and the step to
        // the title: 23 for an editorial title, 19 for a ledger one.
        const bool editorial = v == "editorial";
        pdf.text(x, s.y_, "SECTION " + num, s.spaced(s.bold(s.label_), editorial ? 2 : 1.6),
                 editorial ? 8.5 : 9, s.accent_);
        s.y_ += editorial ? 9.5 : 9;
        title_at(s, x, title, editorial ? 23 : 19, s.heading_, s.heading_text_);
        s.y_ += 2;
    } else if (v == "block-number") {
        // The square has a fixed width of 12 and the number is centred on its middle at x + 6. The
        // title therefore starts at x + 17 whatever the number is.
        pdf.fill_rect(x, s.y_ - 8, 12, 12, s.accent_);
        pdf.text(x + 6, s.y_ - 0.4, two_digits(n), hk, 12, s.primary_, Align::Center);
        title_at(s, x + 17, text::ascii_upper(title), 18, hk, s.heading_text_);
        s.y_ += 5;
    } else if (v == "pill") {
        const std::string label = "Section " + num;
        const FontSpec bb = s.bold(s.body_);
        // The extra 9 is twice the 4.5 at which the label starts, so the padding is equal on both
        // sides. The radius of 4 is half the height, which makes the ends round.
        pdf.rounded_rect(x, s.y_ - 5.4, pdf.text_width(label, bb, 9) + 9, 8, 4, &s.tint_, nullptr);
        pdf.text(x + 4.5, s.y_, label, bb, 9, s.primary_);
        s.y_ += 11;
        title_at(s, x, title, 19, hk, s.heading_text_);
        s.y_ += 2;
    } else if (v == "plain") {
        title_at(s, x, title, 19, hk, s.heading_text_);
        s.y_ += 2;
    } else if (v == "ghost-number") {
        // Not every template defines a faint colour; the border colour stands in for it.
        const Rgb faint = parse_hex_colour(s.t_.colours.faint.value_or(s.t_.colours.border));
        pdf.text(x, s.y_ + 3, two_digits(n), hb, 28, faint);
        title_at(s, x + pdf.text_width(two_digits(n), hb, 28) + 6, title, 18, hb, s.heading_text_);
        s.y_ += 5;
    } else if (v == "inline-number") {
        const std::string label = num + ".0";
        pdf.text(x, s.y_, label, hk, 11, s.accent_);
        title_at(s, x + pdf.text_width(label, hk, 11) + 6, title, 19, hk, s.heading_text_);
        s.y_ += 4;
    } else if (v == "margin-note") {
        // The number goes into a margin note, so the title keeps the full content width.
        s.margin_note("SEC. " + num);
        title_at(s, x, title, 17, hb, s.heading_text_);
        s.y_ += 3;
    } else if (v == "round-badge") {
        pdf.rounded_rect(x, s.y_ - 6, 11.5, 8.5, 2, &s.accent_, nullptr);
        pdf.text(x + 5.75, s.y_ - 0.6, num, hk, 10, kWhite, Align::Center);
        title_at(s, x + 16.5, title, 18, hk, s.heading_text_);
        s.y_ += 4;
    } else if (v == "numbered-serif") {
        // The number is part of the wrapped string, so further lines start at the left edge under
        // it, unlike in title_at. The step of 9 is again half the font size.
        for (const auto& line : pdf.split_to_width(num + ". " + title, hb, 18, s.content_w_)) {
            pdf.text(x, s.y_, line, hb, 18, s.heading_text_);
            s.y_ += 9;
        }
        s.y_ += 1;
    } else {
        return false;
    }
    s.y_ += s.section_gap_;
    return true;
}

// Draws a sub-heading in the template's style on a single line: the text is fitted to the width
// left, not wrapped, so the fixed step at the end is enough for any length.
bool draw_subheading_variant(LayoutState& s, const std::string& text) {
    const std::string& v = s.t_.subheading;
    if (v.empty() || v == "modern") return false;
    auto& pdf = s.pdf_;
    // Counts in every style that gets this far, although only "numbered-rule" and "mono-tag" print
    // the number. The second sub-heading of section 3 becomes "3.2".
    const int m = ++s.subheading_count_;
    const std::string nm = std::to_string(s.section_number_) + "." + std::to_string(m);
    s.ensure(14);
    s.y_ += 4;
    // Taken after ensure and the added gap. ensure may start a new page, and a height read earlier
    // would then belong to the old one.
    const double x = s.left_, rule_y = s.y_ - 1.2;
    const std::string up = text::ascii_upper(text);
    if (v == "dash-caps") {
        pdf.fill_rect(x, s.y_ - 1.8, 6, 0.9, s.accent_);
        pdf.text(x + 8.5, s.y_,
                 pdf.fit(up, s.spaced(s.black(s.heading_), 0.9), 8.5, s.content_w_ - 8.5),
                 s.spaced(s.black(s.heading_), 0.9), 8.5, s.heading_text_);
    } else if (v == "caps") {
        const FontSpec f = s.spaced(s.bold(s.label_), 1.2);
        pdf.text(x, s.y_, pdf.fit(up, f, 8.5, s.content_w_), f, 8.5, s.primary_);
    } else if (v == "caps-rule") {
        const FontSpec f = s.spaced(s.bold(s.label_), 1.4);
        // Holds back 10: 5 for the gap after the text and at least 5 for the rule, so even the
        // longest heading keeps a visible piece of line.
        const std::string fitted = pdf.fit(up, f, 8.5, s.content_w_ - 10);
        pdf.text(x, s.y_, fitted, f, 8.5, s.heading_text_);
        pdf.line(x + pdf.text_width(fitted, f, 8.5) + 5, rule_y, s.right_edge(), rule_y, s.border_,
                 0.3);
    } else if (v == "numbered-rule") {
        const FontSpec nf = s.bold(s.heading_), f = s.spaced(s.bold(s.heading_), 1.1);
        pdf.text(x, s.y_, nm, nf, 8.5, s.accent_);
        const double tx = x + pdf.text_width(nm, nf, 8.5) + 4;
        // The same reserve of 10 as in "caps-rule", but measured from tx, because the number has
        // already used part of the line.
        const std::string fitted = pdf.fit(up, f, 8.5, s.right_edge() - tx - 10);
        pdf.text(tx, s.y_, fitted, f, 8.5, s.heading_text_);
        pdf.line(tx + pdf.text_width(fitted, f, 8.5) + 5, rule_y, s.right_edge(), rule_y,
                 s.primary_, 0.4);
    } else if (v == "mono-tag") {
        const FontSpec nf = s.bold(s.label_), f = s.spaced(s.bold(s.body_), 1);
        // The heading text is drawn in the primary colour. When the accent is that same colour,
        // the number turns muted so that the two can still be told apart.
        const bool same = s.t_.colours.accent == s.t_.colours.primary;
        pdf.text(x, s.y_, nm, nf, 7.5, same ? s.muted_ : s.accent_);
        const double tx = x + pdf.text_width(nm, nf, 7.5) + 4;
        pdf.text(tx, s.y_, pdf.fit(up, f, 8.5, s.right_edge() - tx), f, 8.5, s.primary_);
    } else if (v == "plain-bold") {
        const FontSpec f = s.bold(s.heading_);
        pdf.text(x, s.y_, pdf.fit(text, f, 10.5, s.content_w_), f, 10.5, s.heading_text_);
    } else {
        return false;
    }
    s.y_ += 6;
    return true;
}

// Draws a call-out box in the template's style. The text is wrapped before anything is drawn,
// because the height of the box depends on the number of lines.
bool draw_callout_variant(LayoutState& s, const std::string& text) {
    const std::string& v = s.t_.callout;
    if (v.empty() || v == "bar") return false;
    auto& pdf = s.pdf_;
    // The "accent-tint" style has only a thin bar on the left. The others need 22 to clear the
    // "NOTE" tag, which starts 4 in.
    const double indent = v == "accent-tint" ? 8 : 22;
    const double width = s.content_w_ - indent - 4;
    const double lh = s.body_size_ * s.line_factor_;
    const auto lines = pdf.split_to_width(text, s.body_, s.body_size_, width);
    // The 2.2 matches the amount the cursor is lowered before the text, and 4 is padding. Three
    // lines with a line height of 5 give 15 + 6.2 = 21.2.
    const double h = static_cast<double>(lines.size()) * lh + 4 + 2.2;
    if (h > kPageHeight - s.top_ - s.bottom_) return false; // longer than a page: plain text
    s.ensure(h + 2);
    // Has to follow ensure, which may have moved the cursor to a new page. The box and the final
    // cursor position are both worked out from this value.
    const double top = s.y_ - 2, x = s.left_;
    s.y_ += 2.2;
    Rgb text_colour = s.body_text_;
    const FontSpec tag_font = s.bold(s.label_);
    if (v == "accent-tint") {
        pdf.fill_rect(x, top, s.content_w_, h, s.tint_);
        pdf.fill_rect(x, top, 1.2, h, s.accent_);
    } else if (v == "note-boxed") {
        const Rgb bg = parse_hex_colour("#fff8ec"), line = parse_hex_colour("#ecd9ae");
        pdf.rounded_rect(x, top, s.content_w_, h, 0, &bg, &line, 0.3);
        pdf.text(x + 4, s.y_, "NOTE", s.spaced(tag_font, 0.6), 7, parse_hex_colour("#9a6b00"));
        text_colour = parse_hex_colour("#5c4a1e");
    } else if (v == "note-rounded") {
        const Rgb bg = parse_hex_colour("#fff7ec"), tag = parse_hex_colour("#fdeed4");
        pdf.rounded_rect(x, top, s.content_w_, h, 2.5, &bg, nullptr);
        pdf.rounded_rect(x + 4, s.y_ - 3.2, 10.5, 4.6, 1.2, &tag, nullptr);
        pdf.text(x + 5.6, s.y_, "NOTE", s.bold(s.body_), 6.5, parse_hex_colour("#c07c1d"));
        text_colour = parse_hex_colour("#7a5c2e");
    } else if (v == "outlined") {
        const Rgb white{1, 1, 1};
        pdf.rounded_rect(x, top, s.content_w_, h, 0, &white, &s.primary_, 0.4);
        pdf.fill_rect(x + 4, s.y_ - 3.4, 10.5, 4.6, s.accent_);
        pdf.text(x + 5.6, s.y_ - 0.2, "NOTE", s.spaced(s.bold(s.body_), 0.6), 6.5, white);
    } else {
        return false;
    }
    // Draws the lines that were measured above, so the text can't end up with more lines than the
    // box was sized for.
    for (const auto& line : lines) {
        pdf.text(x + indent, s.y_, line, s.body_, s.body_size_, text_colour);
        s.y_ += lh;
    }
    // Set from the box and not from the last text line, so the gap below is 4 in every style.
    s.y_ = top + h + 4;
    return true;
}

// Draws the table as the template's TableStyle describes, or returns false before touching
// anything when the template has none. The header and close lambdas frame one page's part of the
// table and have to be called in pairs.
bool draw_table_variant(LayoutState& s, const std::vector<std::string>& headers,
                        const std::vector<std::vector<std::string>>& rows) {
    if (!s.t_.table) return false;
    const TableStyle& ts = *s.t_.table;
    auto& pdf = s.pdf_;
    const std::size_t cols = std::max<std::size_t>(1, headers.size());
    const double col_w = s.content_w_ / static_cast<double>(cols), x = s.left_;
    // Any role other than "accent" or "muted" falls back to the primary colour.
    const auto role = [&](const std::string& r) {
        return r == "accent" ? s.accent_ : r == "muted" ? s.muted_ : s.primary_;
    };
    const bool band = ts.header_style == "filled" || ts.header_style == "grid";
    const bool underline = ts.header_style == "underline";
    const FontSpec label_base = ts.label_font ? s.label_ : s.body_;
    // Header labels are bold except in one case, an underlined header with the muted role.
    const FontSpec header_font =
        underline && ts.role == "muted" ? label_base : LayoutState::bold(label_base);
    const double header_size = ts.label_font ? 7.5 : 8;
    // On a filled band the labels need a contrasting colour: the template's header_text, or white
    // when that is empty. Without a band they take the role colour themselves.
    const Rgb label_colour =
        band ? (ts.header_text.empty() ? Rgb{1, 1, 1} : parse_hex_colour(ts.header_text))
             : role(ts.role);
    // The first table of a section gets "A", the second "B". The index stops at 25, so from the
    // 26th table on the letter stays "Z". It relies on the caller having raised table_count_ to at
    // least 1.
    const char letter = static_cast<char>('A' + std::min(s.table_count_ - 1, 25));
    // Shared by the two lambdas: header stores the upper edge of the current part, and close draws
    // the frame from there down to the cursor.
    double top = 0;
    auto header = [&] {
        top = s.y_ - 1;
        if (ts.frame == "top-bottom") pdf.line(x, top, s.right_edge(), top, s.primary_, 0.6);
        if (band) pdf.fill_rect(x, top, s.content_w_, 9, role(ts.role));
        if (ts.header_style == "tint") pdf.fill_rect(x, top, s.content_w_, 9, s.tint_);
        for (std::size_t i = 0; i < headers.size(); ++i) {
            const std::string label = ts.upper ? text::ascii_upper(headers[i]) : headers[i];
            pdf.text(x + static_cast<double>(i) * col_w + 3, s.y_ + 3,
                     pdf.fit(label, header_font, header_size, col_w - 6), header_font, header_size,
                     label_colour);
        }
        s.y_ += 9;
        if (underline)
            pdf.line(x, s.y_ - 1.2, s.right_edge(), s.y_ - 1.2, s.primary_,
                     ts.underline.value_or(0.7));
    };
    auto close = [&] {
        const double bottom = s.y_ - 1;
        if (ts.frame == "top-bottom") {
            pdf.line(x, bottom, s.right_edge(), bottom, s.primary_, 0.6);
        } else if (ts.frame == "box" || ts.frame == "rounded" || ts.header_style == "grid") {
            pdf.rounded_rect(x, top, s.content_w_, bottom - top, ts.frame == "rounded" ? 2.5 : 0,
                             nullptr, &s.border_, 0.35);
        }
        // Starts at 1 because these are the lines between columns; with a single column there are
        // none.
        if (ts.header_style == "grid")
            for (std::size_t i = 1; i < cols; ++i)
                pdf.line(x + static_cast<double>(i) * col_w, top,
                         x + static_cast<double>(i) * col_w, bottom, s.border_, 0.25);
    };
    // Comes before the margin note so that the note lands on the same page as the header it names.
    // As 20 minus the header's 9 leaves 11, the first row's check for 9 doesn't split it from the
    // header.
    s.ensure(20);
    s.margin_note("TBL. " + std::to_string(s.section_number_) + "-" + letter);
    header();
    const FontSpec first = LayoutState::bold(s.body_);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // The order matters. close draws on the current page and reads y_, so it has to run before
        // new_page changes both; header then sets a new top for the next part.
        if (s.y_ + 9 > s.printable_bottom()) {
            close();
            s.new_page();
            header();
        }
        for (std::size_t i = 0; i < cols; ++i) {
            const std::string cell = i < rows[r].size() ? rows[r][i] : std::string();
            const FontSpec& f = i == 0 ? first : s.body_;
            if (!cell.empty())
                pdf.text(x + static_cast<double>(i) * col_w + 3, s.y_ + 3,
                         pdf.fit(cell, f, 8.5, col_w - 6), f, 8.5,
                         i == 0 ? s.heading_text_ : s.body_text_);
        }
        // The separator of the last row would lie at y_ + 6, exactly where close draws the bottom
        // edge after the step of 7. It is left out there, unless the frame is "none" and nothing
        // else would end the table.
        if (r + 1 < rows.size() || ts.frame == "none")
            pdf.line(x, s.y_ + 6, s.right_edge(), s.y_ + 6, s.border_, 0.2);
        s.y_ += 7;
    }
    close();
    return true;
}

// Shows up to three resource types with the highest counts as tiles side by side. It works on
// pointers so that the model's own order stays as it is, and types with equal counts keep that
// order. With no types it draws nothing and leaves the cursor alone.
void draw_stat_tiles(LayoutState& s) {
    std::vector<const TypeCount*> types;
    for (const auto& t : s.m_.resource_summary)
        types.push_back(&t);
    std::stable_sort(types.begin(), types.end(),
                     [](const auto* a, const auto* b) { return a->count > b->count; });
    if (types.size() > 3) types.resize(3);
    if (types.empty()) return;
    s.ensure(23);
    // The tiles share the content width with gaps of 5 between them: three tiles on a width of 170
    // get (170 - 10) / 3, about 53.3 each. The empty case has returned by now, so neither the
    // subtraction nor the division can go wrong.
    const double w = (s.content_w_ - 5 * static_cast<double>(types.size() - 1)) /
                     static_cast<double>(types.size());
    const FontSpec label = s.spaced(s.body_, 0.8);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const double tx = s.left_ + static_cast<double>(i) * (w + 5);
        s.pdf_.rounded_rect(tx, s.y_ - 3, w, 17, 2.5, &s.tint_, nullptr);
        // A type without a label is shown under its raw type name.
        const std::string name = types[i]->label.empty() ? types[i]->type : types[i]->label;
        s.pdf_.text(tx + 5, s.y_ + 2.5, s.pdf_.fit(text::ascii_upper(name), label, 7, w - 10),
                    label, 7, s.muted_);
        s.pdf_.text(tx + 5, s.y_ + 11, std::to_string(types[i]->count), s.black(s.heading_), 15,
                    s.secondary_);
    }
    // A tile reaches from 3 above the cursor to 14 below it, so a step of 21 leaves 7 free before
    // the section text.
    s.y_ += 21;
}

} // namespace vantrel::report::detail
