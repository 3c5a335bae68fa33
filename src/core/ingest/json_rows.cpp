/*
 * Turns JSON text into rows of typed cells. read_json_rows has parse_json build the whole
 * document, finds the array or single object that holds the rows, and copies each object's values
 * into the row set's arena, so the document can go once the rows are made. The parser drives
 * Builder with events; Builder keeps the open containers on its own stack and adds each to its
 * parent when it closes. A handler that returns false ends the parse, and the reason travels in
 * `message`, which read_json_rows compares with fixed texts to choose the user's error.
 */
#include "core/ingest/json_rows.h"

#include "core/error.h"
#include "core/ingest/text.h"

#include <string>
#include <unordered_map>

namespace vantrel::ingest {

namespace {

// Builds the document without recursion and without a quadratic member lookup: each open
// object gets a hash index of its member names once it grows past a few members.
class Builder : public nlohmann::json_sax<Json> {
public:
    explicit Builder(std::size_t budget) : budget_(budget) {}

    Json result;
    std::string message;

    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override {
        // The heap block is charged while the length is still known, before the move; put then
        // charges the slot the value fills.
        if (!text_ok(v) || !charge(heap_of(v))) return false;
        return put(Json(std::move(v)));
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& k) override {
        if (!text_ok(k)) return false;
        key_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&,
                     const nlohmann::detail::exception& ex) override {
        message = ex.what();
        // "[json.exception.parse_error.101] parse error at ..." without the tag.
        if (const auto p = message.find("] "); p != std::string::npos && message[0] == '[')
            message.erase(0, p + 2);
        return false;
    }

private:
    // A container still being filled. It joins its parent only at its end event, so the parent's
    // vector may grow without leaving a dangling reference to it.
    struct Frame {
        Json value;
        std::string key; // the member name this container goes under in its parent
        // Positions by member name, empty until the object holds eight members. They stay right
        // because members are only appended or overwritten in place.
        std::unordered_map<std::string, std::size_t> index;
    };

    // Short strings live inside the string object; longer ones take a heap block.
    static std::size_t heap_of(const std::string& s) { return s.size() > 15 ? s.size() + 17 : 0; }

    bool text_ok(const std::string& s) {
        if (s.find('\0') != std::string::npos) {
            message = kJsonNulMessage;
            return false;
        }
        return true;
    }

    // Estimated bytes of the document so far, vectors' spare capacity included.
    bool charge(std::size_t bytes) {
        // Charges are not given back: a repeated member is charged again although it replaces the
        // earlier value.
        used_ += bytes;
        if (used_ <= budget_) return true;
        message = kJsonTooLargeMessage;
        return false;
    }

    // With 256 containers open the next one is refused. key_ moves into the frame because members
    // inside the container overwrite it; close brings it back for the parent's put.
    bool open(Json container) {
        if (!charge(kContainerCost)) return false;
        if (stack_.size() >= kMaxJsonDepth) {
            message = "nesting deeper than " + std::to_string(kMaxJsonDepth) + " levels";
            return false;
        }
        stack_.push_back(Frame{std::move(container), std::move(key_), {}});
        return true;
    }

    // The frame leaves the stack before put runs, so the finished container lands in its parent,
    // or in `result` when it was the outermost one.
    bool close() {
        Frame frame = std::move(stack_.back());
        stack_.pop_back();
        key_ = std::move(frame.key);
        return put(std::move(frame.value));
    }

    // Adds a finished value to the innermost open container, charging first. For {"a":[1]} the
    // charges are 48 for the object, 48 for the array, 24 for the element and 72 for the member:
    // 192 bytes in all. The outermost value costs nothing more here.
    bool put(Json value) {
        if (stack_.empty()) {
            result = std::move(value);
            return true;
        }
        Frame& top = stack_.back();
        if (top.value.is_array()) {
            if (!charge(kElementCost)) return false;
            top.value.push_back(std::move(value));
            return true;
        }
        if (!charge(kMemberCost + heap_of(key_))) return false;
        auto& members = top.value.get_ref<Json::object_t&>();
        // ordered_json keeps an object as a vector of pairs. Using the vector directly avoids the
        // library's own linear name search on each insert.
        auto& list = static_cast<Json::object_t::Container&>(members);
        // The list's size stands for "not there yet"; a match replaces it with the member's
        // position.
        std::size_t found = list.size();
        if (top.index.empty() && list.size() < 8) {
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i].first == key_) found = i;
        } else {
            // With eight members held, the next one builds the index for 8 * 64 = 512 bytes. From
            // then on each new name costs 64 more plus its own heap block, as the index holds a
            // copy of it.
            if (top.index.empty()) {
                for (std::size_t i = 0; i < list.size(); ++i)
                    top.index.emplace(list[i].first, i);
                if (!charge(list.size() * kIndexCost)) return false;
            }
            if (auto it = top.index.find(key_); it != top.index.end()) {
                found = it->second;
            } else {
                if (!charge(kIndexCost + heap_of(key_))) return false;
                top.index.emplace(key_, list.size());
            }
        }
        if (found < list.size())
            list[found].second = std::move(value);
        else
            list.emplace_back(std::move(key_), std::move(value));
        return true;
    }

    // A value in its parent plus the container's own heap block; a value in an array, with
    // the vector's growth; a member (name and value), the same; a name in a frame's index.
    static constexpr std::size_t kContainerCost = 48;
    static constexpr std::size_t kElementCost = 24;
    static constexpr std::size_t kMemberCost = 72;
    static constexpr std::size_t kIndexCost = 64;

    std::vector<Frame> stack_;
    std::string key_;
    std::size_t budget_, used_ = 0;
};

void add_rows_from_array(const Json& array, RowSet& set, ColumnInterner& interner) {
    for (const Json& element : array) {
        // Elements that are not objects are dropped without a notice.
        if (!element.is_object()) continue;
        Row row;
        std::vector<std::string> names;
        names.reserve(element.size());
        row.cells.reserve(element.size());
        for (const auto& [name, value] : element.items()) {
            names.push_back(name);
            const CellKind kind = json_kind(value);
            // A text cell holds the bare text, the others their JSON form, so that the mapping can
            // later write those out unchanged and quote only texts. Names and cells are added in
            // step: cell i belongs to column i.
            row.cells.push_back(Cell{
                kind, kind == CellKind::Text ? set.arena.store(value.get_ref<const std::string&>())
                                             : set.arena.store(json_value_text(value))});
        }
        row.columns = interner.intern(std::move(names));
        set.rows.push_back(std::move(row));
    }
}

} // namespace

// The budget follows the text's size: 1 MiB of text may take 16 + 10 = 26 MiB, the figure
// read_json_rows puts in its error.
std::optional<Json> parse_json(std::string_view text, std::string& message) {
    Builder builder(kJsonBaseBudget + kJsonBudgetPerByte * text.size());
    const bool ok = Json::sax_parse(text.begin(), text.end(), &builder);
    if (!ok) {
        message = builder.message.empty() ? "unexpected input" : builder.message;
        return std::nullopt;
    }
    return std::move(builder.result);
}

CellKind json_kind(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return CellKind::Null;
    case Json::value_t::string:
        return CellKind::Text;
    case Json::value_t::boolean:
        return CellKind::Bool;
    case Json::value_t::number_float:
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return CellKind::Number;
    default:
        return CellKind::Json;
    }
}

std::string json_value_text(const Json& value) {
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::string:
        return value.get_ref<const std::string&>();
    case Json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_float:
        return number_text(value.get<double>());
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return value.dump();
    default:
        // An indent of -1 keeps the output compact. The replace handler writes a replacement
        // character for invalid UTF-8, where the default one throws.
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

RowSet read_json_rows(std::string_view text) {
    std::string message;
    std::optional<Json> doc = parse_json(text, message);
    if (!doc && message == kJsonNulMessage)
        throw Error(std::string(kEncodingError), ErrorCode::InvalidInput);
    if (!doc && message == kJsonTooLargeMessage) {
        throw Error("This JSON file needs more than " +
                        std::to_string((kJsonBaseBudget + kJsonBudgetPerByte * text.size()) >> 20) +
                        " MB of memory to read. Split it into smaller files and try again.",
                    ErrorCode::InvalidInput);
    }
    if (!doc) {
        throw Error("The file is not valid JSON (" + message +
                        "). Verify the file is a complete, well-formed JSON export.",
                    ErrorCode::InvalidInput);
    }
    RowSet set;
    ColumnInterner interner(set);
    // A bare text, number, boolean or null matches neither branch and gives an empty row set.
    if (doc->is_array()) {
        add_rows_from_array(*doc, set, interner);
    } else if (doc->is_object()) {
        // A member counts only if it holds an array: {"value":{},"data":[{"id":1}]} takes its row
        // from "data". An empty array counts too, so an empty "value" ends the search with no
        // rows.
        const Json* rows = nullptr;
        for (const char* member : {"value", "data", "resources"}) {
            auto it = doc->find(member);
            if (it != doc->end() && it->is_array()) {
                rows = &*it;
                break;
            }
        }
        if (rows) {
            add_rows_from_array(*rows, set, interner);
        } else {
            Json single = Json::array();
            single.push_back(std::move(*doc));
            add_rows_from_array(single, set, interner);
        }
    }
    return set;
}

} // namespace vantrel::ingest
