#include "host/commands/export/xlsx_writer.h"

#include "core/error.h"
#include "core/ingest/text.h"
#include "host/commands/export/leftovers.h"

#include <xlsxwriter.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

namespace vantrel::host::exports {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(std::string_view why) {
    throw Error("Excel workbook could not be written: " + std::string(why));
}

void check(lxw_error err) {
    if (err != LXW_NO_ERROR) fail(lxw_strerror(err));
}

// A 0700 folder of our own: the library's scratch files and the workbook never sit where
// another user could swap them.
class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / kScratchTemplate).string();
        if (!::mkdtemp(pattern.data())) fail("no temporary folder");
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Closes the workbook when a sheet fails half-way, so the library frees what it holds.
struct WorkbookHandle {
    lxw_workbook* book = nullptr;
    ~WorkbookHandle() {
        if (book) workbook_close(book);
    }
    lxw_error close() {
        // Cleared before closing, so the destructor does not close the book again when the caller
        // throws on the returned error.
        lxw_workbook* b = book;
        book = nullptr;
        return workbook_close(b);
    }
};

std::string_view cell_text(std::string_view text) {
    if (text.size() <= kMaxXlsxCellBytes) return text;
    // Steps back while the first byte cut off is a UTF-8 continuation byte. If a two-byte
    // character sits at 32766 and 32767, end moves to 32766 and the whole character is dropped.
    std::size_t end = kMaxXlsxCellBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void write_sheet(lxw_workbook* book, lxw_format* bold, const XlsxSheet& sheet) {
    lxw_worksheet* ws = workbook_add_worksheet(book, sheet.name.c_str());
    if (!ws) fail("bad sheet name \"" + sheet.name + "\"");
    if (sheet.header.empty() || sheet.header.size() > LXW_COL_MAX) fail("bad column count");
    if (sheet.rows.size() >= LXW_ROW_MAX) fail("too many rows");
    const auto last_col = static_cast<lxw_col_t>(sheet.header.size() - 1);
    std::string cell;
    const auto put = [&](lxw_row_t row, lxw_col_t col, std::string_view text, lxw_format* f) {
        if (text.empty()) return;
        // The library writes text as given; a character XML cannot hold would leave the
        // whole part unreadable.
        cell.assign(cell_text(ingest::xml_text(text)));
        // write_string stores a text, never a formula, whatever the text starts with.
        check(worksheet_write_string(ws, row, col, cell.c_str(), f));
    };
    for (lxw_col_t c = 0; c <= last_col; ++c) {
        put(0, c, sheet.header[c], bold);
        if (c < sheet.widths.size())
            check(worksheet_set_column(ws, c, c, sheet.widths[c], nullptr));
    }
    lxw_row_t r = 1;
    for (std::size_t i = 0; i < sheet.rows.size(); ++i) {
        const auto row = sheet.rows[i];
        if (row.size() > sheet.header.size()) fail("a row is wider than its header");
        for (lxw_col_t c = 0; c < row.size(); ++c)
            put(r, c, row[c], nullptr);
        ++r;
    }
    worksheet_freeze_panes(ws, 1, 0);
    check(worksheet_autofilter(ws, 0, 0, static_cast<lxw_row_t>(sheet.rows.size()), last_col));
}

} // namespace

std::string write_xlsx(const XlsxWorkbook& book) {
    if (book.sheets.empty()) fail("no sheets");
    ScratchDir scratch;
    const fs::path file = scratch.path() / "book.xlsx";
    std::string tmpdir = scratch.path().string();
    lxw_workbook_options options{};
    options.tmpdir = tmpdir.data();
    // Rows go to the file as they are written, texts inline: the library's memory stays
    // flat however many rows a sheet has (every sheet is written top to bottom).
    options.constant_memory = LXW_TRUE;
    WorkbookHandle handle;
    handle.book = workbook_new_opt(file.c_str(), &options);
    if (!handle.book) fail("out of memory");
    lxw_format* bold = workbook_add_format(handle.book);
    format_set_bold(bold);
    for (const auto& sheet : book.sheets)
        write_sheet(handle.book, bold, sheet);
    check(handle.close());

    std::ifstream in(file, std::ios::binary);
    if (!in) fail("the workbook was not produced");
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) fail("the workbook could not be read back");
    return bytes;
}

} // namespace vantrel::host::exports
