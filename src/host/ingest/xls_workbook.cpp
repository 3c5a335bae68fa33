/*
 * Turns .xls bytes into a Workbook through FreeXL, and carries a Workbook between processes as
 * tagged text. Reading stages the bytes in a temporary file, measures the sheets through a
 * metadata-only open, then opens the file again and copies the non-blank cells. The writer and the
 * parser are two halves of one format, so tags, field order and separators must change in both.
 * Cell text is charged to a budget on both sides, each time derived from the size of the original
 * .xls.
 */
#include "host/ingest/xls_workbook.h"

#include "core/error.h"

#include "core/ingest/text.h"

#include <freexl.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <system_error>
#include <unordered_map>

namespace vantrel::host::ingest {

namespace vi = vantrel::ingest;

namespace {

// Gives the bytes a path for FreeXL to open; the object must outlive every Handle opened on that
// path.
class TempCopy {
public:
    explicit TempCopy(std::string_view bytes) {
        std::random_device random;
        const auto dir = std::filesystem::temp_directory_path();
        for (int attempt = 0; attempt < 8 && path_.empty(); ++attempt) {
            char name[48];
            std::snprintf(name, sizeof name, "vantrel-import-%08x%08x.xls", random(), random());
            const auto candidate = dir / name;
            // "x": fail instead of following or reusing anything already there.
            std::FILE* f = std::fopen(candidate.string().c_str(), "wbx");
            // A name already taken, or any other failure to open, leads to another random name;
            // after eight failures path_ is still empty and the error below is thrown.
            if (!f) continue;
            const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            // Buffered data may reach the disk only in fclose, so a full disk can show up here
            // although fwrite reported success.
            const bool closed = std::fclose(f) == 0;
            path_ = candidate;
            if (!ok || !closed) vi::throw_workbook_error("the workbook could not be staged");
        }
        if (path_.empty()) vi::throw_workbook_error("the workbook could not be staged");
    }
    ~TempCopy() {
        // The error_code form keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    // A copy would delete the file while the other object still hands out its path.
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

// Owns one FreeXL handle, opened either for metadata alone or together with the cell values.
class Handle {
public:
    Handle(const std::string& path, bool info_only) {
        const int rc = info_only ? freexl_open_info(path.c_str(), &handle_)
                                 : freexl_open(path.c_str(), &handle_);
        if (rc != FREEXL_OK) {
            // The destructor does not run for an object whose constructor throws, so a handle that
            // FreeXL has already set is released here.
            close();
            vi::throw_workbook_error("the file is not a valid .xls workbook");
        }
    }
    ~Handle() { close(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    const void* get() const { return handle_; }

private:
    void close() {
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
    }
    const void* handle_ = nullptr;
};

// A failed query reads as 0. An unreadable sheet count therefore makes the sheet loops run zero
// times and yields a workbook without sheets.
unsigned info(const Handle& h, unsigned short what) {
    unsigned value = 0;
    if (freexl_get_info(h.get(), what, &value) != FREEXL_OK) return 0;
    return value;
}

// FreeXL holds every sheet's full cell grid in memory, so the grids are sized from the
// metadata before the workbook is opened for its values.
void check_size(const std::string& path) {
    Handle h(path, true);
    if (info(h, FREEXL_BIFF_PASSWORD) == FREEXL_BIFF_OBFUSCATED)
        vi::throw_workbook_error("the workbook is password protected");
    const unsigned sheets = info(h, FREEXL_BIFF_SHEET_COUNT);
    std::size_t cells = 0;
    for (unsigned s = 0; s < sheets; ++s) {
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(s)) != FREEXL_OK ||
            freexl_worksheet_dimensions(h.get(), &rows, &columns) != FREEXL_OK)
            continue;
        // Widened before multiplying, because 32-bit arithmetic would wrap: 70,000 rows by 65,535
        // columns is 4,587,450,000 cells, which would come out as 292,482,704. The sum runs over
        // all sheets, so many medium-sized ones can reach the limit together.
        cells += static_cast<std::size_t>(rows) * columns;
        if (cells > vi::kMaxSheetCells)
            vi::throw_workbook_error("the workbook has more than " +
                                     std::to_string(vi::kMaxSheetCells) + " cells");
    }
}

// Stores the cell's text once per distinct FreeXL string (shared strings come back as the
// same pointer) and returns the cell, or nullopt for a blank or unusable one.
class CellMaker {
public:
    CellMaker(vi::Workbook& book, vi::CellBudget& budget) : book_(book), budget_(budget) {}

    std::optional<vi::SheetCell> make(std::uint32_t column, const FreeXL_CellValue& v) {
        switch (v.type) {
        case FREEXL_CELL_INT:
            return own(column, vi::CellKind::Number, std::to_string(v.value.int_value));
        case FREEXL_CELL_DOUBLE: {
            const std::string text = vi::number_text(v.value.double_value);
            // A double that number_text renders as "null" becomes a blank cell instead of a cell
            // showing that word.
            if (text == "null") return std::nullopt;
            return own(column, vi::CellKind::Number, text);
        }
        case FREEXL_CELL_SST_TEXT: {
            if (!v.value.text_value || !*v.value.text_value) return std::nullopt;
            // The key is the pointer, not the characters, so equal strings at different addresses
            // are stored separately. One maker must serve only one open handle, since a later
            // handle could reuse an address for other text.
            auto [it, fresh] = shared_.try_emplace(v.value.text_value);
            if (fresh) it->second = book_.texts.store(vi::valid_utf8(v.value.text_value));
            // Charged for each cell although the text is stored once: a string of 1,000 bytes
            // shown by 500 cells costs 500,000 bytes of budget, which is also what write_workbook
            // will emit for it.
            budget_.take(it->second.size());
            return vi::SheetCell{column, vi::CellKind::Text, it->second};
        }
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
            if (!v.value.text_value || !*v.value.text_value) return std::nullopt;
            return own(column, vi::CellKind::Text, vi::valid_utf8(v.value.text_value));
        default:
            return std::nullopt;
        }
    }

private:
    vi::SheetCell own(std::uint32_t column, vi::CellKind kind, const std::string& text) {
        budget_.take(text.size());
        return vi::SheetCell{column, kind, book_.texts.store(text)};
    }

    vi::Workbook& book_;
    vi::CellBudget& budget_;
    std::unordered_map<const char*, std::string_view> shared_;
};

} // namespace

vi::Workbook read_xls_in_process(std::string_view bytes) {
    // Locals are destroyed in reverse order, so the handle declared below is closed before this
    // staged file is removed.
    TempCopy copy(bytes);
    check_size(copy.path());
    Handle h(copy.path(), false);
    vi::Workbook book;
    vi::CellBudget budget(bytes.size());
    CellMaker maker(book, budget);
    const unsigned sheets = info(h, FREEXL_BIFF_SHEET_COUNT);
    for (unsigned s = 0; s < sheets; ++s) {
        // Added before the sheet is selected, so one that cannot be read stays as an empty sheet
        // and those after it keep their positions.
        vi::Sheet& sheet = book.sheets.emplace_back();
        unsigned rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(h.get(), static_cast<unsigned short>(s)) != FREEXL_OK ||
            freexl_worksheet_dimensions(h.get(), &rows, &columns) != FREEXL_OK)
            continue;
        for (unsigned r = 0; r < rows; ++r) {
            vi::SheetRow row;
            row.index = r;
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(h.get(), r, c, &value) != FREEXL_OK) continue;
                if (auto cell = maker.make(c, value)) row.cells.push_back(*cell);
            }
            // Blank rows are dropped, which is why each row carries its index: with only rows 0
            // and 5 filled, the sheet holds two rows, indexed 0 and 5.
            if (!row.cells.empty()) sheet.push_back(std::move(row));
        }
    }
    return book;
}

void write_workbook(std::ostream& out, const vi::Workbook& book) {
    for (const vi::Sheet& sheet : book.sheets) {
        out << "S\n";
        for (const vi::SheetRow& row : sheet) {
            out << "R " << row.index << '\n';
            for (const vi::SheetCell& c : row.cells) {
                // The byte count lets the text contain line breaks. For "a", a line break and "b"
                // it is 3, and the parser takes exactly three bytes before expecting the closing
                // break.
                out << "C " << c.column << ' ' << static_cast<int>(c.kind) << ' ' << c.text.size()
                    << '\n';
                out.write(c.text.data(), static_cast<std::streamsize>(c.text.size()));
                out << '\n';
            }
        }
    }
}

void write_workbook_error(std::ostream& out, std::string_view reason) {
    std::string line(reason);
    // The error form is a single line, so line breaks inside the reason become spaces.
    std::replace(line.begin(), line.end(), '\n', ' ');
    out << "E " << line << '\n';
}

namespace {

// Reads "<number> " or "<number>\n" at `at`, advancing past the separator.
bool number_at(std::string_view wire, std::size_t& at, std::uint64_t& value, char separator) {
    const char* begin = wire.data() + at;
    const char* end = wire.data() + wire.size();
    const auto r = std::from_chars(begin, end, value);
    // Overflow, a missing number and a number that runs to the end of the input all fail and leave
    // `at` unchanged, so output cut off inside a number is noticed. For "R 12" plus a line break,
    // starting at 2, the value is 12 and `at` becomes 5.
    if (r.ec != std::errc() || r.ptr == begin || r.ptr == end || *r.ptr != separator) return false;
    at = static_cast<std::size_t>(r.ptr - wire.data()) + 1;
    return true;
}

[[noreturn]] void damaged() {
    vi::throw_workbook_error("the workbook is damaged");
}

} // namespace

vi::Workbook read_workbook(std::string_view wire, std::size_t file_bytes) {
    // An error answer counts only at the very start; an "E" tag further on is treated as damage.
    // Empty input is no error and gives a workbook without sheets.
    if (wire.rfind("E ", 0) == 0) {
        std::string_view reason = wire.substr(2);
        if (!reason.empty() && reason.back() == '\n') reason.remove_suffix(1);
        vi::throw_workbook_error(reason);
    }
    vi::Workbook book;
    vi::CellBudget budget(file_bytes);
    std::size_t at = 0;
    while (at < wire.size()) {
        const char tag = wire[at];
        if (at + 1 >= wire.size()) damaged();
        if (tag == 'S' && wire[at + 1] == '\n') {
            book.sheets.emplace_back();
            at += 2;
            continue;
        }
        // Rows and cells attach to the last sheet, so one that comes before the first "S" is
        // damage.
        if (wire[at + 1] != ' ' || book.sheets.empty()) damaged();
        at += 2;
        vi::Sheet& sheet = book.sheets.back();
        std::uint64_t index = 0, column = 0, kind = 0, length = 0;
        if (tag == 'R') {
            if (!number_at(wire, at, index, '\n') || index >= vi::kMaxRows) damaged();
            sheet.push_back(vi::SheetRow{static_cast<std::uint32_t>(index), {}});
        } else if (tag == 'C') {
            // The length is compared with the bytes left rather than added to `at`, so a huge
            // value cannot wrap around. Equality fails too, because the closing line break needs a
            // byte: with 3 bytes left, the text can have at most 2.
            if (sheet.empty() || !number_at(wire, at, column, ' ') ||
                !number_at(wire, at, kind, ' ') || !number_at(wire, at, length, '\n') ||
                length >= wire.size() - at || wire[at + length] != '\n')
                damaged();
            const std::string_view text = wire.substr(at, length);
            // Moved past the text before the filter below, so a cell that is left out does not
            // have its text parsed as tags.
            at += length + 1;
            // Only what the reader program can produce; anything else is left out.
            if (column >= vi::kMaxColumns || text.empty() ||
                (kind != static_cast<std::uint64_t>(vi::CellKind::Text) &&
                 kind != static_cast<std::uint64_t>(vi::CellKind::Number)))
                continue;
            budget.take(text.size());
            sheet.back().cells.push_back(vi::SheetCell{static_cast<std::uint32_t>(column),
                                                       static_cast<vi::CellKind>(kind),
                                                       book.texts.store(text)});
        } else {
            damaged();
        }
    }
    return book;
}

} // namespace vantrel::host::ingest
