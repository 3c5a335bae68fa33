/*
 * Draws an analysis report as a PDF. parse_analysis_sections first sorts the Markdown lines into
 * headed sections of blocks, then Layout draws a title band and the blocks down the page. The draw
 * methods share the cursor y_: they write at it, move it on, and call ensure beforehand to change
 * page when room runs short. Page footers come last, because they name the total number of pages.
 */
#include "core/report/migration_pdf.h"
#include "core/text/strings.h"

#include "core/report/markdown_blocks.h"
#include "core/report/pdf_canvas.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace vantrel::report {

namespace {

constexpr double kWidth = 215.9, kHeight = 279.4;
// The content width is the page width less kLeft on both sides, 215.9 - 2 * 20, and has to change
// with either.
constexpr double kLeft = 20, kTop = 25, kBottom = 20, kContentW = 175.9;
// Colour parts are given as fractions of 255, so they run from 0 to 1.
const Rgb kDark{15 / 255.0, 23 / 255.0, 42 / 255.0};
const Rgb kText{30 / 255.0, 30 / 255.0, 30 / 255.0};
const Rgb kBlue{59 / 255.0, 130 / 255.0, 246 / 255.0};
const Rgb kRuleGrey{203 / 255.0, 213 / 255.0, 225 / 255.0};
const Rgb kShade{241 / 255.0, 245 / 255.0, 249 / 255.0};
const Rgb kHairline{226 / 255.0, 232 / 255.0, 240 / 255.0};
const Rgb kFooter{150 / 255.0, 150 / 255.0, 150 / 255.0};
const Rgb kWhite{1, 1, 1};

// Removes each copy of the mark, searching again from the start every time. The mark must not be
// empty, as an empty one is always found and the loop would not end.
std::string without(std::string s, std::string_view mark) {
    for (std::size_t at; (at = s.find(mark)) != std::string::npos;)
        s.erase(at, mark.size());
    return s;
}

// "## " or "### " (any white space after the hashes): the heading text, else nothing.
bool heading_of(std::string_view line, std::string& heading) {
    std::size_t hashes = 0;
    while (hashes < line.size() && line[hashes] == '#')
        ++hashes;
    // One hash, or four and more, makes no heading here; such a line goes on to become body text
    // without its hashes.
    if ((hashes != 2 && hashes != 3) || hashes == line.size() ||
        !std::isspace(static_cast<unsigned char>(line[hashes])))
        return false;
    heading = std::string(text::trim(without(std::string(line.substr(hashes)), "**")));
    return true;
}

// Unlike a plain run of marks, spaces between them are allowed, so "- - -" counts. Expects trimmed
// text.
bool is_rule(std::string_view t) {
    if (t.size() < 3 || (t[0] != '-' && t[0] != '*' && t[0] != '_')) return false;
    std::size_t marks = 0;
    for (char c : t) {
        if (c == t[0])
            ++marks;
        else if (c != ' ')
            return false;
    }
    return marks >= 3;
}

std::vector<std::string> cells_of(std::string_view t) {
    t = text::trim(t);
    if (!t.empty() && t.front() == '|') t.remove_prefix(1);
    if (!t.empty() && t.back() == '|') t.remove_suffix(1);
    std::vector<std::string> cells;
    for (std::size_t start = 0;;) {
        const std::size_t bar = t.find('|', start);
        // At the last cell bar is npos; the length is then far too large and substr cuts it at the
        // end of the text.
        cells.push_back(strip_inline(text::trim(t.substr(start, bar - start))));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return cells;
}

// Needs a leading bar and at least one dash, so "|---|:-:|" passes and an empty row "| |" does
// not.
bool is_separator(std::string_view t) {
    t = text::trim(t);
    if (t.empty() || t.front() != '|') return false;
    return t.find('-') != std::string_view::npos &&
           t.find_first_not_of("|-: \t") == std::string_view::npos;
}

// Inline marks and leading "#" runs removed.
std::string plain(std::string_view text) {
    text = text::trim(text);
    while (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    return strip_inline(text);
}

// The item text of a "-", "*" or "N." line, its task box removed; false for other lines.
bool item_of(std::string_view t, std::string& item) {
    std::size_t skip = 0;
    if (t.size() >= 2 && (t[0] == '-' || t[0] == '*') &&
        std::isspace(static_cast<unsigned char>(t[1]))) {
        skip = 2;
    } else {
        std::size_t digits = 0;
        while (digits < t.size() && std::isdigit(static_cast<unsigned char>(t[digits])))
            ++digits;
        // Something must follow the dot, and it must be white space, so "1.5 GB" is not taken for
        // an item.
        if (digits == 0 || digits + 1 >= t.size() || t[digits] != '.' ||
            !std::isspace(static_cast<unsigned char>(t[digits + 1])))
            return false;
        // Steps over the digits, the dot and one white-space character: "12. Check" skips 4 and
        // leaves "Check".
        skip = digits + 2;
    }
    std::string_view rest = text::trim(t.substr(skip));
    for (std::string_view box : {"[ ]", "[x]", "[X]"})
        if (rest.substr(0, box.size()) == box) rest = text::trim(rest.substr(box.size()));
    item = plain(rest);
    return true;
}

// Returns views, so the text must outlive them. Blank lines are kept, and a final line feed yields
// one more empty line.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t nl = text.find('\n', start);
        std::string_view l = text.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Holds the canvas, the fonts and the cursor for a single document.
class Layout {
public:
    Layout() : pdf_(kWidth, kHeight) {}

    MigrationPdf draw(const std::string& project_name, const std::string& date,
                      std::string_view report) {
        pdf_.add_page();
        pdf_.fill_rect(0, 0, kWidth, 80, kDark);
        pdf_.text(kLeft, 40, "Migration Analysis Report", bold_, 24, kWhite);
        pdf_.text(kLeft, 55, project_name, sans_, 14, kWhite);
        pdf_.text(kLeft, 68, date, sans_, 10, kWhite);
        // Starts below the dark band, which ends at 80. Later pages have no band and start at
        // kTop.
        y_ = 95;
        for (const auto& section : parse_analysis_sections(report)) {
            // Text before the first heading forms a section without a name, which is drawn with no
            // heading line.
            if (!section.heading.empty()) heading(section.heading);
            for (const auto& b : section.blocks)
                block(b);
            y_ += 4;
        }
        // Read after the content is drawn, when the total is final; the loop then goes back to
        // each page. The footer sits 10 above the page end, inside the 20 that ensure keeps clear.
        const int pages = pdf_.page_count();
        for (int p = 1; p <= pages; ++p) {
            pdf_.set_page(p);
            pdf_.text(kWidth / 2, kHeight - 10,
                      "AI Vantrel - Migration Analysis - Page " + std::to_string(p) + " of " +
                          std::to_string(pages),
                      sans_, 8, kFooter, Align::Center);
        }
        return {pdf_.finish("Migration Analysis Report"), pages};
    }

private:
    // Starts a new page unless a height of h still fits above the bottom margin at 259.4. With y_
    // at 254, a request for 6 reaches 260 and changes page. Call it before drawing, since what is
    // already drawn does not move.
    void ensure(double h) {
        if (y_ + h > kHeight - kBottom) {
            pdf_.add_page();
            y_ = kTop;
        }
    }

    void heading(const std::string& text) {
        const auto lines = pdf_.split_to_width(text, bold_, 14, kContentW);
        // Asks for the whole wrapped heading at once, so its lines and the underline stay on one
        // page. Two lines ask for 27 and use 22.
        ensure(static_cast<double>(lines.size()) * 7 + 13);
        for (const auto& l : lines) {
            pdf_.text(kLeft, y_, l, bold_, 14, kDark);
            y_ += 7;
        }
        // The loop leaves y_ one step of 7 past the last line, so this puts the underline 3 below
        // that line.
        pdf_.line(kLeft, y_ - 4, kLeft + kContentW, y_ - 4, kBlue, 0.5);
        y_ += 8;
    }

    void block(const AnalysisBlock& b) {
        switch (b.kind) {
        case AnalysisBlockKind::Body:
            for (const auto& l : pdf_.split_to_width(b.text, sans_, 10, kContentW)) {
                // Checked for each wrapped line, so a long paragraph can run on to the next page.
                ensure(6);
                pdf_.text(kLeft, y_, l, sans_, 10, kText);
                y_ += 5;
            }
            y_ += 2;
            break;
        case AnalysisBlockKind::Bullet: {
            bool first = true;
            // The width is reduced by 8 because the text starts 6 in from the left, which leaves 2
            // free on the right.
            for (const auto& l : pdf_.split_to_width(b.text, sans_, 10, kContentW - 8)) {
                ensure(6);
                // Drawn after ensure, so the dot is on the same page as the line it belongs to.
                // Wrapped lines after the first get no dot.
                if (first) pdf_.fill_circle(kLeft + 2, y_ - 1.2, 1, kBlue);
                first = false;
                pdf_.text(kLeft + 6, y_, l, sans_, 10, kText);
                y_ += 5;
            }
            y_ += 1;
            break;
        }
        case AnalysisBlockKind::Rule:
            ensure(9);
            pdf_.line(kLeft, y_ - 1, kLeft + kContentW, y_ - 1, kRuleGrey, 0.4);
            y_ += 8;
            break;
        case AnalysisBlockKind::Code:
            code(b.text);
            break;
        case AnalysisBlockKind::Table:
            table(b.headers, b.rows);
            break;
        }
    }

    // Boxes of whole lines: a block longer than the room left continues in a new box on
    // the next page.
    void code(const std::string& text) {
        std::vector<std::string> lines;
        for (const auto raw : lines_of(text)) {
            // A blank line keeps a row of its own, so the spacing of the code survives.
            if (raw.empty()) {
                lines.emplace_back();
                continue;
            }
            for (auto& l : pdf_.split_to_width(raw, mono_, 8, kContentW - 8))
                lines.push_back(std::move(l));
        }
        for (std::size_t at = 0; at < lines.size();) {
            // 10 is what a box with one line uses: 4 for the line and 6 around it.
            ensure(10);
            // The number of lines that fit, at least one so that the loop always moves on. At the
            // top of a page this is (259.4 - 25 - 4) / 4, or 57 lines, so 100 lines make a box of
            // 57 and one of 43.
            const auto room = static_cast<std::size_t>(
                std::max(1.0, std::floor((kHeight - kBottom - y_ - 4) / 4)));
            const std::size_t take = std::min(room, lines.size() - at);
            pdf_.rounded_rect(kLeft, y_ - 2, kContentW, static_cast<double>(take) * 4 + 4, 2,
                              &kShade, nullptr);
            for (std::size_t k = 0; k < take; ++k)
                pdf_.text(kLeft + 4, y_ + 2 + static_cast<double>(k) * 4, lines[at + k], mono_, 8,
                          kText);
            y_ += static_cast<double>(take) * 4 + 6;
            at += take;
        }
    }

    void table(const std::vector<std::string>& headers,
               const std::vector<std::vector<std::string>>& rows) {
        // At least one column, so the division below is never by zero.
        const std::size_t cols = std::max<std::size_t>(1, headers.size());
        // Columns share the width equally whatever they hold; four headers get 43.975 each.
        const double col_w = kContentW / static_cast<double>(cols);
        // A lambda because the header row is drawn again on each page the table reaches.
        auto header = [&] {
            pdf_.fill_rect(kLeft, y_, kContentW, 8, kDark);
            for (std::size_t i = 0; i < headers.size(); ++i) {
                const std::string label = text::ascii_upper(headers[i]);
                pdf_.text(kLeft + static_cast<double>(i) * col_w + 2, y_ + 5.4,
                          pdf_.fit(label, bold_, 8.5, col_w - 4), bold_, 8.5, kWhite);
            }
            y_ += 8;
        };
        // 8 for the header and 7 for a row, so a header is not left alone at the bottom of a page.
        ensure(15);
        header();
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // When a row of 7 does not fit, 15 does not either, so ensure always changes page here
            // and the header is repeated only at the top of a new page.
            if (y_ + 7 > kHeight - kBottom) {
                ensure(15);
                header();
            }
            // Shading follows the row's index in the table, so the alternation carries on across
            // pages.
            if (r % 2 == 1) pdf_.fill_rect(kLeft, y_, kContentW, 7, kShade);
            // Cells beyond the last header are dropped, and a short row leaves its remaining
            // columns blank.
            for (std::size_t i = 0; i < rows[r].size() && i < cols; ++i)
                pdf_.text(kLeft + static_cast<double>(i) * col_w + 2, y_ + 4.8,
                          pdf_.fit(rows[r][i], sans_, 8.5, col_w - 4), sans_, 8.5, kText);
            y_ += 7;
            pdf_.line(kLeft, y_, kLeft + kContentW, y_, kHairline, 0.2);
        }
        y_ += 5;
    }

    PdfCanvas pdf_;
    FontSpec sans_{"helvetica"};
    FontSpec bold_{"helvetica", true};
    FontSpec mono_{"courier"};
    // Vertical position of the next thing to draw, growing down the page.
    double y_ = 0;
};

} // namespace

std::vector<AnalysisSection> parse_analysis_sections(std::string_view report) {
    // Starts with one nameless section, so add has somewhere to put blocks that come before a
    // heading.
    std::vector<AnalysisSection> sections(1);
    const auto lines = lines_of(report);
    auto add = [&](AnalysisBlock b) { sections.back().blocks.push_back(std::move(b)); };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view t = text::trim(line);
        if (t.empty()) continue;
        std::string text;
        // Gets the untrimmed line, so an indented "## x" is not a heading and becomes body text.
        if (heading_of(line, text)) {
            sections.push_back({std::move(text), {}});
            continue;
        }
        if (t.substr(0, 3) == "```") {
            std::string code;
            bool first = true;
            // Ends with i on the closing fence, which the outer loop then steps over. Without a
            // closing fence the rest of the report becomes code.
            for (++i; i < lines.size() && text::trim(lines[i]).substr(0, 3) != "```"; ++i) {
                if (!first) code += '\n';
                code += lines[i];
                first = false;
            }
            add({AnalysisBlockKind::Code, std::move(code), {}, {}});
            continue;
        }
        // Must come before item_of, which would read "- - -" as a bullet.
        if (is_rule(t)) {
            add({AnalysisBlockKind::Rule, {}, {}, {}});
            continue;
        }
        if (t.front() == '|') {
            if (i + 1 < lines.size() && is_separator(lines[i + 1])) {
                AnalysisBlock table{AnalysisBlockKind::Table, {}, cells_of(t), {}};
                for (i += 2; i < lines.size() && !text::trim(lines[i]).empty() &&
                             text::trim(lines[i]).front() == '|';
                     ++i)
                    table.rows.push_back(cells_of(lines[i]));
                // The loop above stopped on the first line after the table; stepping back lets the
                // outer loop's increment land on it.
                --i;
                add(std::move(table));
                continue;
            }
            // A bar line without a separator under it becomes body text with its empty cells left
            // out: "| a | | b |" gives "a | b".
            std::string joined;
            for (const auto& cell : cells_of(t))
                if (!cell.empty()) joined += (joined.empty() ? "" : " | ") + cell;
            if (!joined.empty()) add({AnalysisBlockKind::Body, std::move(joined), {}, {}});
            continue;
        }
        if (item_of(t, text)) {
            add({AnalysisBlockKind::Bullet, std::move(text), {}, {}});
            continue;
        }
        // Each remaining line is a body block of its own, not joined to its neighbours. A line
        // with nothing left after stripping, such as a bare "##", is dropped.
        if (std::string body = plain(t); !body.empty())
            add({AnalysisBlockKind::Body, std::move(body), {}, {}});
    }
    // Removes the nameless first section when nothing preceded the first heading; an empty report
    // thus gives an empty list.
    if (sections.front().blocks.empty()) sections.erase(sections.begin());
    return sections;
}

MigrationPdf render_migration_pdf(const std::string& project_name, const std::string& date,
                                  std::string_view report) {
    // A new Layout for each call, so no page or cursor position carries over between reports.
    return Layout().draw(project_name, date, report);
}

} // namespace vantrel::report
