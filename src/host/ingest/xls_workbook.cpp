#include "host/ingest/xls_workbook.h"

#include "core/error.h"

#include "core/ingest/text.h"

#include <freexl.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <system_error>

namespace vantrel::host::ingest {

namespace vi = vantrel::ingest;

namespace {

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
            if (!f) continue;
            const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
            const bool closed = std::fclose(f) == 0;
            path_ = candidate;
            if (!ok || !closed) vi::throw_workbook_error("the workbook could not be staged");
        }
        if (path_.empty()) vi::throw_workbook_error("the workbook could not be staged");
    }
    ~TempCopy() {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    TempCopy(const TempCopy&) = delete;
    TempCopy& operator=(const TempCopy&) = delete;
    std::string path() const { return path_.string(); }

private:
    std::filesystem::path path_;
};

class Handle {
public:
    Handle(const std::string& path, bool info_only) {
        const int rc = info_only ? freexl_open_info(path.c_str(), &handle_)
                                 : freexl_open(path.c_str(), &handle_);
        if (rc != FREEXL_OK) {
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
        cells += static_cast<std::size_t>(rows) * columns;
        if (cells > vi::kMaxSheetCells)
            vi::throw_workbook_error("the workbook has more than " +
                                     std::to_string(vi::kMaxSheetCells) + " cells");
    }
}

std::optional<vi::OwnedCell> to_cell(const FreeXL_CellValue& v) {
    vi::OwnedCell cell;
    switch (v.type) {
    case FREEXL_CELL_INT:
        cell.kind = vi::CellKind::Number;
        cell.text = std::to_string(v.value.int_value);
        return cell;
    case FREEXL_CELL_DOUBLE:
        cell.kind = vi::CellKind::Number;
        cell.text = vi::number_text(v.value.double_value);
        if (cell.text == "null") return std::nullopt;
        return cell;
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        if (!v.value.text_value || !*v.value.text_value) return std::nullopt;
        cell.kind = vi::CellKind::Text;
        cell.text = vi::valid_utf8(v.value.text_value);
        return cell;
    default:
        return std::nullopt;
    }
}

} // namespace

std::vector<vi::Sheet> read_xls_in_process(std::string_view bytes) {
    TempCopy copy(bytes);
    check_size(copy.path());
    Handle h(copy.path(), false);
    std::vector<vi::Sheet> out;
    const unsigned sheets = info(h, FREEXL_BIFF_SHEET_COUNT);
    for (unsigned s = 0; s < sheets; ++s) {
        vi::Sheet& sheet = out.emplace_back();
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
                if (auto cell = to_cell(value)) row.cells.push_back({c, std::move(*cell)});
            }
            if (!row.cells.empty()) sheet.push_back(std::move(row));
        }
    }
    return out;
}

std::string sheets_to_json(const std::vector<vi::Sheet>& sheets) {
    nlohmann::json out = nlohmann::json::array();
    for (const vi::Sheet& sheet : sheets) {
        nlohmann::json rows = nlohmann::json::array();
        for (const vi::SheetRow& row : sheet) {
            nlohmann::json cells = nlohmann::json::array();
            for (const vi::SheetCell& c : row.cells)
                cells.push_back({c.column, static_cast<int>(c.value.kind), c.value.text});
            rows.push_back({row.index, std::move(cells)});
        }
        out.push_back(std::move(rows));
    }
    return nlohmann::json{{"sheets", std::move(out)}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<vi::Sheet> sheets_from_json(std::string_view json) {
    std::vector<vi::Sheet> out;
    try {
        const auto doc = nlohmann::json::parse(json);
        if (doc.contains("error")) vi::throw_workbook_error(doc["error"].get<std::string>());
        vi::CellBudget budget;
        for (const auto& sheet_json : doc.at("sheets")) {
            vi::Sheet& sheet = out.emplace_back();
            for (const auto& row_json : sheet_json) {
                vi::SheetRow row;
                row.index = row_json.at(0).get<std::uint32_t>();
                for (const auto& c : row_json.at(1)) {
                    budget.take();
                    const int kind = c.at(1).get<int>();
                    if (kind != static_cast<int>(vi::CellKind::Text) &&
                        kind != static_cast<int>(vi::CellKind::Number))
                        continue;
                    const auto column = c.at(0).get<std::uint32_t>();
                    if (column >= vi::kMaxColumns || row.index >= vi::kMaxRows) continue;
                    row.cells.push_back(
                        vi::SheetCell{column, vi::OwnedCell{static_cast<vi::CellKind>(kind),
                                                            c.at(2).get<std::string>()}});
                }
                sheet.push_back(std::move(row));
            }
        }
    } catch (const nlohmann::json::exception&) {
        vi::throw_workbook_error("the workbook is damaged");
    }
    return out;
}

} // namespace vantrel::host::ingest
