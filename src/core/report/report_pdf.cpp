/*
 * Turns a ReportModel and its ExportOptions into PDF bytes by laying content out from top to
 * bottom while the cursor y_ moves down the page. Layout::run fixes the order: cover, contents,
 * sections, findings, appendix, and last the page numbers and footers, which need the finished
 * page count. Cover, section headers, sub-headings, tables and call-outs in the sections are first
 * offered to a template variant, and the default is drawn when that returns false. The variants
 * receive the Layout itself as LayoutState, so both sides share cursor, fonts, colours and
 * counters. slots_ and section_start_ tie the contents entries to pages found later.
 */
#include "core/report/report_pdf.h"
#include "core/text/strings.h"

#include "core/report/design_template.h"
#include "core/report/markdown_blocks.h"
#include "core/report/pdf_canvas.h"
#include "core/report/report_layout.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vantrel::report {

namespace {

using namespace detail;

// Colours of a finding card: background and text belong to the small severity tag, border to the
// outline of the whole card.
struct Severity {
    const char* key;
    Rgb background, text, border;
};

// The match is exact, so keys must be lower case. The returned reference points into a function
// static, so it stays valid after the call and a card can hold on to it while it draws.
const Severity& severity_style(const std::string& severity) {
    static const Severity kStyles[] = {
        {"critical", parse_hex_colour("#fef2f2"), parse_hex_colour("#991b1b"),
         parse_hex_colour("#fca5a5")},
        {"high", parse_hex_colour("#fff7ed"), parse_hex_colour("#9a3412"),
         parse_hex_colour("#fdba74")},
        {"medium", parse_hex_colour("#fefce8"), parse_hex_colour("#854d0e"),
         parse_hex_colour("#fde047")},
        {"low", parse_hex_colour("#f0fdf4"), parse_hex_colour("#166534"),
         parse_hex_colour("#86efac")},
        {"info", parse_hex_colour("#eff6ff"), parse_hex_colour("#1e40af"),
         parse_hex_colour("#93c5fd")},
    };
    for (const auto& s : kStyles)
        if (severity == s.key) return s;
    // An unknown severity borrows the "info" look by position. A new style placed before "info"
    // would shift this index.
    return kStyles[4];
}

// Gives the sort position of a severity, 0 for "critical" up to 4 for "info". Any other text ranks
// 5 and so sorts after "info", although severity_style colours it the same. The loop bound and the
// final 5 both depend on the length of kOrder.
int severity_rank(const std::string& severity) {
    static const char* kOrder[] = {"critical", "high", "medium", "low", "info"};
    for (int i = 0; i < 5; ++i)
        if (severity == kOrder[i]) return i;
    return 5;
}

// The default look, with each element handing over to the template's variant when it has one.
class Layout : LayoutState {
public:
    using LayoutState::LayoutState;

    // Runs once per Layout, since it fills the document and then finishes it. Warnings about the
    // cover come first in the result, followed by those the model already carried.
    RenderedReport run() {
        RenderedReport out;
        if (cover_) {
            if (!draw_cover_variant(*this, out.warnings)) draw_cover(out.warnings);
        } else {
            new_page();
        }
        // The separate contents are skipped only when the template has cover_toc and a cover is
        // really drawn. With the cover switched off, the contents still appear.
        if (!(t_.cover_toc && cover_)) draw_contents();
        // One start per section, and one for the findings after them.
        section_start_.assign(m_.sections.size() + 1, {0, 0.0});
        for (std::size_t i = 0; i < m_.sections.size(); ++i)
            draw_section(i);
        // The findings take the number after the last section by count: with four sections they
        // become number 5. The sections themselves are numbered by their sort_order.
        section_number_ = static_cast<int>(m_.sections.size()) + 1;
        if (draws_findings()) draw_findings();
        if (options_.include_appendix && !m_.appendix_resources.empty()) draw_appendix();
        // Everything that adds pages has to run before this point. The slots need the final start
        // pages, and the footers need the total.
        fill_slots();
        // Only the "modern-technical" template uses the footers of this class; every other id
        // hands its page furniture to draw_page_furniture.
        if (t_.id == "modern-technical")
            draw_footers();
        else
            draw_page_furniture(*this);
        out.pages = pdf_.page_count();
        out.bytes = pdf_.finish(m_.title);
        for (const auto& w : m_.warnings)
            out.warnings.push_back(w);
        return out;
    }

private:
    // Draws a line across the full content width at the cursor and moves the cursor 2 further, so
    // callers add only the extra gap they want.
    void rule(const Rgb& colour, double width = 0.5) {
        pdf_.line(left_, y_, left_ + content_w_, y_, colour, width);
        y_ += 2;
    }

    // Wraps text in the body font from the cursor on. Without a width it uses what the indent
    // leaves of the content width, so an indent of 8 also narrows the lines by 8 and they still
    // end at the right edge.
    void body_text(const std::string& text, double indent = 0, std::optional<double> width = {},
                   std::optional<Rgb> colour = {}) {
        wrapped(text, body_size_, indent, body_size_ * line_factor_,
                width.value_or(content_w_ - indent), colour.value_or(body_text_), body_);
    }

    void draw_cover(std::vector<std::string>& warnings) {
        new_page();
        // The full-page fill has to come first, because later drawing lies on top of it; the
        // accent strip and all the text would vanish under it otherwise.
        pdf_.fill_rect(0, 0, kPageWidth, kPageHeight, cover_bg_);
        pdf_.fill_rect(0, 0, kPageWidth, 6, accent_);
        double y = 80;
        // A logo that cannot be read doesn't stop the report: the text keeps its usual start at 80
        // and the user gets a warning. With a logo drawn, the text starts at 70.
        if (!m_.logo_png.empty()) {
            if (pdf_.image(m_.logo_png, left_, 40, 50, 18))
                y = 70;
            else
                warnings.push_back("The logo could not be read and was left out.");
        }
        if (!m_.organization_name.empty()) {
            pdf_.text(left_, y, m_.organization_name, body_, 12, muted_);
            y += 14;
        }
        pdf_.text(left_, y, text::ascii_upper(m_.report_type) + " REPORT", bold(heading_), 9,
                  accent_);
        y += 12;
        // The title may take several lines, and each one pushes down everything below it by 14, so
        // the positions after this loop are relative to y.
        for (const auto& line : pdf_.split_to_width(m_.title, bold(heading_), 28, content_w_)) {
            pdf_.text(left_, y, line, bold(heading_), 28, cover_text_);
            y += 14;
        }
        y += 8;
        const std::string who = m_.client_name.empty()
                                    ? m_.project_name
                                    : m_.project_name + " \u2014 " + m_.client_name;
        pdf_.text(left_, y, who, body_, 14, cover_text_);
        y += 30;
        pdf_.line(left_, y, left_ + 60, y, accent_, 1);
        y += 12;
        pdf_.text(left_, y, "Generated: " + m_.generated_at, body_, 9, muted_);
        y += 6;
        if (!m_.organization_name.empty()) {
            pdf_.text(left_, y, "Prepared by: " + m_.organization_name, body_, 9, muted_);
            y += 6;
        }
        pdf_.text(left_, y, "Sections: " + std::to_string(m_.sections.size()), body_, 9, muted_);
    }

    void draw_contents() {
        // After a cover the contents need a fresh page. Without one, run() has already opened the
        // first page and the contents start there.
        if (pdf_.page_count() > 0 && cover_) new_page();
        if (pdf_.page_count() == 0) new_page();
        pdf_.bookmark("Table of Contents", pdf_.current_page(), y_ - 8);
        pdf_.text(left_, y_, "Table of Contents", bold(heading_), 18, heading_text_);
        y_ += 4;
        rule(accent_, 1);
        y_ += 8;
        for (const ContentsEntry& e : contents_entries()) {
            ensure(8);
            // The page number isn't known yet, so only its place at the right edge and the target
            // section are stored. fill_slots returns to this page and writes the number once the
            // sections are laid out.
            slots_.push_back(
                {pdf_.current_page(), left_ + content_w_, y_, e.target, body_, 10, heading_text_});
            pdf_.text(left_, y_, std::to_string(e.number) + ".", bold(body_), 10, heading_text_);
            // Keeps a long title on one line. 10 is the column of the entry number, 12 is held
            // free for the page number and 3 is the gap before the leader.
            const std::string title = pdf_.fit(e.title, body_, 10, content_w_ - 10 - 12 - 3);
            pdf_.text(left_ + 10, y_, title, body_, 10, heading_text_);
            const double from = left_ + 10 + pdf_.text_width(title, body_, 10) + 3;
            const double to = left_ + content_w_ - 12;
            // The leader is a row of dashes 0.8 long, one every 2, and is dropped when 5 or less
            // is left. A gap of 10 gets five dashes, at offsets 0, 2, 4, 6 and 8.
            if (to - from > 5)
                for (double x = from; x + 0.8 <= to; x += 2)
                    pdf_.line(x, y_, x + 0.8, y_, border_, 0.2);
            y_ += 7;
        }
    }

    // Draws the default header unless the template has its own, which then also moves the cursor.
    // In the default, each wrapped title line adds 8, so the accent rule lands under the last line
    // however long the title is.
    void section_header(int number, const std::string& eyebrow, const std::string& title) {
        if (draw_section_header_variant(*this, number, title)) return;
        pdf_.text(left_, y_, eyebrow + " " + std::to_string(number), bold(heading_), 9,
                  heading_text_);
        y_ += 6;
        for (const auto& line : pdf_.split_to_width(title, bold(heading_), 16, content_w_)) {
            pdf_.text(left_, y_, line, bold(heading_), 16, heading_text_);
            y_ += 8;
        }
        y_ += 1;
        rule(accent_, 1);
        y_ += section_gap_;
    }

    // Returns the text of a heading that opens the content, or an empty string when the content
    // starts with anything else. One to six hashes followed by a space or tab count: "#tag", a
    // bare "##" and seven hashes all give an empty result. Leading blank lines are skipped.
    static std::string first_heading_text(const std::string& content) {
        std::size_t i = content.find_first_not_of(" \t\r\n");
        if (i == std::string::npos || content[i] != '#') return {};
        const std::size_t end = content.find('\n', i);
        const std::string line = content.substr(i, end == std::string::npos ? end : end - i);
        std::size_t hashes = 0;
        while (hashes < line.size() && line[hashes] == '#')
            ++hashes;
        if (hashes > 6 || hashes >= line.size() || (line[hashes] != ' ' && line[hashes] != '\t'))
            return {};
        return strip_inline(line.substr(hashes));
    }

    void draw_section(std::size_t index) {
        const auto& s = m_.sections[index];
        section_number_ = s.sort_order;
        section_title_ = s.title;
        // Sub-headings and tables are numbered within their section, so both counters restart
        // here.
        subheading_count_ = table_count_ = 0;
        new_page();
        // Records where contents links and bookmarks should land. The target lies 8 above the
        // first text line, so a jump shows the header in full instead of cutting it off.
        section_start_[index] = {pdf_.current_page(), top_ - 8};
        pdf_.bookmark(s.title, pdf_.current_page(), top_ - 8);
        section_header(s.sort_order, "SECTION", s.title);
        if (t_.stat_tiles && index == 0) draw_stat_tiles(*this);
        std::string content = s.content;
        // The header has already printed the title, so an opening heading with the same words,
        // ignoring case, is cut from the content. Once matched, "## Network\nText" leaves "Text",
        // and a heading without a following line leaves nothing. An empty result never counts as a
        // match.
        if (const std::string first = first_heading_text(content);
            !first.empty() && text::ascii_lower(first) == text::ascii_lower(s.title)) {
            const std::size_t start = content.find_first_not_of(" \t\r\n");
            const std::size_t end = content.find('\n', start);
            content = end == std::string::npos ? std::string() : content.substr(end + 1);
        }
        for (const Block& b : parse_blocks(content))
            draw_block(b);
    }

    void draw_block(const Block& b) {
        const double lh = body_size_ * line_factor_;
        switch (b.kind) {
        case BlockKind::Heading: {
            // Template sub-headings apply to levels 1 and 2. Deeper levels use the sizes below in
            // every template.
            if (b.level <= 2 && draw_subheading_variant(*this, b.text)) break;
            static const std::map<int, std::pair<double, double>> kLevels = {
                {1, {14, 10}}, {2, {13, 9}}, {3, {11, 7}}, {4, {10, 6}}, {5, {10, 5}}, {6, {9, 5}}};
            // Each level maps to a font size and a gap. Level 1 has 14 and 10: it reserves 16,
            // moves down 7, draws, then adds 2. A level missing from the map gets 11 and 7, the
            // values of level 3.
            const auto it = kLevels.find(b.level);
            const auto [size, gap] = it == kLevels.end() ? std::pair{11.0, 7.0} : it->second;
            ensure(gap + 6);
            y_ += gap - 3;
            wrapped(b.text, size, 0, size * line_factor_, content_w_, heading_text_,
                    bold(heading_));
            y_ += 2;
            break;
        }
        case BlockKind::Paragraph:
            ensure(lh + 2);
            body_text(b.text);
            y_ += paragraph_gap_;
            break;
        case BlockKind::Bullets:
            for (const auto& item : b.items) {
                const double indent = item.level == 1 ? 6 : 0;
                const double width = content_w_ - indent - 6;
                // The item is wrapped here only to learn its height. The dot is drawn before the
                // text at the current cursor, so the room has to be reserved first, or a page
                // break could part the two. body_text gets the same width so that the line count
                // holds.
                const auto lines = pdf_.split_to_width(item.text, body_, body_size_, width);
                ensure(static_cast<double>(lines.size()) * lh + 2);
                pdf_.fill_circle(left_ + indent + 2, y_ - 1.2, 0.8, accent_);
                body_text(item.text, indent + 6, width);
                y_ += 1;
            }
            y_ += paragraph_gap_;
            break;
        case BlockKind::Ordered: {
            // Numbering starts at the value the block carries, so a list starting at 4 prints
            // "4.", "5." and so on.
            int n = b.start;
            for (const auto& item : b.items) {
                const auto lines =
                    pdf_.split_to_width(item.text, body_, body_size_, content_w_ - 8);
                ensure(static_cast<double>(lines.size()) * lh + 2);
                pdf_.text(left_, y_, std::to_string(n++) + ".", bold(body_), body_size_,
                          heading_text_);
                body_text(item.text, 8, content_w_ - 8);
                y_ += 1;
            }
            y_ += paragraph_gap_;
            break;
        }
        case BlockKind::Table:
            // Has to be raised before the variant runs, because that derives the table's letter
            // from table_count_ - 1.
            ++table_count_;
            if (!draw_table_variant(*this, b.headers, b.rows)) draw_table(b.headers, b.rows);
            y_ += 4;
            break;
        case BlockKind::Code:
            draw_code(b.text);
            break;
        case BlockKind::Quote:
            draw_callout(b.text);
            break;
        case BlockKind::Rule:
            ensure(9);
            y_ += 3;
            rule(border_, 0.4);
            y_ += 3;
            break;
        }
    }

    void draw_callout(const std::string& text) {
        if (draw_callout_variant(*this, text)) return;
        const double lh = body_size_ * line_factor_;
        const auto lines = pdf_.split_to_width(text, body_, body_size_, content_w_ - 12);
        const double h = static_cast<double>(lines.size()) * lh + 4;
        // A box can't be split across pages, so a quote taller than the printable height is set as
        // plain muted text. The box paths below then only deal with heights that fit on a page.
        if (h > kPageHeight - top_ - bottom_) {
            body_text(text, 0, content_w_, muted_);
            y_ += 4;
            return;
        }
        ensure(h + 2);
        // Bar and tint go down before the text, which would be hidden under them otherwise. Both
        // use h, computed from the same width of content_w_ - 12 that body_text wraps to.
        pdf_.fill_rect(left_, y_ - 2, 2, h, accent_);
        pdf_.fill_rect(left_ + 2, y_ - 2, content_w_ - 2, h, table_alt_);
        body_text(text, 8, content_w_ - 12, muted_);
        y_ += 4;
    }

    // Wraps the code first and then draws it in chunks, one shaded box per page, so a long listing
    // continues on the next page with its own box.
    void draw_code(const std::string& text) {
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (true) {
            const std::size_t nl = text.find('\n', start);
            const std::string raw = text.substr(start, nl == std::string::npos ? nl : nl - start);
            // An empty line is kept as an empty entry so that it still takes up its height.
            // "a\n\nb" gives three entries, and a trailing newline adds one more.
            if (raw.empty())
                lines.emplace_back();
            else
                for (auto& l : pdf_.split_to_width(raw, code_, 8, content_w_ - 8))
                    lines.push_back(std::move(l));
            if (nl == std::string::npos) break;
            start = nl + 1;
        }
        std::size_t at = 0;
        while (at < lines.size()) {
            ensure(10);
            // Counts the lines of height 4 that fit above the bottom margin after 4 of padding.
            // With 50 left that is floor(46 / 4) = 11 lines in a box 48 high. The minimum of 1
            // makes each round take at least one line, so the loop ends.
            const auto room = static_cast<std::size_t>(
                std::max(1.0, std::floor((kPageHeight - bottom_ - y_ - 4) / 4)));
            const std::size_t take = std::min(room, lines.size() - at);
            pdf_.rounded_rect(left_, y_ - 2, content_w_, static_cast<double>(take) * 4 + 4, 2,
                              &table_alt_, nullptr);
            double line_y = y_ + 2;
            for (std::size_t k = 0; k < take; ++k) {
                pdf_.text(left_ + 4, line_y, lines[at + k], code_, 8, body_text_);
                line_y += 4;
            }
            y_ += static_cast<double>(take) * 4 + 4;
            at += take;
        }
    }

    void draw_table(const std::vector<std::string>& headers,
                    const std::vector<std::vector<std::string>>& rows) {
        // At least one column, so the width below never divides by zero when a table has no
        // headers.
        const std::size_t cols = std::max<std::size_t>(1, headers.size());
        const double col_w = content_w_ / static_cast<double>(cols);
        const FontSpec header_font = bold(heading_);
        auto header = [&] {
            pdf_.fill_rect(left_, y_ - 1, content_w_, 9, accent_);
            for (std::size_t i = 0; i < headers.size(); ++i)
                pdf_.text(left_ + static_cast<double>(i) * col_w + 3, y_ + 3,
                          pdf_.fit(text::ascii_upper(headers[i]), header_font, 8.5, col_w - 6),
                          header_font, 8.5, Rgb{1, 1, 1});
            y_ += 9;
        };
        // Asks for 20 so the header isn't left alone at the foot of a page: it uses 9 and leaves
        // 11, while a row asks for 9.
        ensure(20);
        header();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (y_ + 9 > printable_bottom()) {
                new_page();
                header();
            }
            if (r % 2 == 1) pdf_.fill_rect(left_, y_ - 1, content_w_, 7, table_alt_);
            // The header count decides the columns. A shorter row leaves its last cells blank, and
            // cells beyond the headers are not drawn.
            for (std::size_t i = 0; i < cols; ++i) {
                const std::string cell = i < rows[r].size() ? rows[r][i] : std::string();
                if (!cell.empty())
                    pdf_.text(left_ + static_cast<double>(i) * col_w + 3, y_ + 3,
                              pdf_.fit(cell, body_, 8.5, col_w - 6), body_, 8.5, body_text_);
            }
            pdf_.line(left_, y_ + 6, left_ + content_w_, y_ + 6, border_, 0.2);
            y_ += 7;
        }
    }

    void draw_findings() {
        section_title_ = kFindingsTitle;
        new_page();
        // The findings use the extra last entry of section_start_, right after the entries of the
        // documentation sections.
        section_start_[m_.sections.size()] = {pdf_.current_page(), top_ - 8};
        pdf_.bookmark("Findings", pdf_.current_page(), top_ - 8);
        pdf_.text(left_, y_, "FINDINGS", bold(heading_), 9, heading_text_);
        y_ += 6;
        pdf_.text(left_, y_, kFindingsTitle, bold(heading_), 16, heading_text_);
        y_ += 4;
        rule(accent_, 1);
        y_ += section_gap_ + 2;
        std::vector<const ReportFinding*> ordered;
        for (const auto& f : m_.findings)
            ordered.push_back(&f);
        // Sorts pointers, so the model keeps its order and no finding is copied. The sort is
        // stable: findings of equal severity stay in the order the model gave them.
        std::stable_sort(ordered.begin(), ordered.end(), [](const auto* a, const auto* b) {
            return severity_rank(a->severity) < severity_rank(b->severity);
        });
        for (const ReportFinding* f : ordered)
            draw_card(*f);
    }

    // A card taller than the page continues on the next: its border is drawn per page
    // around the part of it that page holds.
    void draw_card(const ReportFinding& f) {
        const Severity& style = severity_style(f.severity);
        const FontSpec tag_font = bold(body_);
        const std::string tag = text::ascii_upper(f.severity);
        const double tag_w = pdf_.text_width(tag, tag_font, 7) + 6;
        const auto title =
            pdf_.split_to_width(f.title, bold(heading_), 10, content_w_ - tag_w - 12);
        const auto description =
            f.description.empty() ? std::vector<std::string>{}
                                  : pdf_.split_to_width(f.description, body_, 9.5, content_w_ - 8);
        // One title line, four description lines and a category give 16 + 0 + 18 + 6 = 40. The
        // steps below move the cursor by the same amounts, so a change to a line step there has to
        // be repeated here.
        const double height = 16 + static_cast<double>(title.size() - 1) * 5 +
                              static_cast<double>(description.size()) * 4.5 +
                              (f.category.empty() ? 0 : 6);
        const double printable = kPageHeight - top_ - bottom_;
        // Capped at the printable height, since no page could ever offer more. A taller card then
        // begins on a page with as much room as there is.
        ensure(std::min(height + 4, printable));
        double card_top = y_;
        auto close_part = [&](double bottom) {
            pdf_.rounded_rect(left_, card_top - 3, content_w_, bottom - card_top + 3, 2, nullptr,
                              &style.border, 0.5);
        };
        // Called before each line that may fall off the page. The border is closed while the old
        // page is still current, and card_top is then set to the new cursor so that the next part
        // gets its own outline.
        auto need = [&](double h) {
            if (y_ + h > printable_bottom()) {
                close_part(y_);
                new_page();
                card_top = y_;
            }
        };
        y_ += 5;
        pdf_.rounded_rect(left_ + 4, y_ - 3, tag_w, 5, 1, &style.background, nullptr);
        pdf_.text(left_ + 7, y_ + 0.6, tag, tag_font, 7, style.text);
        double ty = y_;
        for (const auto& line : title) {
            pdf_.text(left_ + tag_w + 8, ty, line, bold(heading_), 10, heading_text_);
            ty += 5;
        }
        // The loop leaves ty one step of 5 below the last title line. Taking that back and adding
        // 6 puts the description 6 under that line.
        y_ = ty - 5 + 6;
        for (const auto& line : description) {
            need(4.5);
            pdf_.text(left_ + 4, y_, line, body_, 9.5, body_text_);
            y_ += 4.5;
        }
        if (!f.category.empty()) {
            y_ += 1;
            need(4);
            pdf_.text(left_ + 4, y_, f.category, body_, 8, muted_);
            y_ += 4;
        }
        const double bottom = std::max(y_, card_top + height - 3) - 0;
        close_part(std::min(bottom, printable_bottom()));
        y_ = std::min(bottom, printable_bottom()) + 6;
    }

    // Always uses draw_table, not the template's table variant, so the inventory has the default
    // table look in every template. Empty group, location and subscription values go through
    // or_dash.
    void draw_appendix() {
        section_title_ = "Resource Inventory";
        new_page();
        pdf_.bookmark("Appendix", pdf_.current_page(), top_ - 8);
        pdf_.text(left_, y_, "APPENDIX", bold(heading_), 9, heading_text_);
        y_ += 6;
        pdf_.text(left_, y_, "Resource Inventory", bold(heading_), 16, heading_text_);
        y_ += 4;
        rule(accent_, 1);
        y_ += section_gap_;
        std::vector<std::vector<std::string>> rows;
        rows.reserve(m_.appendix_resources.size());
        for (const auto& r : m_.appendix_resources)
            rows.push_back({r.name, r.type, text::or_dash(r.resource_group),
                            text::or_dash(r.location), text::or_dash(r.subscription)});
        draw_table({"Name", "Type", "Resource Group", "Location", "Subscription"}, rows);
    }

    // Writes the page numbers and links that the contents left open, going back to earlier pages
    // with set_page. A start page of 0 marks a target that was never drawn, such as findings that
    // were left out, and its slot stays blank. The format has to contain "{}", because replace
    // throws when find returns npos.
    void fill_slots() {
        for (const Slot& s : slots_) {
            if (s.section >= section_start_.size() || section_start_[s.section].first == 0)
                continue;
            const auto [page, target_y] = section_start_[s.section];
            pdf_.set_page(s.page);
            std::string number = s.format;
            number.replace(number.find("{}"), 2, std::to_string(page));
            pdf_.text(s.x, s.y, number, s.font, s.size, s.colour, s.align);
            // With a link width, the clickable box ends at the slot's x and spans just that width.
            // Without one, the whole contents row is clickable.
            if (s.link && s.link_width > 0)
                pdf_.link(s.x - s.link_width, s.y - 4, s.link_width, 5.5, page, target_y);
            else if (s.link)
                pdf_.link(left_, s.y - 5, content_w_, 7, page, target_y);
        }
    }

    void draw_footers() {
        const int total = pdf_.page_count();
        const double base = kPageHeight - 8;
        // Pages count from 1. The cover gets no footer but is still included in the total, so the
        // page after it reads "Page 2 of ...".
        for (int p = 1; p <= total; ++p) {
            if (p == 1 && cover_) continue;
            pdf_.set_page(p);
            pdf_.line(left_, kPageHeight - 12, left_ + content_w_, kPageHeight - 12, border_, 0.2);
            pdf_.text(left_, base, m_.title, body_, 7, muted_);
            pdf_.text(left_ + content_w_, base,
                      "Page " + std::to_string(p) + " of " + std::to_string(total), body_, 7,
                      muted_, Align::Right);
            if (!footer_text_.empty())
                pdf_.text(kPageWidth / 2, base, footer_text_, body_, 7, muted_, Align::Center);
        }
    }
};

} // namespace

// Builds a new Layout for each call, so no cursor, counter or slot carries over from one report to
// the next.
RenderedReport render_report_pdf(const ReportModel& model, const ExportOptions& options) {
    return Layout(model, options).run();
}

} // namespace vantrel::report
