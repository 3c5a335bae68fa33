/*
 * Turns the bytes of an .xlsx workbook into rows. read_xlsx opens the package, follows its
 * relationship parts to the workbook, and reads the shared strings before the sheets, because
 * cells refer to those strings by index. Index parts are loaded whole into pugixml trees, while
 * shared strings and sheets flow in chunks from Package::stream through XmlStream to
 * CellPartReader, whose tag stack decides what an element means. One TextArena and one CellBudget
 * serve the whole call. Unusable rows, cells and references are dropped, whereas a damaged
 * archive, malformed XML or an exceeded size cap throws a workbook error.
 */
#include "core/ingest/xlsx_reader.h"
#include "core/text/strings.h"

#include "core/ingest/sheet.h"
#include "core/ingest/text.h"
#include "core/text/numbers.h"

#include <expat.h>
#include <pugixml.hpp>
#include <zip.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>

namespace vantrel::ingest {

namespace {

// Real workbooks nest their cell parts six levels deep; the parser's own stack stays small.
constexpr std::size_t kMaxXmlDepth = 64;

// Owns the open archive and the running count of decompressed bytes, so one Package must serve a
// whole workbook for the total cap to hold.
class Package {
public:
    explicit Package(std::string_view bytes) {
        zip_error_t error;
        zip_error_init(&error);
        // The 0 tells libzip not to take ownership of the buffer: `bytes` is read in place and
        // must outlive this object.
        zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
        if (source) {
            archive_ = zip_open_from_source(source, ZIP_RDONLY, &error);
            // A successful open takes ownership of the source; after a failed one it still belongs
            // to the caller and has to be freed here.
            if (!archive_) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!archive_) throw_workbook_error("the file is not a valid .xlsx workbook");
    }
    ~Package() {
        // The archive is only read, so it is discarded rather than closed with a write-back.
        if (archive_) zip_discard(archive_);
    }
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // Hands the part's bytes to `sink` as they are decompressed; false when the package
    // has no such part.
    template <typename Sink>
    bool stream(const std::string& name, std::size_t max_bytes, Sink&& sink) {
        zip_file_t* file = zip_fopen(archive_, name.c_str(), 0);
        if (!file) return false;
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> guard(file, zip_fclose);
        std::size_t part = 0;
        char buffer[64 * 1024];
        while (true) {
            const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
            if (n < 0) throw_workbook_error("a part of the workbook is damaged");
            if (n == 0) break;
            part += static_cast<std::size_t>(n);
            // total_ runs on across every part read from this package, index parts included, so
            // many medium-sized parts are stopped as well as one huge part.
            total_ += static_cast<std::size_t>(n);
            // Sizes are counted from the bytes really produced, not from what the archive
            // declares, and checked before the chunk reaches `sink`, which therefore never sees
            // data beyond a cap.
            if (part > max_bytes || total_ > kMaxXlsxTotalBytes)
                throw_workbook_error("the workbook is too large when uncompressed");
            sink(std::string_view(buffer, static_cast<std::size_t>(n)));
        }
        return true;
    }

    // Gathers a whole index part in memory. A missing part gives nullopt, which differs from a
    // part that exists but is empty.
    std::optional<std::string> read(const std::string& name) {
        std::string out;
        if (!stream(name, kMaxXlsxIndexPartBytes, [&](std::string_view c) { out.append(c); }))
            return std::nullopt;
        return out;
    }

private:
    zip_t* archive_ = nullptr;
    std::size_t total_ = 0;
};

// Drops a namespace prefix, so "x:row" and "row" compare equal whatever prefix the producing
// program chose. The result is a view into `name`.
std::string_view local_name(const char* name) {
    std::string_view n(name);
    const auto colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// ---- The package's index parts, small enough to be read whole. ----

pugi::xml_node child(pugi::xml_node parent, std::string_view name) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && local_name(c.name()) == name) return c;
    return {};
}

template <typename F> void each_child(pugi::xml_node parent, std::string_view name, F&& f) {
    for (pugi::xml_node c : parent.children())
        if (c.type() == pugi::node_element && local_name(c.name()) == name) f(c);
}

// Matching on the local name lets "id" find "r:id". The first match wins, and a null attribute,
// whose value() is "", stands for none.
pugi::xml_attribute attribute(pugi::xml_node node, std::string_view name) {
    for (pugi::xml_attribute a : node.attributes())
        if (local_name(a.name()) == name) return a;
    return {};
}

// pugixml parses in place, so the nodes of `doc` point into `text`. The two must live together,
// and `text` must not be changed or moved after parsing; `doc` is declared last so that it is
// destroyed first.
struct Document {
    std::string text;
    pugi::xml_document doc;
};

// Returns null for an absent part and throws for malformed XML, leaving callers to decide whether
// absence matters. The text is moved to its final place on the heap before parsing, because the
// tree keeps pointers into it.
std::unique_ptr<Document> parse_part(Package& package, const std::string& name) {
    auto part = package.read(name);
    if (!part) return nullptr;
    auto d = std::make_unique<Document>();
    d->text = std::move(*part);
    const auto result = d->doc.load_buffer_inplace(d->text.data(), d->text.size());
    if (!result) throw_workbook_error("a part of the workbook is not valid XML");
    return d;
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
            // A ".." above the package root is ignored, so the result stays a plain name inside
            // the package.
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

// Derives the relationship part's name from its owner: "xl/workbook.xml" gives
// "xl/_rels/workbook.xml.rels", and the empty name, meaning the package itself, gives
// "_rels/.rels". A missing part yields an empty map.
std::map<std::string, Relationship> read_relationships(Package& package, const std::string& part) {
    std::map<std::string, Relationship> out;
    const std::string dir = directory_of(part);
    const std::string name = part.substr(dir.size());
    auto doc = parse_part(package, dir + "_rels/" + name + ".rels");
    if (!doc) return out;
    each_child(child(doc->doc, "Relationships"), "Relationship", [&](pugi::xml_node r) {
        // A repeated Id keeps its last entry. Targets are resolved against the owner's directory
        // here, so callers get names they can pass straight to Package.
        out[r.attribute("Id").value()] =
            Relationship{r.attribute("Type").value(), resolve(dir, r.attribute("Target").value())};
    });
    return out;
}

// Used on relationship types, whose URI prefix differs between the transitional and strict forms
// of the format while the last segment stays the same.
bool ends_with(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// ---- The cell parts, streamed. ----

// Expat behind a small interface. A failure inside a callback stops the parser and is
// rethrown from feed() or finish(), so no exception crosses the C library.
class XmlStream {
public:
    XmlStream() : parser_(XML_ParserCreate(nullptr)) {
        if (!parser_) throw std::bad_alloc();
        // Callbacks get this raw pointer back, so the object must stay at one address; that is why
        // copying is deleted.
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, on_start, on_end);
        XML_SetCharacterDataHandler(parser_, on_text);
        // Workbook parts never declare a document type; refusing one rules out entities.
        XML_SetStartDoctypeDeclHandler(parser_, on_doctype);
    }
    virtual ~XmlStream() { XML_ParserFree(parser_); }
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    void feed(std::string_view chunk) { parse(chunk.data(), chunk.size(), false); }
    void finish() { parse("", 0, true); }

protected:
    virtual void start(std::string_view name, const XML_Char** attributes) = 0;
    virtual void end() = 0;
    virtual void text(std::string_view s) = 0;

private:
    void parse(const char* data, std::size_t n, bool final) {
        if (XML_Parse(parser_, data, static_cast<int>(n), final) == XML_STATUS_ERROR) {
            // Stopping the parser from a callback also surfaces as XML_STATUS_ERROR, so the stored
            // exception is checked first; otherwise a size or budget error would be reported as
            // invalid XML.
            if (failure_) std::rethrow_exception(failure_);
            throw_workbook_error("a part of the workbook is not valid XML");
        }
    }
    template <typename F> static void guarded(void* self, F&& f) {
        auto* s = static_cast<XmlStream*>(self);
        // Expat may still deliver some callbacks after XML_StopParser. They are ignored, which
        // keeps the first failure and leaves the half-updated reader alone.
        if (s->failure_) return;
        try {
            f(*s);
        } catch (...) {
            s->failure_ = std::current_exception();
            XML_StopParser(s->parser_, XML_FALSE);
        }
    }
    static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** atts) {
        guarded(self, [&](XmlStream& s) { s.start(local_name(name), atts); });
    }
    static void XMLCALL on_end(void* self, const XML_Char*) {
        guarded(self, [](XmlStream& s) { s.end(); });
    }
    static void XMLCALL on_text(void* self, const XML_Char* data, int len) {
        guarded(self, [&](XmlStream& s) { s.text({data, static_cast<std::size_t>(len)}); });
    }
    static void XMLCALL on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*,
                                   int) {
        guarded(self, [](XmlStream&) {
            throw_workbook_error("a part of the workbook is not valid XML");
        });
    }

    XML_Parser parser_;
    std::exception_ptr failure_;
};

// Expat passes attributes as name, value, name, value and a closing null, hence the step of two.
// The returned pointer is good only during the callback.
const char* attribute_of(const XML_Char** atts, std::string_view name) {
    for (std::size_t i = 0; atts[i]; i += 2)
        if (local_name(atts[i]) == name) return atts[i + 1];
    return nullptr;
}

// "AB12" -> column 27 (0-based), row 11; false for anything malformed or out of range.
bool parse_reference(std::string_view ref, std::uint32_t& column, std::uint32_t& row) {
    std::size_t i = 0;
    std::uint64_t col = 0;
    // Letters are base-26 digits from 1 to 26: "AB" gives 1 * 26 + 2 = 28, stored as 27. A fourth
    // letter is left for the number parse below, which then fails.
    while (i < ref.size() && ref[i] >= 'A' && ref[i] <= 'Z' && i < 3) {
        col = col * 26 + static_cast<std::uint64_t>(ref[i] - 'A' + 1);
        ++i;
    }
    if (i == 0 || col > kMaxColumns) return false;
    std::uint64_t r = 0;
    const auto res = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // Checking res.ptr rejects trailing characters such as "A1x". The outputs are written only
    // after every check, so a failed call leaves the caller's values untouched.
    if (res.ec != std::errc() || res.ptr != ref.data() + ref.size() || r == 0 || r > kMaxRows)
        return false;
    column = static_cast<std::uint32_t>(col - 1);
    row = static_cast<std::uint32_t>(r - 1);
    return true;
}

// Reads a shared-strings part (<sst>) into `strings` or a worksheet (<worksheet>) into
// `sheet`, whichever the root is. Cell texts go to `texts` once; a shared string's cells
// point at its one copy.
class CellPartReader : public XmlStream {
public:
    CellPartReader(TextArena& texts, CellBudget& budget,
                   const std::vector<std::string_view>& shared)
        : texts_(texts), budget_(budget), shared_(shared) {}

    std::vector<std::string_view> strings;
    Sheet sheet;

private:
    // The role of an open element, settled by its parent's role and its own name. Other marks
    // anything ignored, and since no branch matches below it, the whole subtree is ignored too.
    enum class Tag : std::uint8_t {
        Other,
        Sst,
        Item,
        ItemText,
        Run,
        RunText,
        Worksheet,
        SheetData,
        Row,
        Cell,
        Value,
        Inline
    };

    void start(std::string_view name, const XML_Char** atts) override {
        if (stack_.size() >= kMaxXmlDepth)
            throw_workbook_error("a part of the workbook is not valid XML");
        const Tag parent = stack_.empty() ? Tag::Other : stack_.back();
        Tag tag = Tag::Other;
        if (stack_.empty()) {
            tag = name == "sst" ? Tag::Sst : name == "worksheet" ? Tag::Worksheet : Tag::Other;
        } else if (parent == Tag::Sst && name == "si") {
            tag = Tag::Item;
            begin_item();
        } else if (parent == Tag::Item || parent == Tag::Inline) {
            // An item's value is its first <t>, or else its runs; phonetic runs are not.
            if (name == "t" && !has_item_text_) {
                tag = Tag::ItemText;
                has_item_text_ = true;
            } else if (name == "r") {
                tag = Tag::Run;
            }
        } else if (parent == Tag::Run && name == "t") {
            tag = Tag::RunText;
        } else if (parent == Tag::Worksheet && name == "sheetData" && !seen_sheet_data_) {
            tag = Tag::SheetData;
            seen_sheet_data_ = true;
        } else if (parent == Tag::SheetData && name == "row") {
            tag = Tag::Row;
            begin_row(atts);
        } else if (parent == Tag::Row && name == "c") {
            tag = Tag::Cell;
            begin_cell(atts);
        } else if (parent == Tag::Cell && name == "v" && !has_value_) {
            tag = Tag::Value;
            has_value_ = true;
        } else if (parent == Tag::Cell && name == "is" && !has_inline_) {
            tag = Tag::Inline;
            has_inline_ = true;
        }
        // Ignored elements are pushed as well, because end() pops one entry per closing tag and
        // the two must stay in step.
        stack_.push_back(tag);
    }

    void end() override {
        const Tag tag = stack_.back();
        stack_.pop_back();
        if (tag == Tag::Item) {
            const std::string& text = item_text();
            budget_.take(text.size());
            // Empty items are stored too: cells refer to shared strings by position, so skipping
            // one would shift every later index.
            strings.push_back(texts_.store(text));
        } else if (tag == Tag::Row) {
            // The row is moved out here and rebuilt by begin_row. Rows without usable cells are
            // not stored, so gaps in the sheet show only in SheetRow::index.
            if (row_ok_ && !row_.cells.empty()) sheet.push_back(std::move(row_));
        } else if (tag == Tag::Cell) {
            end_cell();
        }
    }

    void text(std::string_view s) override {
        switch (stack_.empty() ? Tag::Other : stack_.back()) {
        case Tag::ItemText:
            append(item_text_, s);
            break;
        case Tag::RunText:
            append(runs_, s);
            break;
        case Tag::Value:
            append(value_, s);
            break;
        default:
            break;
        }
    }

    // No one text may grow past what the whole workbook may produce.
    void append(std::string& to, std::string_view s) {
        // The normal charge comes when the item or cell ends. This check runs before the append,
        // so an oversized text goes to the budget while it is still growing.
        if (to.size() + s.size() > budget_.limit()) budget_.take(to.size() + s.size());
        to.append(s);
    }

    void begin_item() {
        item_text_.clear();
        runs_.clear();
        has_item_text_ = false;
    }
    const std::string& item_text() const { return has_item_text_ ? item_text_ : runs_; }

    void begin_row(const XML_Char** atts) {
        row_ = SheetRow{};
        row_.index = next_row_;
        row_ok_ = true;
        if (const char* r = attribute_of(atts, "r")) {
            // Text without a leading number parses as 0, and an overflowing number becomes the
            // largest value; both fail the range check, and the row's cells are then dropped.
            const unsigned long long n = std::strtoull(r, nullptr, 10);
            row_ok_ = n != 0 && n <= kMaxRows;
            if (row_ok_) row_.index = static_cast<std::uint32_t>(n - 1);
        }
        // A row without "r" follows the last accepted one: after r="5" (index 4) it gets index 5.
        // A rejected row does not advance the count.
        if (row_ok_) next_row_ = row_.index + 1;
        next_col_ = 0;
    }

    void begin_cell(const XML_Char** atts) {
        value_.clear();
        has_value_ = has_inline_ = false;
        begin_item();
        const char* type = attribute_of(atts, "t");
        // Copied because the attribute strings do not outlast the callback, while the type is
        // needed in end_cell.
        type_ = type ? type : "";
        cell_ok_ = row_ok_;
        if (!cell_ok_) return;
        // A cell without a reference takes the column after the last accepted one, so a bare cell
        // following "C7" lands in column 3 (0-based). The row part of a reference is only
        // validated; the enclosing row element decides where the cell goes.
        std::uint32_t column = next_col_, row_of_ref = row_.index;
        if (const char* ref = attribute_of(atts, "r")) {
            cell_ok_ = parse_reference(ref, column, row_of_ref);
        } else {
            cell_ok_ = column < kMaxColumns;
        }
        if (!cell_ok_) return;
        next_col_ = column + 1;
        column_ = column;
    }

    // Turns the collected value into at most one SheetCell. It runs at the closing tag because
    // only then are the value and inline text complete. Cells with no text are left out, so a row
    // lists just its filled columns.
    void end_cell() {
        if (!cell_ok_) return;
        CellKind kind = CellKind::Text;
        std::string_view text;
        std::string own; // a text made here rather than taken from the part or the table
        if (type_ == "inlineStr") {
            text = item_text();
        } else if (!has_value_) {
            return;
        } else if (type_ == "s") {
            std::size_t index = 0;
            const auto r = std::from_chars(value_.data(), value_.data() + value_.size(), index);
            // An index that does not parse or lies past the table drops the cell rather than
            // failing the workbook; with no shared-strings part, that applies to every "s" cell.
            if (r.ec != std::errc() || index >= shared_.size()) return;
            if (shared_[index].empty()) return;
            // The text is stored once but charged for each cell that uses it, so a long string
            // repeated over many cells counts at its full expanded size.
            budget_.take(shared_[index].size());
            row_.cells.push_back(SheetCell{column_, CellKind::Text, shared_[index]});
            return;
        } else if (type_ == "b") {
            kind = CellKind::Bool;
            text = value_ == "1" || value_ == "true" ? "true" : "false";
        } else if (type_ == "str" || type_ == "e" || type_ == "d") {
            text = value_;
        } else {
            const std::string number(text::trim(value_));
            if (const auto d = text::parse_number(number)) {
                kind = CellKind::Number;
                // `text` is only a view, so the formatted number is kept in `own` until store() is
                // called below. A value that is not a number falls through as plain text.
                own = number_text(*d);
                text = own;
            } else {
                text = value_;
            }
        }
        if (text.empty()) return;
        budget_.take(text.size());
        row_.cells.push_back(SheetCell{column_, kind, texts_.store(text)});
    }

    // Held by reference: the arena, the budget and the shared table must outlive the reader.
    TextArena& texts_;
    CellBudget& budget_;
    const std::vector<std::string_view>& shared_;
    std::vector<Tag> stack_;
    std::string item_text_, runs_, value_, type_;
    // The has_ flags make the first matching child count and are reset for each item or cell;
    // seen_sheet_data_ holds for the whole part.
    bool has_item_text_ = false, has_value_ = false, has_inline_ = false;
    bool seen_sheet_data_ = false, row_ok_ = false, cell_ok_ = false;
    SheetRow row_;
    std::uint32_t next_row_ = 0, next_col_ = 0, column_ = 0;
};

} // namespace

RowSet read_xlsx(std::string_view bytes) {
    Package package(bytes);
    std::string workbook = "xl/workbook.xml";
    // The package's root relationships name the workbook part; the conventional path above stays
    // in use when they do not.
    for (const auto& [id, rel] : read_relationships(package, "")) {
        if (ends_with(rel.type, "/officeDocument")) {
            workbook = rel.target;
            break;
        }
    }
    const auto rels = read_relationships(package, workbook);
    auto book = parse_part(package, workbook);
    if (!book) throw_workbook_error("the file is not a valid .xlsx workbook");

    CellBudget budget(bytes.size());
    TextArena texts;
    // A 100 KiB file may expand each part to 8 MiB + 6.25 MiB = 14.25 MiB; from 896 KiB upwards
    // the fixed 64 MiB cap applies.
    const std::size_t part_cap =
        std::min(kMaxXlsxPartBytes, kXlsxPartBaseBytes + kXlsxPartBytesPerByte * bytes.size());
    const auto read_part = [&](const std::string& name, CellPartReader& reader) {
        // finish() is skipped for a missing part, since ending a parse that got no input is an XML
        // error. The reader then simply stays empty.
        if (package.stream(name, part_cap, [&](std::string_view c) { reader.feed(c); }))
            reader.finish();
    };
    std::vector<std::string_view> shared;
    for (const auto& [id, rel] : rels) {
        if (ends_with(rel.type, "/sharedStrings")) {
            CellPartReader reader(texts, budget, shared);
            read_part(rel.target, reader);
            // The reader refers to `shared` while it is still empty, and the table is filled only
            // once the part is complete. Its views point into `texts`, so they survive the reader.
            shared = std::move(reader.strings);
            break;
        }
    }
    std::vector<std::string> sheet_parts;
    each_child(child(child(book->doc, "workbook"), "sheets"), "sheet", [&](pugi::xml_node s) {
        // The "r:id" of a sheet leads to its part through the workbook's relationships. Sheets
        // with an unknown id are skipped, and the list keeps workbook order, unlike the id-sorted
        // map.
        auto it = rels.find(attribute(s, "id").value());
        if (it != rels.end()) sheet_parts.push_back(it->second.target);
    });
    // The targets were copied, so the workbook tree can be released before the much larger sheets
    // are read.
    book.reset();
    for (const std::string& part : sheet_parts) {
        // Each sheet needs a fresh reader, as a parser handles one document. Texts and budget
        // carry over, so sheets that yielded no rows still count towards the limits.
        CellPartReader reader(texts, budget, shared);
        read_part(part, reader);
        RowSet set = rowset_from_sheet(std::move(reader.sheet), texts);
        if (!set.rows.empty()) return set;
    }
    // A readable workbook without any rows is an empty result, not an error.
    return RowSet{};
}

std::vector<std::string_view> read_shared_strings_xml(std::string_view xml, TextArena& texts,
                                                      CellBudget& budget) {
    // The reader keeps a reference to its shared table, so this empty one needs a name and must be
    // declared before the reader.
    const std::vector<std::string_view> none;
    CellPartReader reader(texts, budget, none);
    reader.feed(xml);
    reader.finish();
    return std::move(reader.strings);
}

Sheet read_sheet_xml(std::string_view xml, const std::vector<std::string_view>& shared,
                     TextArena& texts, CellBudget& budget) {
    CellPartReader reader(texts, budget, shared);
    reader.feed(xml);
    reader.finish();
    return std::move(reader.sheet);
}

} // namespace vantrel::ingest
