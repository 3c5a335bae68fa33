// Aligned text tables for the commands' plain output.
#include "cli/command.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

namespace vantrel::cli {

namespace {

// Columns line up by characters, not bytes: names and arrows ("→") take several UTF-8 bytes.
size_t text_width(const std::string& text) {
    size_t width = 0;
    for (unsigned char ch : text)
        width += (ch & 0xC0) != 0x80;
    return width;
}

// The widest cell of each column, the header's included; cells beyond the header are left out.
std::vector<size_t> column_widths(const std::vector<std::string>& header,
                                  const std::vector<std::vector<std::string>>& rows) {
    std::vector<size_t> widths(header.size());
    for (size_t c = 0; c < header.size(); ++c)
        widths[c] = text_width(header[c]);
    for (const auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            widths[c] = std::max(widths[c], text_width(row[c]));
    return widths;
}

} // namespace

void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows) {
    const std::vector<size_t> widths = column_widths(header, rows);
    auto line = [&](const std::vector<std::string>& cells) {
        for (size_t c = 0; c < cells.size(); ++c) {
            out << cells[c];
            if (c + 1 == cells.size()) break;
            const size_t width = c < widths.size() ? widths[c] : text_width(cells[c]);
            out << std::string(width + 2 - text_width(cells[c]), ' ');
        }
        out << '\n';
    };
    line(header);
    for (const auto& row : rows)
        line(row);
}

void print_table(std::ostream& out, const std::vector<std::string>& header,
                 const std::vector<std::vector<std::string>>& rows, const std::string& empty) {
    if (rows.empty())
        out << empty << '\n';
    else
        print_table(out, header, rows);
}

namespace {

// The byte offset of each character's start, and the text's size at the end.
std::vector<size_t> char_starts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) starts.push_back(i);
    starts.push_back(text.size());
    return starts;
}

// The cell in `width` characters: the middle gives way to "…", so that names which differ
// only at the end stay apart.
std::string shortened(const std::string& text, size_t width) {
    const auto starts = char_starts(text);
    const size_t length = starts.size() - 1;
    if (length <= width || width < 3) return text;
    const size_t head = (width - 1 + 1) / 2, tail = width - 1 - head;
    return text.substr(0, starts[head]) + "\u2026" + text.substr(starts[length - tail]);
}

} // namespace

size_t output_width() {
    winsize size{};
    if (::isatty(STDOUT_FILENO) && ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 &&
        size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const long n = std::strtol(columns, nullptr, 10);
        if (n > 0) return static_cast<size_t>(n);
    }
    return 100;
}

std::vector<std::string> print_table_within(std::ostream& out, std::vector<std::string> header,
                                            std::vector<std::vector<std::string>> rows,
                                            size_t width, const std::vector<size_t>& droppable) {
    const auto total = [](const std::vector<size_t>& widths) {
        size_t sum = widths.empty() ? 0 : 2 * (widths.size() - 1);
        for (size_t w : widths)
            sum += w;
        return sum;
    };
    std::vector<size_t> widths = column_widths(header, rows);
    // Whole columns go first, in the order given, so the ones kept stay readable.
    std::vector<size_t> gone;
    for (size_t column : droppable) {
        if (total(widths) <= width) break;
        gone.push_back(column);
        widths[column] = 0;
    }
    std::vector<std::string> dropped;
    std::sort(gone.rbegin(), gone.rend());
    for (size_t column : gone) {
        dropped.insert(dropped.begin(), header[column]);
        header.erase(header.begin() + static_cast<std::ptrdiff_t>(column));
        for (auto& row : rows)
            if (column < row.size()) row.erase(row.begin() + static_cast<std::ptrdiff_t>(column));
    }
    widths = column_widths(header, rows);
    // Then the widest column gives up a character at a time, never below its header.
    while (total(widths) > width) {
        size_t widest = 0;
        for (size_t c = 1; c < widths.size(); ++c)
            if (widths[c] >= widths[widest]) widest = c; // ties: the first column is kept
        if (widths[widest] <= std::max<size_t>(text_width(header[widest]), 8)) break;
        --widths[widest];
    }
    for (auto& row : rows)
        for (size_t c = 0; c < row.size() && c < widths.size(); ++c)
            row[c] = shortened(row[c], widths[c]);
    print_table(out, header, rows);
    return dropped;
}

std::string wrapped(const std::string& text, size_t width) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        const std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (!line.empty() && text_width(line) + 1 + text_width(word) > width) {
            out += line + '\n';
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}

} // namespace vantrel::cli
