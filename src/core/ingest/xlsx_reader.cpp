#include "core/ingest/xlsx_reader.h"

#include "core/ingest/sheet.h"
#include "core/ingest/text.h"

#include <pugixml.hpp>
#include <zip.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vantrel::ingest {

namespace {

class Package {
public:
    explicit Package(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!archive_) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!archive_) throw_workbook_error("the file is not a valid .xlsx workbook");
    }
    ~Package() {
        if (archive_) zip_discard(archive_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // The part's bytes, or nullopt when the package has no such part.
    std::optional<std::string> read(const std::string& name) {
        zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
        if (!file) return std::nullopt;
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
        std::string out;
        char buffer[64 * 1024];
        while (true) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) throw_workbook_error("a part of the workbook is damaged");
            if (n == 0) break;
            out.append(buffer, static_cast<std::size_t>(n));
            total_ += static_cast<std::size_t>(n);
            if (out.size() > kMaxXlsxPartBytes || total_ > kMaxXlsxTotalBytes)
                throw_workbook_error("the workbook is too large when uncompressed");
        }
        return out;
    }

private:
    zip_t* archive_ = nullptr;
    std::size_t total_ = 0;
};

std::string_view local_name(const char* name) {
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
    return {};
}

template <typename F> void each_child(pugi::xml_node parent, std::string_view name, F&& f) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && local_name(c.name()) == name) f(c);
}

pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes())
        if (local_name(a.name()) == name) return a;
    return {};
}

struct Document {
    std::string text;
    pugi::xml_document doc;
};

std::unique_ptr<Document> parse_xml(std::string text) {
    auto d = std::make_unique<Document>();
    d->text = std::move(text);
    const auto result = d->doc.load_buffer_inplace(
        d->text.data(), d->text.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
    if (!result) throw_workbook_error("a part of the workbook is not valid XML");
    return d;
}

std::unique_ptr<Document> parse_part(Package& package, const std::string& name) {
    auto part = package.read(name);
    if (!part) return nullptr;
    return parse_xml(std::move(*part));
}

// "xl/worksheets/../x.xml" -> "xl/x.xml"; an absolute target starts at the package root.
std::string resolve(const std::string& base_dir, const std::string& target) {
    std::string path = !target.empty() && target[0] == '/' ? target.substr(1) : base_dir + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        const std::string piece = path.substr(start, end - start);
        start = end + 1;
        if (piece.empty() || piece == ".") continue;
        if (piece == "..") {
            if (!parts.empty()) parts.pop_back();
            continue;
        }
        parts.push_back(piece);
    }
    std::string out;
    for (const auto& p : parts)
        out += (out.empty() ? "" : "/") + p;
    return out;
}

std::string directory_of(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

struct Relationship {
    std::string type, target;
};

std::map<std::string, Relationship> read_relationships(Package& package, const std::string& part) {
    std::map<std::string, Relationship> out;
    const std::string dir = directory_of(part);
    const std::string name = part.substr(dir.size());
    auto doc = parse_part(package, dir + "_rels/" + name + ".rels");
    if (!doc) return out;
    each_child(child(doc->doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        out[r.attribute("Id").value()] =
            Relationship{r.attribute("Type").value(), resolve(dir, r.attribute("Target").value())};
    });
    return out;
}

bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The text of a string item: its <t>, or its rich-text runs' <t> joined (phonetic runs
// are not part of the value).
std::string item_text(pugi::xml_node item) {
    std::string out;
    if (pugi::xml_node t = child(item, "t")) return t.text().get();
    each_child(item, "r", [&](pugi::xml_node run) { out += child(run, "t").text().get(); });
    return out;
}

std::vector<std::string> shared_strings_of(const Document* doc, CellBudget& budget) {
    std::vector<std::string> out;
    if (!doc) return out;
    each_child(child(doc->doc, "sst"), "si", [&](pugi::xml_node si) {
        budget.take();
        out.push_back(valid_utf8(item_text(si)));
    });
    return out;
}

// "AB12" -> column 27 (0-based), row 11; false for anything malformed or out of range.
bool parse_reference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t i = 0;
    std::uint64_t col = 0;
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) {
        col = col * 26 + static_cast<std::uint64_t>(ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kMaxColumns) return false;
    std::uint64_t r = 0;
    const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r == 0 || r > kMaxRows)
        return false;
    column = static_cast<std::uint32_t>(col - 1);
    row = static_cast<std::uint32_t>(r - 1);
    return true;
}

std::optional<OwnedCell> read_cell(pugi::xml_node c, const std::vector<std::string>& shared) {
    const std::string_view type = attribute(c, "t").value();
    OwnedCell cell;
    if (type == "inlineStr") {
        cell.kind = CellKind::Text;
        cell.text = valid_utf8(item_text(child(c, "is")));
    } else {
        pugi::xml_node v = child(c, "v");
        if (!v) return std::nullopt;
        const std::string_view value = v.text().get();
        if (type == "s") {
            std::size_t index = 0;
            const auto r = std::from_chars(value.data(), value.data() + value.size(), index);
            if (r.ec != std::errc() || index >= shared.size()) return std::nullopt;
            cell.kind = CellKind::Text;
            cell.text = shared[index];
        } else if (type == "b") {
            cell.kind = CellKind::Bool;
            cell.text = value == "1" || value == "true" ? "true" : "false";
        } else if (type == "str" || type == "e" || type == "d") {
            cell.kind = CellKind::Text;
            cell.text = valid_utf8(value);
        } else {
            const std::string number(trim(value));
            char* end = nullptr;
            const double d = std::strtod(number.c_str(), &end);
            if (!number.empty() && end == number.c_str() + number.size() && std::isfinite(d)) {
                cell.kind = CellKind::Number;
                cell.text = number_text(d);
            } else {
                cell.kind = CellKind::Text;
                cell.text = valid_utf8(value);
            }
        }
    }
    if (cell.kind == CellKind::Text && cell.text.empty()) return std::nullopt;
    return cell;
}

Sheet sheet_of(const Document* doc, const std::vector<std::string>& shared, CellBudget& budget) {
    Sheet sheet;
    if (!doc) return sheet;
    pugi::xml_node data = child(child(doc->doc, "worksheet"), "sheetData");
    std::uint32_t next_row = 0;
    each_child(data, "row", [&](pugi::xml_node r) {
        SheetRow row;
        row.index = next_row;
        if (pugi::xml_attribute a = r.attribute("r")) {
            const unsigned long long n = a.as_ullong();
            if (n == 0 || n > kMaxRows) return;
            row.index = static_cast<std::uint32_t>(n - 1);
        }
        next_row = row.index + 1;
        std::uint32_t next_col = 0;
        each_child(r, "c", [&](pugi::xml_node c) {
            budget.take();
            std::uint32_t column = next_col, row_of_ref = row.index;
            if (pugi::xml_attribute ref = c.attribute("r")) {
                if (!parse_reference(ref.value(), column, row_of_ref)) return;
            } else if (column >= kMaxColumns) {
                return;
            }
            next_col = column + 1;
            if (auto cell = read_cell(c, shared))
                row.cells.push_back(SheetCell{column, std::move(*cell)});
        });
        if (!row.cells.empty()) sheet.push_back(std::move(row));
    });
    return sheet;
}

} // namespace

RowSet read_xlsx(std::string_view bytes) {
    Package package(bytes);
    std::string workbook = "xl/workbook.xml";
    for (const auto& [id, rel] : read_relationships(package, "")) {
        if (ends_with(rel.type, "/officeDocument")) {
            workbook = rel.target;
            break;
        }
    }
    const auto rels = read_relationships(package, workbook);
    auto book = parse_part(package, workbook);
    if (!book) throw_workbook_error("the file is not a valid .xlsx workbook");

    CellBudget budget;
    std::vector<std::string> shared;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.type, "/sharedStrings")) {
            shared = shared_strings_of(parse_part(package, rel.target).get(), budget);
            break;
        }
    }
    std::vector<std::string> sheet_parts;
    each_child(child(child(book->doc, "workbook"), "sheets"), "sheet", [&](pugi::xml_node s) {
        auto it = rels.find(attribute(s, "id").value());
        if (it != rels.end()) sheet_parts.push_back(it->second.target);
    });
    for (const std::string& part : sheet_parts) {
        RowSet set = rowset_from_sheet(sheet_of(parse_part(package, part).get(), shared, budget));
        if (!set.rows.empty()) return set;
    }
    return RowSet{};
}

std::vector<std::string> read_shared_strings_xml(std::string xml, CellBudget& budget) {
    return shared_strings_of(parse_xml(std::move(xml)).get(), budget);
}

Sheet read_sheet_xml(std::string xml, const std::vector<std::string>& shared, CellBudget& budget) {
    return sheet_of(parse_xml(std::move(xml)).get(), shared, budget);
}

} // namespace vantrel::ingest
