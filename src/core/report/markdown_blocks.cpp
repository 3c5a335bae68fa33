/*
 * Splits Markdown into lines and groups them into blocks for drawing. parse_blocks tries a chain
 * of line tests on the current line, and the branch that matches takes the lines belonging to its
 * block and moves the index past them. The order of the tests settles lines that could be read in
 * two ways, and the helper that ends a paragraph has to know the same line kinds. Text passes
 * through the inline stripping functions on its way into a block, except for code, which is kept
 * as written.
 */
#include "core/report/markdown_blocks.h"
#include "core/text/strings.h"

#include <cctype>

namespace vantrel::report {

namespace {

// Leaves out the line feed, since it is used on text already cut into lines.
bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// Replaces every "open inner close" by "inner" (the inner text not empty).
std::string unwrap(std::string_view s, std::string_view mark) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t open = s.find(mark, i);
        if (open == std::string_view::npos) break;
        // The extra 1 demands at least one character between the marks, so "****" is left as it
        // is.
        const std::size_t close = s.find(mark, open + mark.size() + 1);
        // A mark without a partner ends the search and the rest is copied unchanged: "**a** b**"
        // becomes "a b**".
        if (close == std::string_view::npos) break;
        out.append(s.substr(i, open - i));
        out.append(s.substr(open + mark.size(), close - open - mark.size()));
        i = close + mark.size();
    }
    out.append(s.substr(std::min(i, s.size())));
    return out;
}

// Replaces "[label](target)" by its label and leaves other brackets alone.
std::string unlink(std::string_view s) {
    std::string out;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t open = s.find('[', i);
        if (open == std::string_view::npos) break;
        const std::size_t close = s.find("](", open + 1);
        const std::size_t end = close == std::string_view::npos ? close : s.find(')', close + 2);
        // When this bracket opens no link, or another one opens inside the label, only the bracket
        // is copied and the search goes on right after it. So "[a [b](u)" becomes "[a b".
        if (close == std::string_view::npos || end == std::string_view::npos ||
            s.substr(open + 1, close - open - 1).find('[') != std::string_view::npos) {
            out.append(s.substr(i, open + 1 - i));
            i = open + 1;
            continue;
        }
        out.append(s.substr(i, open - i));
        out.append(s.substr(open + 1, close - open - 1));
        i = end + 1;
    }
    out.append(s.substr(std::min(i, s.size())));
    return out;
}

// Serves for both the opening and the closing line of a code block, whatever the indent; text
// after the backticks is ignored.
bool is_fence(std::string_view line) {
    return text::trim_start(line).substr(0, 3) == "```";
}

// Three or more of one mark with nothing between them, so "---" is a rule but "- - -" is not and
// reads as a bullet.
bool is_rule(std::string_view line) {
    const std::string_view t = text::trim(line);
    if (t.size() < 3 || (t[0] != '-' && t[0] != '*' && t[0] != '_')) return false;
    for (char c : t)
        if (c != t[0]) return false;
    return true;
}

// Requires a bar at both ends, as in "|---|:--|".
bool is_table_separator(std::string_view line) {
    const std::string_view t = text::trim(line);
    if (t.size() < 2 || t.front() != '|' || t.back() != '|') return false;
    for (char c : t)
        if (c != '-' && c != ':' && c != '|' && c != ' ') return false;
    return true;
}

// Returns 0 for a line that is no heading. "## a" gives 2, while "##a", a bare "##", seven hashes
// or an indented heading give 0.
int heading_level(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == '#')
        ++n;
    if (n < 1 || n > 6 || n >= line.size() || !is_space(line[n])) return 0;
    return static_cast<int>(n);
}

bool is_quote(std::string_view line) {
    return text::trim_start(line).substr(0, 2) == "> ";
}

// The marker's position and the text after it, for "- x" and "* x".
bool bullet(std::string_view line, std::size_t& indent, std::string_view& rest) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i]))
        ++i;
    // White space must follow the marker, which keeps "**bold**" and "-5" from being read as list
    // items.
    if (i + 1 >= line.size() || (line[i] != '-' && line[i] != '*') || !is_space(line[i + 1]))
        return false;
    indent = i;
    rest = line.substr(i + 1);
    return true;
}

// Recognises "N. text", giving the number and the text after the dot. The outputs are set only
// when it returns true.
bool ordered(std::string_view line, int& number, std::string_view& rest) {
    std::size_t i = 0;
    while (i < line.size() && is_space(line[i]))
        ++i;
    const std::size_t digits = i;
    while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
        ++i;
    if (i == digits || i + 1 >= line.size() || line[i] != '.' || !is_space(line[i + 1]))
        return false;
    number = 0;
    // Stops adding digits once the number reaches 100000000, so it stays below 1000000000 and
    // cannot overflow an int.
    for (std::size_t k = digits; k < i && number < 100000000; ++k)
        number = number * 10 + (line[k] - '0');
    rest = line.substr(i + 1);
    return true;
}

// Drops the outer bars before splitting, so "| a | b |" gives two cells rather than four. Empty
// cells are kept to hold their column, and the result has at least one cell.
std::vector<std::string> cells(std::string_view line) {
    std::string_view t = text::trim(line);
    if (!t.empty() && t.front() == '|') t.remove_prefix(1);
    if (!t.empty() && t.back() == '|') t.remove_suffix(1);
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = t.find('|', start);
        out.push_back(
            strip_inline(t.substr(start, bar == std::string_view::npos ? bar : bar - start)));
        if (bar == std::string_view::npos) break;
        start = bar + 1;
    }
    return out;
}

std::string list_text(std::string_view rest) {
    std::string_view t = text::trim(rest);
    for (std::string_view box : {"[ ]", "[x]", "[X]"})
        if (t.substr(0, 3) == box) {
            t = text::trim(t.substr(3));
            break;
        }
    // Inline marks go first, so that a tag written as "**[HIGH]** Fix" stands bare at the start
    // and is recognised; the item becomes "Fix".
    return strip_severity_tag(strip_inline(t));
}

} // namespace

std::string strip_emphasis(std::string_view text) {
    // The double mark must go before the single one. The other way round, "**a**" would pair its
    // first and fourth asterisk and end as "*a*".
    return unwrap(unwrap(unwrap(text, "**"), "*"), "`");
}

std::string strip_inline(std::string_view text) {
    return std::string(text::trim(unlink(strip_emphasis(text))));
}

std::string strip_severity_tag(std::string_view text) {
    for (std::string_view tag : {"[CRITICAL]", "[HIGH]", "[MEDIUM]", "[LOW]"}) {
        // The tag must be the very first text and in capitals. One tag and at most one separator
        // are removed, so "[HIGH] - Fix" becomes "Fix".
        if (text.substr(0, tag.size()) != tag) continue;
        std::string_view rest = text::trim_start(text.substr(tag.size()));
        for (std::string_view sep : {":", "-", "\u2013", "\u2014"})
            if (rest.substr(0, sep.size()) == sep) {
                rest = text::trim_start(rest.substr(sep.size()));
                break;
            }
        return std::string(rest);
    }
    return std::string(text);
}

std::vector<Block> parse_blocks(std::string_view markdown) {
    // Views into the caller's text; the blocks copy what they keep, so they do not depend on it
    // afterwards.
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t nl = markdown.find('\n', start);
        std::string_view l = markdown.substr(start, nl == std::string_view::npos ? nl : nl - start);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        lines.push_back(l);
        // A final line feed adds no empty line: "a\n" is one line.
        if (nl == std::string_view::npos || nl + 1 == markdown.size()) break;
        start = nl + 1;
    }
    std::vector<Block> blocks;
    std::size_t i = 0;
    const std::size_t n = lines.size();
    // Tells whether line k ends a running paragraph. A new block kind in the loop below needs its
    // test here as well, or paragraphs would swallow its first line.
    auto starts_block = [&](std::size_t k) {
        const std::string_view l = lines[k];
        std::size_t indent;
        std::string_view rest;
        int number;
        return is_fence(l) || is_rule(l) ||
               (text::trim(l).substr(0, 1) == "|" && k + 1 < n &&
                is_table_separator(lines[k + 1])) ||
               heading_level(l) > 0 || is_quote(l) || bullet(l, indent, rest) ||
               ordered(l, number, rest) || text::trim(l).substr(0, 1) == "|";
    };
    // Each branch must move i on by at least one line, or this loop would not end.
    while (i < n) {
        const std::string_view line = lines[i];
        if (text::trim(line).empty()) {
            ++i;
            continue;
        }
        Block b;
        std::size_t indent = 0;
        std::string_view rest;
        int number = 0;
        if (is_fence(line)) {
            b.kind = BlockKind::Code;
            std::size_t k = i + 1;
            for (; k < n && !is_fence(lines[k]); ++k) {
                // Tests the position rather than whether the text is empty, so blank lines at the
                // start of the code are kept.
                if (k > i + 1) b.text += '\n';
                b.text += lines[k];
            }
            // A fence that is never closed takes the rest of the document as code.
            i = k < n ? k + 1 : n;
        } else if (is_rule(line)) {
            b.kind = BlockKind::Rule;
            ++i;
        } else if (text::trim(line).substr(0, 1) == "|" && i + 1 < n &&
                   is_table_separator(lines[i + 1])) {
            b.kind = BlockKind::Table;
            b.headers = cells(line);
            // Skips the header and the separator line. The rows that follow keep their own cell
            // counts, which may differ from the header's.
            i += 2;
            while (i < n && text::trim(lines[i]).substr(0, 1) == "|")
                b.rows.push_back(cells(lines[i++]));
        } else if (const int level = heading_level(line)) {
            b.kind = BlockKind::Heading;
            b.level = level;
            b.text = strip_inline(line.substr(static_cast<std::size_t>(level)));
            ++i;
        } else if (is_quote(line)) {
            b.kind = BlockKind::Quote;
            for (; i < n && is_quote(lines[i]); ++i) {
                std::string_view q = text::trim_start(lines[i]).substr(1);
                if (!q.empty() && q.front() == ' ') q.remove_prefix(1);
                std::size_t bi;
                std::string_view br;
                int on;
                const bool new_line = !q.empty() && (q.front() == '-' || q.front() == '*' ||
                                                     ordered(q, on, br) || bullet(q, bi, br));
                // Quoted lines are joined with a space unless the next one looks like a list item:
                // "> a", "> b", "> - c" become "a b", a line feed and "- c".
                if (!b.text.empty()) b.text += new_line ? '\n' : ' ';
                b.text += q;
            }
            // Stripped after joining, so a mark opened on one quoted line and closed on the next
            // is still paired.
            b.text = strip_inline(b.text);
        } else if (bullet(line, indent, rest)) {
            b.kind = BlockKind::Bullets;
            while (i < n && !is_rule(lines[i]) && bullet(lines[i], indent, rest)) {
                // There are two levels only; deeper indents also become level 1.
                b.items.push_back({list_text(rest), indent >= 2 ? 1 : 0});
                ++i;
            }
        } else if (ordered(line, number, rest)) {
            b.kind = BlockKind::Ordered;
            // The first number is kept; those of later items are read and dropped.
            b.start = number;
            while (i < n && ordered(lines[i], number, rest)) {
                b.items.push_back({list_text(rest), 0});
                ++i;
            }
        } else {
            b.kind = BlockKind::Paragraph;
            std::string text(text::trim(line));
            ++i;
            // A line starting with a bar that reaches this branch has no separator under it. It
            // stays a paragraph of its own, so stray table rows are not run together.
            if (text::trim(line).substr(0, 1) != "|")
                while (i < n && !text::trim(lines[i]).empty() && !starts_block(i)) {
                    text += ' ';
                    text += text::trim(lines[i++]);
                }
            b.text = strip_severity_tag(strip_inline(text));
        }
        blocks.push_back(std::move(b));
    }
    return blocks;
}

} // namespace vantrel::report
