// The templates' cover compositions. Contents lists on a cover leave page-number slots that
// are filled once the sections are laid out.
#include "core/report/report_layout.h"
#include "core/text/strings.h"

#include <algorithm>
#include <functional>
#include <map>

namespace vantrel::report::detail {

namespace {

// Draws the front page of a report in one of several fixed designs, chosen by the template's cover
// layout name. draw_cover_variant looks the name up in a table of member functions, opens and
// paints the page, then runs the chosen one on a short-lived Cover. The designs share the Cover
// helpers for the logo, wrapped text, boxed labels, leaders and contents lists, and place things
// in millimetres from the page edges. Text that follows a title is positioned from the y that the
// wrapping helper returns, so it moves down as the title grows. Drawing order matters, because
// later steps paint over earlier ones.
const Rgb kWhite{1, 1, 1};

// Shorthand for the literals below. A mistyped colour does not fail: parse_hex_colour turns it
// into black.
Rgb hex(const char* h) {
    return parse_hex_colour(h);
}

// Holds references only, so it must not outlive the layout state and warnings it was built from.
// It is created with a braced list of just those two, and the remaining members take their default
// initialisers.
struct Cover {
    LayoutState& s;
    std::vector<std::string>& warnings;
    // Initialised from s, so s has to stay declared above it: members are initialised in
    // declaration order.
    PdfCanvas& pdf = s.pdf_;
    const double mid = kPageWidth / 2, W = kPageWidth, H = kPageHeight;

    std::string type_report() const { return text::ascii_upper(s.m_.report_type) + " REPORT"; }
    // The report's footer text doubles as the classification label. It may be much longer than
    // "Confidential", which is why the boxes around it are sized from the measured text.
    std::string classification() const {
        return s.options_.footer_text.empty() ? "Confidential" : s.options_.footer_text;
    }
    // The sum of the counts over all summary rows, not the number of rows. Rows with counts 3 and
    // 5 give 8, while the "TYPES" tile of kpi_dashboard would show 2 for them.
    std::int64_t resources() const {
        std::int64_t n = 0;
        for (const auto& t : s.m_.resource_summary)
            n += t.count;
        return n;
    }
    std::string sections() const { return std::to_string(s.m_.sections.size()); }
    std::string organisation_or_brand() const { return s.brand(); }
    bool has_logo() const { return !s.m_.logo_png.empty(); }

    // The logo fitted into the box; false when there is none or it cannot be read.
    bool logo(double x, double y, double w, double h) {
        // A missing logo is a normal case and returns without a warning. Only a logo that is
        // present but unreadable is reported.
        if (!has_logo()) return false;
        if (pdf.image(s.m_.logo_png, x, y, w, h)) return true;
        // The cover is still drawn after this. Covers that test the result draw a mark or the
        // brand name instead, and the others leave the area empty. A second call on the same cover
        // would add the warning twice.
        warnings.push_back("The logo could not be read and was left out.");
        return false;
    }
    // Lines of the text wrapped to the width from y, `step` apart; returns the next y.
    double lines(const std::string& text, double x, double y, const FontSpec& f, double size,
                 const Rgb& c, double width, double step, Align align = Align::Left) {
        // split_to_width never returns an empty list, so y advances by at least one step even for
        // empty text. The last baseline is therefore the returned y minus `step`, which is what
        // the callers' "y - step + gap" sums rely on. For centred text x is the middle of the
        // line, while `width` is still the full wrapping width.
        for (const auto& line : pdf.split_to_width(text, f, size, width)) {
            pdf.text(x, y, line, f, size, c, align);
            y += step;
        }
        return y;
    }
    // A text in an outlined box whose right edge is at x.
    void boxed_right(const std::string& text, double right, double baseline, const FontSpec& f,
                     double size, const Rgb& text_colour, const Rgb& line, double radius = 0) {
        // The 6 mm are 3 mm of padding on either side, matching the + 3 where the text starts. The
        // right edge is fixed, so longer text grows the box to the left.
        const double w = pdf.text_width(text, f, size) + 6;
        // A point is about 0.35 mm, so size * 0.35 approximates the text height. At 8 pt that is
        // 2.8 mm: the box starts 5 mm above the baseline, is 6.8 mm high and ends 1.8 mm below the
        // baseline.
        pdf.rounded_rect(right - w, baseline - size * 0.35 - 2.2, w, size * 0.35 + 4, radius,
                         nullptr, &line, 0.3);
        pdf.text(right - w + 3, baseline, text, f, size, text_colour);
    }
    // Up to `max` contents entries in two columns, `step` apart, each with a page-number slot.
    void contents(double x0, double y0, double col_w, double gap, double step, std::size_t max,
                  const FontSpec& num_font, double num_size, const Rgb& num_colour,
                  const FontSpec& title_font, double title_size, const Rgb& title_colour,
                  const FontSpec& page_font, double page_size, const Rgb& page_colour,
                  const std::function<void(double x, double y, double right)>& decorate = {}) {
        const auto entries = s.contents_entries();
        const std::size_t n = std::min(max, entries.size());
        // Rounds up, so an odd count puts the extra entry on the left. With 7 entries per_col is
        // 4: entries 0 to 3 go left and 4 to 6 go right.
        const std::size_t per_col = (n + 1) / 2;
        for (std::size_t i = 0; i < n; ++i) {
            const double x = x0 + (i < per_col ? 0 : col_w + gap);
            // The remainder restarts the rows at the top of the second column: with per_col 4,
            // entry 5 lands in row 1 on the right. The lower bound of 1 keeps the divisor from
            // being zero.
            const double y = y0 + static_cast<double>(i % std::max<std::size_t>(per_col, 1)) * step;
            const ContentsEntry& e = entries[i];
            pdf.text(x, y, two_digits(e.number), num_font, num_size, num_colour);
            // The title starts 8 mm in, after the entry number, and is cut so that it ends at
            // least 10 mm before the column's right edge, which leaves room for the page number.
            pdf.text(x + 8, y, pdf.fit(e.title, title_font, title_size, col_w - 8 - 10), title_font,
                     title_size, title_colour);
            if (decorate) decorate(x, y, x + col_w);
            // The target's page number is not known while the cover is drawn, so only the
            // position, target and style are stored. The leading 1 is a constant and is not taken
            // from the canvas's current page.
            Slot slot{1, x + col_w, y, e.target, page_font, page_size, page_colour};
            slot.link_width = col_w;
            s.slots_.push_back(slot);
        }
    }
    void dotted(double from, double to, double y, const Rgb& c) {
        // Dashes of 0.4 mm start every 1.3 mm, and one is drawn only if it fits completely before
        // `to`. When the label and value leave no room, `to` is less than `from` and nothing is
        // drawn.
        for (double x = from; x + 0.4 <= to; x += 1.3)
            pdf.line(x, y, x + 0.4, y, c, 0.25);
    }
    // The label left, value right-aligned, a dotted leader between them.
    void key_value(double x, double right, double y, const std::string& label,
                   const std::string& value) {
        const FontSpec lf = s.label_, vf = s.bold(s.body_);
        pdf.text(x, y, label, lf, 7.5, s.muted_);
        // Reserves 30 mm of the row for the label and leader. The shortened text is kept in v
        // because the leader's end is measured from what is really drawn, not from the full value.
        const std::string v = pdf.fit(value, vf, 9, right - x - 30);
        pdf.text(right, y, v, vf, 9, hex("#16323a"), Align::Right);
        dotted(x + pdf.text_width(label, lf, 7.5) + 2, right - pdf.text_width(v, vf, 9) - 2, y,
               hex("#c8d2d6"));
    }
    void letter_mark_square(double cx, double y, double size, const Rgb& c) {
        // The square is centred on cx but hangs from y. The letter's baseline sits 3 mm below the
        // middle to look centred at 22 pt: for y 30 and size 17 it is at 41.5.
        pdf.rounded_rect(cx - size / 2, y, size, size, 0, nullptr, &c, 0.5);
        // substr(0, 1) is valid on an empty brand too and gives an empty string, so the square is
        // then drawn without a letter.
        pdf.text(cx, y + size / 2 + 3, text::ascii_upper(s.brand().substr(0, 1)),
                 s.bold(s.heading_), 22, c, Align::Center);
    }

    void executive_classic() {
        const Rgb inner = hex("#e6e9f0"), frame = hex("#c9cedb");
        pdf.rounded_rect(8, 8, W - 16, H - 16, 0, nullptr, &frame, 0.3);
        pdf.rounded_rect(10, 10, W - 20, H - 20, 0, nullptr, &inner, 0.3);
        pdf.fill_rect(0, 0, W, 3.5, s.primary_);
        if (!logo(mid - 25, 30, 50, 16)) letter_mark_square(mid, 30, 17, s.primary_);
        pdf.text(mid, 54, text::ascii_upper(s.brand()), s.spaced(s.bold(s.body_), 1.4), 10,
                 s.primary_, Align::Center);
        pdf.text(mid, 112, type_report(), s.spaced(s.bold(s.body_), 1.8), 9.5, s.accent_,
                 Align::Center);
        double y = lines(s.m_.title, mid, 128, s.bold(s.heading_), 26, s.cover_text_,
                         s.content_w_ - 20, 13, Align::Center);
        // Takes back the 13 mm step that lines() added after the last title line, then goes 12 mm
        // down from that line. A one-line title at 128 returns 141, and the project line starts at
        // 140.
        y += 6 - 13 + 6;
        y = lines(s.project_line(), mid, y, s.body_, 12.5, s.body_text_, s.content_w_, 6,
                  Align::Center);
        // y is already one 6 mm step past the last project line, so the rule lies 12 mm below that
        // baseline. With one line at 140 it is at 152.
        pdf.line(mid - 10, y + 6, mid + 10, y + 6, s.accent_, 0.6);
        double ky = H - 62;
        for (const std::string& row :
             {"Generated   " + s.m_.generated_at,
              s.m_.organization_name.empty() ? std::string()
                                             : "Prepared by   " + s.m_.organization_name,
              sections() + " sections"}) {
            // Skipped before ky moves, so a report without an organisation name shows no gap: the
            // section count moves up from H - 49 to H - 55.5.
            if (row.empty()) continue;
            pdf.text(mid, ky, row, s.body_, 10, s.body_text_, Align::Center);
            ky += 6.5;
        }
        pdf.text(mid, H - 30, text::ascii_upper(s.footer_text_), s.spaced(s.body_, 1), 7.5,
                 s.muted_, Align::Center);
    }

    void swiss_minimal() {
        const double x = 19, right = W - 19;
        const FontSpec hb = s.bold(s.heading_);
        pdf.text(x, 24, s.brand(), hb, 13, s.primary_);
        // The accent-coloured full stop is a separate text, placed by measuring the brand. The
        // font and size must match those of the brand, or the stop drifts away from it or overlaps
        // it.
        pdf.text(x + pdf.text_width(s.brand(), hb, 13), 24, ".", hb, 13, s.accent_);
        logo(x, 30, 40, 14);
        pdf.text(right, 21, s.m_.project_name, s.body_, 8.5, s.muted_, Align::Right);
        pdf.text(right, 26, s.short_date(), s.body_, 8.5, s.muted_, Align::Right);
        pdf.fill_rect(x, 96, 14, 1.5, s.accent_);
        double y = lines(s.m_.title, x, 116, hb, 34, s.primary_, (right - x) * 0.8, 15);
        // Ten millimetres below the last title baseline once the 15 mm step is taken back: a
        // one-line title at 116 returns 131, and the project line starts at 126.
        lines(s.project_line(), x, y - 15 + 4 + 6, s.body_, 13, hex("#666666"), right - x, 6);
        pdf.line(x, H - 46, right, H - 46, hex("#e2e2e0"), 0.3);
        const double col = (right - x) / 3;
        const std::string scope =
            std::to_string(resources()) + " resources \u00b7 " + sections() + " sections";
        const std::pair<const char*, std::string> cols[] = {
            {"Prepared by", organisation_or_brand()},
            {"Scope", scope},
            {"Classification", classification()}};
        for (int i = 0; i < 3; ++i) {
            const double cx = x + i * col;
            pdf.text(cx, H - 38, cols[i].first, s.body_, 8.5, s.muted_);
            // The width is 4 mm less than the column, so a long organisation or classification is
            // cut before it reaches the next column.
            pdf.text(cx, H - 32, pdf.fit(cols[i].second, s.bold(s.body_), 9, col - 4),
                     s.bold(s.body_), 9, s.primary_);
        }
    }

    void technical_mono() {
        const double x = 16, right = W - 16;
        pdf.fill_rect(0, 0, W, 96, s.primary_);
        const FontSpec lf = s.spaced(s.label_, 0.3);
        pdf.text(x, 20, text::ascii_upper(s.brand()) + " / CLOUD-OPS", lf, 8, hex("#6fa3b0"));
        pdf.text(right, 20, "GENERATED: " + text::ascii_upper(s.short_date()), lf, 8,
                 hex("#6fa3b0"), Align::Right);
        logo(x, 26, 40, 12);
        // The title and the project line after it are meant for the 96 mm dark band. Three title
        // lines have baselines at 56, 68.5 and 81, which puts the project line at 89, still inside
        // it.
        double y = lines(s.m_.title, x, 56, s.bold(s.heading_), 26, kWhite, right - x, 12.5);
        std::string line = text::ascii_lower(s.project_line());
        // The 5 counts bytes, not characters: two spaces and an em dash, which takes three bytes
        // in UTF-8. The loop ends because the replacement does not contain the text being searched
        // for.
        for (auto at = line.find(" \u2014 "); at != std::string::npos; at = line.find(" \u2014 "))
            line.replace(at, 5, " \u00b7 ");
        pdf.text(x, y - 12.5 + 8, line, s.label_, 11, hex("#7fc4d4"));
        // Two columns with a 12 mm gutter. The contents list below is given the same width and gap
        // so that it lines up with the key and value rows.
        const double half = (right - x - 12) / 2;
        const std::pair<const char*, std::string> left[] = {
            {"CLIENT", s.m_.client_name.empty() ? s.brand() : s.m_.client_name},
            {"PROJECT", s.m_.project_name},
            {"REPORT", s.m_.report_type}};
        const std::pair<const char*, std::string> rightc[] = {
            {"GENERATED", s.short_date()},
            {"RESOURCES", std::to_string(resources())},
            {"PREPARED BY", organisation_or_brand()}};
        for (int i = 0; i < 3; ++i) {
            key_value(x, x + half, 112 + i * 11, left[i].first, left[i].second);
            key_value(x + half + 12, right, 112 + i * 11, rightc[i].first, rightc[i].second);
        }
        pdf.line(x, 144, right, 144, hex("#dde4e7"), 0.3);
        pdf.text(x, 158, "CONTENTS / " + sections() + " SECTIONS", s.bold(s.label_), 9, s.primary_);
        // Fourteen entries make at most seven rows per column, so the last baseline is 167 + 6 *
        // 7.2 = 210.2. Raising the limit or the step pushes the list towards the footer rule.
        contents(x, 167, half, 12, 7.2, 14, s.label_, 8, s.accent_, s.body_, 9, hex("#16323a"),
                 s.label_, 8, s.muted_, [&](double cx, double cy, double cr) {
                     (void)cx;
                     // The leader has a fixed place, from 40 mm to 8 mm before the column's right
                     // edge, whatever the title's length. The last 8 mm stay free for the page
                     // number that is filled in later.
                     dotted(cr - 40, cr - 8, cy, hex("#c8d2d6"));
                 });
        pdf.line(x, H - 18, right, H - 18, hex("#dde4e7"), 0.3);
        pdf.text(x, H - 12, text::ascii_upper(s.footer_text_), s.label_, 7.5, s.muted_);
        pdf.text(right, H - 12, "GENERATED " + text::ascii_upper(s.m_.generated_at), s.label_, 7.5,
                 s.muted_, Align::Right);
    }

    void editorial_warm() {
        const double x = 20, right = W - 20;
        pdf.text(x, 26, s.brand(), s.heading_, 17, s.heading_text_);
        pdf.text(right, 25, text::ascii_upper(s.m_.report_type), s.spaced(s.label_, 1.2), 8,
                 s.accent_, Align::Right);
        pdf.line(x, 31, right, 31, s.heading_text_, 0.9);
        logo(x, 36, 40, 14);
        pdf.text(x, 92, "N\u00ba " + text::ascii_upper(s.short_date()),
                 s.spaced(s.bold(s.label_), 1.5), 8.5, s.accent_);
        double y = lines(s.m_.title, x, 112, s.heading_, 32, s.heading_text_, right - x, 15);
        // A copy, so that setting italic does not change the shared heading font used by the rest
        // of the report.
        FontSpec italic = s.heading_;
        italic.italic = true;
        // Starts 13 mm below the last title baseline. A one-line title at 112 returns 127, which
        // puts the project name at 125.
        y = lines(s.m_.project_name, x, y - 15 + 2 + 11, italic, 26, s.accent_, right - x, 12);
        const std::string review =
            s.m_.client_name.empty()
                ? "A full technical review of " + s.m_.project_name + "."
                : "A full technical review prepared for " + s.m_.client_name + ".";
        // Here y is one 12 mm step past the project name, so the sentence starts 20 mm below its
        // last line: for a name at 125, y is 137 and the sentence is at 145.
        lines(review, x, y + 20 - 12, italic, 13, hex("#6b5c4a"), 120, 6.5);
        pdf.text(x, H - 34, "Prepared by " + organisation_or_brand(), s.label_, 9, hex("#6b5c4a"));
        pdf.text(x, H - 28.5, "Generated " + s.m_.generated_at, s.label_, 9, hex("#6b5c4a"));
        pdf.text(right, H - 34, text::ascii_upper(classification()), s.spaced(s.label_, 1.4), 7.5,
                 s.muted_, Align::Right);
    }

    void bold_contrast() {
        const double x = 17, right = W - 17;
        const FontSpec hk = s.black(s.heading_);
        pdf.text(x, 26, text::ascii_upper(s.brand()), hk, 13, s.cover_text_);
        boxed_right(text::ascii_upper(classification()), right, 26, s.spaced(s.body_, 1), 8,
                    hex("#9a9aa4"), hex("#3a3a42"));
        logo(x, 34, 40, 14);
        const FontSpec tag = s.spaced(s.bold(s.body_), 0.8);
        // The filled tag is sized from the same text, font and size that are drawn into it, plus 3
        // mm on both sides. Changing one of the two calls alone puts the text off centre in its
        // tag.
        pdf.fill_rect(x, 92 - 5.5, pdf.text_width(type_report(), tag, 9) + 6, 8, s.accent_);
        pdf.text(x + 3, 92, type_report(), tag, 9, s.primary_);
        // Split here instead of through lines(), because the last line has to be measured to set
        // the full stop after it. Wrapping 8 mm short of the margin keeps room for that stop.
        const auto title = pdf.split_to_width(text::ascii_upper(s.m_.title), hk, 40, right - x - 8);
        double y = 122;
        for (std::size_t i = 0; i < title.size(); ++i, y += 17) {
            pdf.text(x, y, title[i], hk, 40, s.cover_text_);
            // True exactly once, since the list holds at least one line. The stop follows the
            // measured end of the last line only.
            if (i + 1 == title.size())
                pdf.text(x + pdf.text_width(title[i], hk, 40), y, ".", hk, 40, s.accent_);
        }
        // The loop leaves y one 17 mm step past the last title line, so this is 10 mm below it:
        // 122 for a single line becomes 139, then 132.
        lines(s.project_line(), x, y - 17 + 10, s.body_, 13, hex("#9a9aa4"), right - x, 6);
        pdf.line(x, H - 46, right, H - 46, hex("#3a3a42"), 0.3);
        const double col = (right - x) / 4;
        const std::pair<const char*, std::string> stats[] = {
            {"RESOURCES", std::to_string(resources())},
            {"SECTIONS", sections()},
            {"GENERATED", s.short_date()},
            {"FINDINGS", std::to_string(s.m_.findings.size())}};
        for (int i = 0; i < 4; ++i) {
            // The first column starts flush with the margin. The others are moved 5 mm to the
            // right of their divider, and the fitted width of col - 6 then ends 1 mm before the
            // next one.
            const double cx = x + i * col + (i ? 5 : 0);
            if (i) pdf.line(x + i * col, H - 40, x + i * col, H - 20, hex("#3a3a42"), 0.3);
            pdf.text(cx, H - 36, stats[i].first, s.body_, 7, hex("#71717c"));
            // Short values are set large and longer ones small so that they fit the column: "9999"
            // gets 17 pt and "10000" gets 11 pt. The length is counted in bytes.
            const double size = stats[i].second.size() <= 4 ? 17 : 11;
            pdf.text(cx, H - 26, pdf.fit(stats[i].second, hk, size, col - 6), hk, size,
                     i == 0 ? s.accent_ : s.cover_text_);
        }
    }

    void ledger_green() {
        const double x = 20, right = W - 20;
        pdf.fill_rect(0, 0, W, 2.1, s.primary_);
        pdf.fill_rect(0, 2.1, W, 0.7, s.accent_);
        // The drawn mark and the brand name stand in for the logo as a pair, so a logo that loads
        // replaces both.
        if (!logo(x, 20, 42, 14)) {
            pdf.fill_circle(x + 5.5, 27, 5.5, s.primary_);
            pdf.text(x + 5.5, 29.5, text::ascii_upper(s.brand().substr(0, 1)), s.bold(s.heading_),
                     12, kWhite, Align::Center);
            pdf.text(x + 14, 28.5, text::ascii_upper(s.brand()), s.spaced(s.bold(s.label_), 1.6), 9,
                     s.primary_);
        }
        boxed_right(text::ascii_upper(classification()), right, 28, s.label_, 7.5, hex("#8a7429"),
                    s.accent_);
        pdf.text(mid, 108, type_report(), s.spaced(s.bold(s.label_), 2.2), 9, hex("#8a7429"),
                 Align::Center);
        pdf.line(mid - 30, 118, mid - 4, 118, s.primary_, 0.3);
        pdf.line(mid + 4, 118, mid + 30, 118, s.primary_, 0.3);
        // A 3 mm square from 116.5 to 119.5, centred on the rules at 118. They stop 4 mm from the
        // middle, which leaves 2.5 mm clear on either side of it.
        pdf.rounded_rect(mid - 1.5, 116.5, 3, 3, 0, &s.accent_, nullptr);
        double y = lines(s.m_.title, mid, 134, s.heading_, 28, s.heading_text_, s.content_w_, 13.5,
                         Align::Center);
        FontSpec italic = s.heading_;
        italic.italic = true;
        // Nine millimetres below the last title line: a single line at 134 returns 147.5, and this
        // text starts at 143.
        lines(s.project_line() + " \u00b7 " + s.short_date(), mid, y - 13.5 + 9, italic, 12.5,
              hex("#5d6b57"), s.content_w_, 6, Align::Center);
        pdf.line(x, H - 52, right, H - 52, hex("#cfc9b4"), 0.3);
        pdf.line(x, H - 28, right, H - 28, hex("#cfc9b4"), 0.3);
        const double col = (right - x) / 3;
        const std::pair<const char*, std::string> cols[] = {
            {"PROJECT", s.m_.project_name},
            {"GENERATED", s.short_date()},
            {"PREPARED BY", organisation_or_brand()}};
        for (int i = 0; i < 3; ++i) {
            // The middle of column i, since the texts are centred: half a column, one and a half,
            // then two and a half from the left margin.
            const double cx = x + col * (i + 0.5);
            pdf.text(cx, H - 43, cols[i].first, s.label_, 7, hex("#8a8571"), Align::Center);
            pdf.text(cx, H - 36, pdf.fit(cols[i].second, s.bold(s.label_), 9.5, col - 4),
                     s.bold(s.label_), 9.5, s.heading_text_, Align::Center);
        }
    }

    void soft_modern() {
        const double x = 19, right = W - 19;
        if (!logo(x, 18, 40, 13)) {
            pdf.rounded_rect(x, 19, 10, 10, 2.6, &s.primary_, nullptr);
            pdf.text(x + 5, 26, text::ascii_upper(s.brand().substr(0, 1)), s.black(s.heading_), 14,
                     kWhite, Align::Center);
            pdf.text(x + 14, 26, s.brand(), s.bold(s.body_), 11.5, s.heading_text_);
        }
        const FontSpec bb = s.bold(s.body_);
        const double pw = pdf.text_width(classification(), bb, 8.5) + 10;
        // The radius is half the height, which makes the ends full semicircles. The 10 mm added to
        // the text width are 5 mm of padding per side.
        pdf.rounded_rect(right - pw, 20, pw, 8, 4, &s.tint_, nullptr);
        pdf.text(right - pw + 5, 25.5, classification(), bb, 8.5, s.primary_);
        const std::string type = s.m_.report_type + " Report";
        // Of the 16 mm, 9 lie before the text to hold the dot and 7 after it. The dot's centre at
        // 94.5 is the middle of the 9 mm high pill that starts at 90.
        const double tw = pdf.text_width(type, bb, 9.5) + 16;
        pdf.rounded_rect(x, 90, tw, 9, 4.5, &kWhite, nullptr);
        pdf.fill_circle(x + 5, 94.5, 1.2, s.primary_);
        pdf.text(x + 9, 96, type, bb, 9.5, s.primary_);
        double y =
            lines(s.m_.title, x, 122, s.black(s.heading_), 30, s.heading_text_, right - x, 14);
        lines("A clear picture of " + s.m_.project_name +
                  " \u2014 what's running, how it's connected, and what needs attention.",
              x, y - 14 + 8, s.body_, 12, hex("#5f6f92"), 130, 6.5);
        // Three tiles and two 5 mm gaps fill the space between the margins exactly, so the 10 here
        // goes with the 5 in the tile positions.
        const double tile = (right - x - 10) / 3;
        const std::pair<const char*, std::string> tiles[] = {
            {"Resources", std::to_string(resources())},
            {"Sections", sections()},
            {"Generated", s.short_date()}};
        for (int i = 0; i < 3; ++i) {
            const double tx = x + i * (tile + 5);
            pdf.rounded_rect(tx, H - 60, tile, 26, 3, &kWhite, nullptr);
            pdf.text(tx + 5, H - 52, tiles[i].first, s.body_, 8.5, s.muted_);
            const double size = tiles[i].second.size() <= 4 ? 17 : 11.5;
            // The text starts 5 mm inside the tile and may use tile - 8, so at least 3 mm remain
            // free on the right.
            pdf.text(tx + 5, H - 40, pdf.fit(tiles[i].second, s.black(s.heading_), size, tile - 8),
                     s.black(s.heading_), size, s.heading_text_);
        }
        pdf.text(x, H - 22, "Prepared by " + organisation_or_brand(), s.body_, 9, s.muted_);
    }

    void sidebar_rail() {
        pdf.fill_rect(0, 0, 58, H, s.primary_);
        const FontSpec brand = s.spaced(s.black(s.heading_), 0.6);
        // Starting at 8 with 44 mm allowed, the brand ends at 52 at the latest, inside the 58 mm
        // rail.
        pdf.text(8, 20, pdf.fit(text::ascii_upper(s.brand()), brand, 11, 58 - 14), brand, 11,
                 kWhite);
        // The rail takes the first 18 sections and leaves out the rest without a note. The last
        // baseline is then 40 + 17 * 7 = 159. Unlike contents(), this list stores no slots, so it
        // carries no page numbers.
        const std::size_t n = std::min<std::size_t>(18, s.m_.sections.size());
        for (std::size_t i = 0; i < n; ++i) {
            const double y = 40 + static_cast<double>(i) * 7;
            const auto& sec = s.m_.sections[i];
            pdf.text(8, y, two_digits(sec.sort_order), s.body_, 7, lighten(s.primary_, 0.32));
            pdf.text(14, y, pdf.fit(sec.title, s.body_, 8, 36), s.body_, 8,
                     lighten(s.primary_, 0.55));
        }
        pdf.text(8, H - 20, text::ascii_upper(classification()), s.spaced(s.bold(s.body_), 0.6), 7,
                 lighten(s.primary_, 0.55));
        pdf.text(8, H - 15, s.short_date(), s.body_, 7, lighten(s.primary_, 0.32));
        const double x = 74, right = W - 18;
        logo(x, 22, 40, 13);
        pdf.text(x, 48, type_report(), s.spaced(s.bold(s.body_), 2), 9, hex("#7a6bab"));
        double y =
            lines(s.m_.title, x, 66, s.black(s.heading_), 28, s.heading_text_, right - x, 13);
        // Both this bar and the project line are measured from the last title baseline, 4 mm and
        // 14 mm below it. A one-line title at 66 returns 79, giving 70 and 80.
        pdf.fill_rect(x, y - 13 + 4, 14, 1.8, s.primary_);
        lines(s.project_line(), x, y - 13 + 14, s.body_, 11.5, hex("#5c5575"), right - x, 6);
        const std::pair<const char*, std::string> rows[] = {
            {"Generated", s.m_.generated_at},
            {"Prepared by", organisation_or_brand()},
            {"Sections", sections()}};
        for (int i = 0; i < 3; ++i) {
            pdf.text(x, H - 48 + i * 7, rows[i].first, s.body_, 9.5, s.muted_);
            pdf.text(x + 32, H - 48 + i * 7,
                     pdf.fit(rows[i].second, s.bold(s.body_), 9.5, right - x - 32), s.bold(s.body_),
                     9.5, s.heading_text_);
        }
    }

    void slate_grid() {
        const double right = W - 12;
        pdf.line(0, 26, W, 26, s.primary_, 0.5);
        pdf.line(mid, 0, mid, 26, s.primary_, 0.5);
        pdf.text(12, 16, text::ascii_upper(s.brand()), s.bold(s.heading_), 9, s.primary_);
        pdf.text(mid + 12, 16, s.m_.project_name, s.body_, 9, s.primary_);
        pdf.text(right, 16, s.short_date(), s.body_, 9, s.muted_, Align::Right);
        logo(12, 32, 40, 13);
        pdf.text(20, 62, type_report(), s.spaced(s.body_, 2), 9, s.muted_);
        const FontSpec hb = s.bold(s.heading_);
        // Split by hand so that the accent underscore can be set directly after the last line,
        // like a text cursor.
        const auto title = pdf.split_to_width(s.m_.title, hb, 32, W - 40);
        double y = 84;
        for (std::size_t i = 0; i < title.size(); ++i, y += 15) {
            pdf.text(20, y, title[i], hb, 32, s.primary_);
            if (i + 1 == title.size())
                pdf.text(20 + pdf.text_width(title[i], hb, 32), y, "_", hb, 32, s.accent_);
        }
        y = lines(s.project_line(), 20, y - 15 + 9, s.body_, 11, s.body_text_, W - 40, 5.5);
        // The grid starts wherever the text above ends: y is one 5.5 mm step past the last project
        // line, so the rule is 11.5 mm below it. With one line each for title and project, they
        // sit at 84 and 93 and the rule at 104.5.
        const double top = y + 6;
        pdf.line(0, top, W, top, s.primary_, 0.5);
        // The lower edge is fixed, so a longer title makes the grid shorter. The figures hang up
        // to 26 mm below `top`, and the grid has to stay taller than that. The columns divide the
        // whole page width, not the area between margins.
        const double bottom = H - 30, col = W / 3;
        const std::pair<const char*, std::string> stats[] = {
            {"RESOURCES", std::to_string(resources())},
            {"SECTIONS", sections()},
            {"FINDINGS", std::to_string(s.m_.findings.size())}};
        for (int i = 0; i < 3; ++i) {
            if (i) pdf.line(col * i, top, col * i, bottom, s.primary_, 0.5);
            pdf.text(col * i + 12, top + 12, stats[i].first, s.spaced(s.body_, 1), 8, s.muted_);
            pdf.text(col * i + 12, top + 26, stats[i].second, hb, 24,
                     i == 2 ? s.accent_ : s.primary_);
        }
        pdf.line(0, bottom, W, bottom, s.primary_, 0.5);
        pdf.text(12, H - 18, "Prepared by " + organisation_or_brand(), s.body_, 8.5, s.body_text_);
        pdf.text(right, H - 18,
                 text::ascii_upper(s.options_.footer_text.empty()
                                       ? "Confidential \u2014 internal & client use"
                                       : s.options_.footer_text),
                 s.spaced(s.body_, 0.6), 7.5, s.muted_, Align::Right);
    }

    void ink_signal() {
        pdf.line(25, 0, 25, H, s.primary_, 0.4);
        pdf.text(12.5, 20, text::ascii_upper(s.brand().substr(0, 1)), s.black(s.heading_), 14,
                 s.primary_, Align::Center);
        pdf.text_rotated(11, 36, type_report() + " \u2014 " + text::ascii_upper(s.short_date()),
                         s.spaced(s.bold(s.heading_), 1.2), 8, s.accent_);
        pdf.text_rotated(11, H - 60, text::ascii_upper(s.m_.project_name), s.body_, 7.5, s.muted_);
        const double x = 39, right = W - 17;
        pdf.text(x, 20, text::ascii_upper(s.brand()), s.black(s.heading_), 9.5, s.primary_);
        pdf.text(right, 20, s.short_date(), s.body_, 9, s.muted_, Align::Right);
        logo(x, 28, 40, 13);
        const FontSpec hk = s.black(s.heading_);
        const auto title = pdf.split_to_width(s.m_.title, hk, 37, right - x);
        double y = 92;
        for (std::size_t i = 0; i < title.size(); ++i, y += 15.5) {
            const std::string& line = title[i];
            const auto space = line.rfind(' ');
            // Lines before the last are drawn whole in the primary colour. A last line without a
            // space is a single word and takes the accent colour whole. `continue` still runs the
            // loop's y += 15.5, so the position below stays right.
            if (i + 1 < title.size() || space == std::string::npos) {
                pdf.text(x, y, line, hk, 37, i + 1 < title.size() ? s.primary_ : s.accent_);
                continue;
            }
            // Keeps the trailing space, so that the measured width includes the gap before the
            // last word. "Cloud Audit Report" has its last space at 11 and splits into "Cloud
            // Audit " and "Report".
            const std::string head = line.substr(0, space + 1);
            pdf.text(x, y, head, hk, 37, s.primary_);
            pdf.text(x + pdf.text_width(head, hk, 37), y, line.substr(space + 1), hk, 37,
                     s.accent_);
        }
        // Nine millimetres below the last title line: one line at 92 leaves y at 107.5, and this
        // text starts at 101.
        lines(s.project_line(), x, y - 15.5 + 9, s.body_, 12, hex("#5b5c66"), 112, 6);
        pdf.line(x, H - 58, right, H - 58, s.primary_, 0.5);
        const std::pair<const char*, std::string> rows[] = {
            {"PROJECT", s.m_.project_name},
            {"GENERATED", s.m_.generated_at},
            {"PREPARED BY", organisation_or_brand()},
            {"CLASSIFICATION", text::ascii_upper(classification())}};
        for (int i = 0; i < 4; ++i) {
            // The first row's baseline is 6.5 mm under the rule at H - 58 and rows are 8.6 mm
            // apart. The closing hairline 2.6 mm below the fourth row ends the block at H - 23.1.
            const double ry = H - 58 + 6.5 + i * 8.6;
            pdf.text(x, ry, rows[i].first, s.spaced(s.body_, 0.8), 7.5, s.muted_);
            pdf.text(right, ry, rows[i].second, s.bold(s.heading_), 9,
                     i == 3 ? s.accent_ : s.heading_text_, Align::Right);
            pdf.line(x, ry + 2.6, right, ry + 2.6, s.border_, 0.2);
        }
    }

    void field_manual() {
        const double right = W - 16;
        pdf.text(16, 20, text::ascii_upper(s.brand()) + " / OPS-MANUAL",
                 s.spaced(s.bold(s.label_), 1), 8.5, s.primary_);
        boxed_right(text::ascii_upper(classification()), right, 20, s.bold(s.label_), 7.5,
                    s.primary_, s.primary_);
        pdf.line(50, 28, 50, H, hex("#cfcdb8"), 0.3); // below the lettering it would cross
        // The box is narrower than on the other covers: it spans 16 to 46 and so stays 4 mm clear
        // of the vertical rule at 50.
        logo(16, 30, 30, 12);
        const double x = 58;
        const Rgb grey = hex("#8a8968");
        pdf.text(x, 92, "DOC. " + text::ascii_upper(s.short_date()) + " \u00b7 REV. A",
                 s.spaced(s.label_, 1), 8.5, grey);
        double y =
            lines(s.m_.title, x, 108, s.bold(s.heading_), 27, s.heading_text_, right - x, 12.5);
        // Eight millimetres below the last title line. A single line at 108 returns 120.5, so the
        // project line starts at 116.
        lines(s.project_line(), x, y - 12.5 + 8, s.body_, 12.5, hex("#6b6a4f"), right - x, 6);
        const std::pair<const char*, std::string> rows[] = {
            {"GENERATED", s.m_.generated_at},
            {"PREPARED BY", text::ascii_upper(organisation_or_brand())},
            {"SCOPE", std::to_string(resources()) + " RESOURCES / " + sections() + " SECTIONS"}};
        for (int i = 0; i < 3; ++i) {
            pdf.text(x, H - 46 + i * 6.5, rows[i].first, s.label_, 8.5, grey);
            pdf.text(x + 38, H - 46 + i * 6.5, rows[i].second, s.bold(s.label_), 8.5,
                     s.heading_text_);
        }
    }

    void kpi_dashboard() {
        const double x = 19, right = W - 19;
        pdf.fill_rect(0, 0, W, 100, s.primary_);
        pdf.text(x, 22, text::ascii_upper(s.brand()), s.black(s.heading_), 11.5, kWhite);
        boxed_right(text::ascii_upper(classification()), right, 22, s.bold(s.body_), 7.5,
                    hex("#8fc4bb"), hex("#2e6b62"), 3);
        logo(x, 30, 40, 12);
        pdf.text(x, 52, type_report(), s.spaced(s.bold(s.body_), 2.2), 9, hex("#63b0a4"));
        double y = lines(s.m_.title, x, 68, s.black(s.heading_), 27, kWhite, right - x, 12.5);
        // White and pale text relies on the 100 mm dark band behind it. Two title lines, at 68 and
        // 80.5, put this line at 88.5, which is still on the band.
        pdf.text(x, y - 12.5 + 8, s.short_date() + " \u00b7 Prepared by " + organisation_or_brand(),
                 s.body_, 10, hex("#9fc9c1"));
        // Four tiles and three 5 mm gaps fill the width, so the 15 here and the 5 in tx have to
        // change together.
        const double tile = (right - x - 15) / 4;
        const std::pair<const char*, std::string> stats[] = {
            {"RESOURCES", std::to_string(resources())},
            {"SECTIONS", sections()},
            {"TYPES", std::to_string(s.m_.resource_summary.size())},
            {"FINDINGS", std::to_string(s.m_.findings.size())}};
        for (int i = 0; i < 4; ++i) {
            const double tx = x + i * (tile + 5);
            pdf.fill_rect(tx, 114, tile, 1.1, s.accent_);
            pdf.text(tx, 122, stats[i].first, s.body_, 7.5, s.muted_);
            pdf.text(tx, 132, stats[i].second, s.black(s.heading_), 20, s.secondary_);
        }
        pdf.text(x, 158, "IN THIS REPORT", s.spaced(s.bold(s.body_), 1.6), 8, s.muted_);
        const double half = (right - x - 10) / 2;
        // At most seven rows per column, the last at 168 + 6 * 7.6 = 213.6. The decoration
        // underlines the whole column width 2.4 mm below the baseline, well above the next row.
        contents(x, 168, half, 10, 7.6, 14, s.bold(s.body_), 8, s.accent_, s.body_, 9,
                 hex("#2c3a37"), s.body_, 8, hex("#9fadaa"), [&](double cx, double cy, double cr) {
                     pdf.line(cx, cy + 2.4, cr, cy + 2.4, s.border_, 0.2);
                 });
        pdf.line(x, H - 22, right, H - 22, hex("#e2e9e7"), 0.3);
        pdf.text(x, H - 14,
                 s.options_.footer_text.empty()
                     ? "Confidential \u2014 for internal & client use only"
                     : s.options_.footer_text,
                 s.body_, 8.5, s.muted_);
    }

    void formal_audit() {
        const FontSpec hb = s.bold(s.heading_);
        // Only the brand name stands in for a missing logo on this cover, centred on the same axis
        // as the logo box.
        if (!logo(mid - 20, 16, 40, 12))
            pdf.text(mid, 26, text::ascii_upper(s.brand()), s.spaced(hb, 0.8), 15, s.heading_text_,
                     Align::Center);
        pdf.text(mid, 33, text::ascii_upper(s.m_.report_type) + " \u2014 DOCUMENT CONTROL",
                 s.spaced(s.body_, 2), 8, s.muted_, Align::Center);
        pdf.line(24, 40, W - 24, 40, s.primary_, 0.5);
        pdf.line(24, 41.2, W - 24, 41.2, s.primary_, 0.25);
        const FontSpec box = s.spaced(s.bold(s.body_), 2);
        const std::string cls = text::ascii_upper(classification());
        // Measured with the same letter-spaced font as the text, since the spacing adds to the
        // width. Half of the result is taken off `mid` to centre the box, leaving 5 mm of padding
        // per side.
        const double bw = pdf.text_width(cls, box, 8.5) + 10;
        pdf.rounded_rect(mid - bw / 2, 74 - 5.5, bw, 8.5, 0, nullptr, &s.accent_, 0.4);
        pdf.text(mid, 74, cls, box, 8.5, s.accent_, Align::Center);
        double y =
            lines(s.m_.title, mid, 104, hb, 24, s.heading_text_, s.content_w_, 12, Align::Center);
        lines(s.project_line(), mid, y - 12 + 9, s.body_, 13, s.primary_, s.content_w_, 6,
              Align::Center);
        const double tx = 32, tw = W - 64, ty = 168;
        pdf.fill_rect(tx, ty, tw, 9, s.tint_);
        pdf.text(tx + 4, ty + 6, "DOCUMENT CONTROL", s.spaced(s.bold(s.body_), 1.4), 8, s.primary_);
        const std::pair<const char*, std::string> rows[] = {
            {"Project", s.m_.project_name},
            {"Client", text::or_dash(s.m_.client_name)},
            {"Issue date", s.m_.generated_at},
            {"Prepared by", organisation_or_brand()},
            {"Distribution", "Internal & named client contacts only"}};
        double ry = ty + 9;
        // The rule drawn first is the row's upper edge, so the first one also closes the header.
        // Five rows of 8.4 mm take ry from 177 to 219. The value starts at 52 mm and may use tw -
        // 56, ending 4 mm before the table's edge.
        for (const auto& [label, value] : rows) {
            pdf.line(tx, ry, tx + tw, ry, s.border_, 0.2);
            pdf.text(tx + 4, ry + 5.6, label, s.body_, 9, s.muted_);
            pdf.text(tx + 52, ry + 5.6, pdf.fit(value, s.bold(s.body_), 9, tw - 56),
                     s.bold(s.body_), 9, s.heading_text_);
            ry += 8.4;
        }
        // The frame and the column divider come after the loop because their height depends on
        // where ry ended: here 51 mm for the frame. Added rows are therefore enclosed without
        // further changes. The divider starts below the header so that it does not cut through its
        // title.
        pdf.rounded_rect(tx, ty, tw, ry - ty, 0, nullptr, &s.border_, 0.35);
        pdf.line(tx + 48, ty + 9, tx + 48, ry, s.border_, 0.25);
        pdf.text(mid, H - 24,
                 "THIS DOCUMENT CONTAINS CONFIDENTIAL INFORMATION \u00b7 UNAUTHORIZED "
                 "DISTRIBUTION PROHIBITED",
                 s.spaced(s.body_, 1), 6.8, hex("#9a9ea6"), Align::Center);
    }
};

} // namespace

// Returns false for a layout name that is not in the table, before a page is added or the state is
// touched, so the caller can still draw its own cover. An unreadable logo does not count as
// failure: the result is true and a warning is added.
bool draw_cover_variant(LayoutState& s, std::vector<std::string>& warnings) {
    using Draw = void (Cover::*)();
    // Built once, on the first call. A new design needs both a Cover method without parameters and
    // an entry here; a method without an entry is never reached.
    static const std::map<std::string, Draw, std::less<>> kCovers = {
        {"executive-classic", &Cover::executive_classic},
        {"swiss-minimal", &Cover::swiss_minimal},
        {"technical-mono", &Cover::technical_mono},
        {"editorial-warm", &Cover::editorial_warm},
        {"bold-contrast", &Cover::bold_contrast},
        {"ledger-green", &Cover::ledger_green},
        {"soft-modern", &Cover::soft_modern},
        {"sidebar-rail", &Cover::sidebar_rail},
        {"slate-grid", &Cover::slate_grid},
        {"ink-signal", &Cover::ink_signal},
        {"field-manual", &Cover::field_manual},
        {"kpi-dashboard", &Cover::kpi_dashboard},
        {"formal-audit", &Cover::formal_audit},
    };
    const auto it = kCovers.find(s.t_.cover_layout);
    if (it == kCovers.end()) return false;
    s.pdf_.add_page();
    // One entry goes into each of the two lists for the page just added. They have to grow
    // together with the pages, or the entries for later pages would shift.
    s.page_section_.push_back(0);
    s.page_title_.emplace_back();
    // Painted before the design runs, as a full-page fill afterwards would cover it.
    s.pdf_.fill_rect(0, 0, kPageWidth, kPageHeight, s.cover_bg_);
    Cover cover{s, warnings};
    (cover.*(it->second))();
    return true;
}

} // namespace vantrel::report::detail
