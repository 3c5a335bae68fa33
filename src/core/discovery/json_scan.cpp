#include "core/discovery/json_scan.h"

#include "core/ingest/text.h"
#include "core/text/numbers.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace vantrel::discovery {

namespace {

class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) {}

    void skip_space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    bool at_end() const { return i_ >= s_.size(); }
    bool eat(char c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    char peek() const { return i_ < s_.size() ? s_[i_] : '\0'; }

    // A string at '"'; decoded into `out` when given.
    bool string(std::string* out) {
        if (!eat('"')) return false;
        while (i_ < s_.size()) {
            // Unsigned, because where char is signed a byte from 0x80 up would be negative and be
            // caught by the control character test below.
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            if (c < 0x20) return false;
            if (c == '\\') {
                if (!escape(out)) return false;
                continue;
            }
            if (c < 0x80) {
                // A run of plain bytes at once: most values are plain ASCII throughout.
                std::size_t end = i_ + 1;
                while (end < s_.size() && is_plain(static_cast<unsigned char>(s_[end])))
                    ++end;
                if (out) out->append(s_.substr(i_, end - i_));
                i_ = end;
                continue;
            }
            const std::size_t n = ingest::valid_sequence(s_, i_);
            if (!n) return false;
            if (out) out->append(s_.substr(i_, n));
            i_ += n;
        }
        return false;
    }

    // Any value; strings decoded into `out` (when given), others only checked.
    bool value(std::string* out, bool& was_string) {
        was_string = false;
        skip_space();
        const char c = peek();
        if (c == '"') {
            was_string = true;
            return string(out);
        }
        if (c == '{' || c == '[') return nested();
        if (c == 't') return literal("true");
        if (c == 'f') return literal("false");
        if (c == 'n') return literal("null");
        return number();
    }

private:
    static bool is_plain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

    // Returns -1 on short or non-hex input, which no real result can equal, as four digits give 0
    // to 65535. Each digit shifts the rest up four bits: "00e9" gives 14 * 16 + 9 = 233.
    int hex4() {
        if (i_ + 4 > s_.size()) return -1;
        int v = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            v <<= 4;
            if (h >= '0' && h <= '9')
                v |= h - '0';
            else if (h >= 'a' && h <= 'f')
                v |= h - 'a' + 10;
            else if (h >= 'A' && h <= 'F')
                v |= h - 'A' + 10;
            else
                return -1;
        }
        return v;
    }

    // At '\\'.
    bool escape(std::string* out) {
        ++i_;
        if (i_ >= s_.size()) return false;
        const char e = s_[i_++];
        char plain = 0;
        switch (e) {
        case '"':
            plain = '"';
            break;
        case '\\':
            plain = '\\';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u': {
            const int first = hex4();
            if (first < 0) return false;
            unsigned cp = static_cast<unsigned>(first);
            if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low half alone
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                if (!eat('\\') || !eat('u')) return false;
                const int second = hex4();
                // Also catches the -1 of a failed hex4, since it is below 0xDC00.
                if (second < 0xDC00 || second > 0xDFFF) return false;
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<unsigned>(second) - 0xDC00);
            }
            if (out) ingest::append_utf8(*out, cp);
            return true;
        }
        default:
            return false;
        }
        if (out) out->push_back(plain);
        return true;
    }

    // Does not look past the word: "truex" passes here and is refused by the caller, which wants a
    // comma or a closing bracket next.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    bool digits() {
        const std::size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9')
            ++i_;
        return i_ > start;
    }

    // The grammar's number; a value too large for a double is refused, as the library does.
    bool number() {
        const std::size_t start = i_;
        eat('-');
        if (eat('0')) {
        } else if (peek() >= '1' && peek() <= '9') {
            digits();
        } else {
            return false;
        }
        bool plain_integer = true;
        if (eat('.')) {
            plain_integer = false;
            if (!digits()) return false;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++i_;
            plain_integer = false;
            if (!eat('+')) eat('-');
            if (!digits()) return false;
        }
        if (plain_integer && i_ - start <= 19) return true;
        // A valid token beyond the double range (1e999) is refused, as it was by strtod.
        return text::parse_number(s_.substr(start, i_ - start)).has_value();
    }

    // An object or array whose members are only checked; iterative, any depth.
    bool nested() {
        // One entry per level still open, holding its opening bracket, which decides whether a key
        // is due and which bracket must close it.
        std::vector<char> open;
        bool was_string = false;
        // Opens a level; true when it closes at once (an empty value, already complete).
        auto open_one = [&]() {
            const char c = s_[i_++];
            skip_space();
            if (eat(c == '{' ? '}' : ']')) return true;
            open.push_back(c);
            return false;
        };
        if (open_one()) return true;
        while (true) {
            // At the start of a member or element.
            if (open.back() == '{') {
                skip_space();
                if (!string(nullptr)) return false;
                skip_space();
                if (!eat(':')) return false;
            }
            skip_space();
            const char c = peek();
            if (c == '{' || c == '[') {
                // An empty value such as {} is complete at once, so control falls to the closing
                // loop instead of looking for a first member.
                if (!open_one()) continue; // descend: the next member starts inside
            } else if (!value(nullptr, was_string)) {
                return false;
            }
            // After a value: close as many levels as end here, or go on with a comma.
            while (true) {
                // For [[1],2] the stack is two deep at the 1; the first ] pops one level, the
                // comma leaves this loop to read the 2, and the last ] empties the stack.
                skip_space();
                const char close = open.back() == '{' ? '}' : ']';
                if (eat(',')) break;
                if (!eat(close)) return false;
                open.pop_back();
                if (open.empty()) return true;
            }
        }
    }

    std::string_view s_;
    std::size_t i_ = 0;
};

} // namespace

bool scan_object_members(
    std::string_view text,
    const std::function<void(std::string_view key, const std::string* value)>& member) {
    // A byte-order mark before the text is passed over, as the library does.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Scanner scan(text);
    scan.skip_space();
    if (!scan.eat('{')) return false;
    scan.skip_space();
    if (!scan.eat('}')) {
        // Both buffers are reused for each member, so the callback must copy what it wants to
        // keep.
        std::string key, text_value;
        while (true) {
            scan.skip_space();
            key.clear();
            if (!scan.string(&key)) return false;
            scan.skip_space();
            if (!scan.eat(':')) return false;
            text_value.clear();
            bool was_string = false;
            if (!scan.value(&text_value, was_string)) return false;
            member(key, was_string ? &text_value : nullptr);
            scan.skip_space();
            // After a comma the loop demands a quote again, so {"a":1,} is refused, though only
            // after the call for "a".
            if (scan.eat(',')) continue;
            if (scan.eat('}')) break;
            return false;
        }
    }
    scan.skip_space();
    // The library reads a NUL byte as the end of the input, whatever follows it.
    return scan.at_end() || scan.peek() == '\0';
}

} // namespace vantrel::discovery
