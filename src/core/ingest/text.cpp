/*
 * Brings imported bytes to UTF-8 and formats numbers and strings as JSON text. The decoders look
 * for a byte-order mark, then either combine UTF-16 units or copy the valid UTF-8 stretches and
 * put U+FFFD in the gaps. valid_sequence decides what is well formed and invalid_run how far to
 * skip when it isn't; the two must agree on the byte ranges, or repair would drop or split
 * characters. The functions keep no state between calls.
 */
#include "core/ingest/text.h"

#include "core/error.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace vantrel::ingest {

// The value's range picks one to four bytes: U+20AC is below 0x10000 and becomes E2 82 AC.
// Surrogates and values above U+10FFFF aren't filtered here, so callers pass only real code
// points.
void append_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

std::string decode_utf16(std::string_view bytes, bool little_endian) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return little_endian ? (a | (b << 8)) : ((a << 8) | b);
    };
    std::size_t i = 2; // the mark
    while (i + 1 < bytes.size()) {
        std::uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 < bytes.size()) {
                const std::uint32_t low = unit(i);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    i += 2;
                    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                    continue;
                }
            }
            // Only the high half is used up. The unit after it is read again on its own, so a
            // normal character following a lone surrogate survives.
            u = kReplacement;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            u = kReplacement;
        }
        append_utf8(out, u);
    }
    if (i < bytes.size()) append_utf8(out, kReplacement); // an odd trailing byte
    return out;
}

} // namespace

std::size_t valid_sequence(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    auto cont = [&](std::size_t k) {
        return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    };
    if (c < 0x80) return 1;
    // C0 and C1 could only begin overlong forms and 80 to BF are continuation bytes, so these
    // leads fall through to the final 0.
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (!cont(1) || !cont(2)) return 0;
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        if (c == 0xE0 && c1 < 0xA0) return 0;  // overlong
        if (c == 0xED && c1 >= 0xA0) return 0; // surrogate
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (!cont(1) || !cont(2) || !cont(3)) return 0;
        const auto c1 = static_cast<unsigned char>(s[i + 1]);
        // After F0 a second byte below 90 would be overlong; after F4 one from 90 on would pass
        // U+10FFFF.
        if (c == 0xF0 && c1 < 0x90) return 0;
        if (c == 0xF4 && c1 >= 0x90) return 0;
        return 4;
    }
    return 0;
}

namespace {

// Number of bytes a decoder consumes for one U+FFFD at an invalid position: the maximal
// prefix of a well-formed sequence, at least one byte.
std::size_t invalid_run(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t need = 0;
    // The narrowed limits apply to the second byte alone and are widened again after it. E2 82 41
    // gives a run of 2, so the "A" is kept; E0 80 gives 1, because 80 is below A0.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        need = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
        need = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        need = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    std::size_t n = 1;
    for (std::size_t k = 0; k < need && i + n < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[i + n]);
        if (b < lo || b > hi) break;
        lo = 0x80;
        hi = 0xBF;
        ++n;
    }
    return n;
}

// Where the first byte that starts no valid sequence lies at or after `i`; npos if none.
std::size_t first_invalid(std::string_view bytes, std::size_t i) {
    while (i < bytes.size()) {
        // Plain ASCII in blocks of eight.
        while (i + 8 <= bytes.size()) {
            // One set high bit means a non-ASCII byte among the eight. The mask is the same for
            // each byte, so byte order doesn't matter, and memcpy allows an unaligned start.
            std::uint64_t block;
            std::memcpy(&block, bytes.data() + i, 8);
            if (block & 0x8080808080808080ULL) break;
            i += 8;
        }
        if (i >= bytes.size()) break;
        const std::size_t n = valid_sequence(bytes, i);
        if (!n) return i;
        i += n;
    }
    return std::string_view::npos;
}

std::string_view without_mark(std::string_view bytes) {
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    return bytes;
}

std::string decode_utf8(std::string_view bytes, bool drop_mark) {
    if (drop_mark) bytes = without_mark(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t clean_start = 0;
    for (std::size_t i = first_invalid(bytes, 0); i != std::string_view::npos;
         i = first_invalid(bytes, i)) {
        // Copies the valid stretch since the last repair in one go. invalid_run is at least 1, so
        // the loop moves on after each repair.
        out.append(bytes.data() + clean_start, i - clean_start);
        append_utf8(out, kReplacement);
        i += invalid_run(bytes, i);
        clean_start = i;
    }
    out.append(bytes.data() + clean_start, bytes.size() - clean_start);
    return out;
}

} // namespace

std::string decode_text(std::string_view bytes) {
    std::string text;
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
        text = decode_utf16(bytes, true);
    } else if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
        text = decode_utf16(bytes, false);
    } else {
        text = decode_utf8(bytes, true);
    }
    // Checked after decoding, because UTF-16 bytes of plain ASCII text are half zeros.
    if (text.find('\0') != std::string::npos)
        throw Error(std::string(kEncodingError), ErrorCode::InvalidInput);
    return text;
}

DecodedText decode_text_in_place(std::string_view bytes) {
    DecodedText out;
    const bool utf16 = bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                             (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
    const std::string_view utf8 = without_mark(bytes);
    // A NUL sends even valid UTF-8 to decode_text, which throws the error for it. On the view path
    // out.text points into the caller's bytes, which must outlive the result.
    if (!utf16 && first_invalid(utf8, 0) == std::string_view::npos &&
        utf8.find('\0') == std::string_view::npos) {
        out.text = utf8;
        return out;
    }
    // The string sits on the heap so that moving the DecodedText leaves its characters in place
    // and the view valid; a short string held directly would move with it.
    out.owned = std::make_unique<const std::string>(decode_text(bytes));
    out.text = *out.owned;
    return out;
}

std::string valid_utf8(std::string_view s) {
    return decode_utf8(s, false);
}

std::string xml_text(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // Runs before the other tests, so the EF test below can read two more bytes: a valid
        // sequence that starts with EF is three long.
        const std::size_t n = valid_sequence(s, i);
        if (n == 0) {
            append_utf8(out, kReplacement);
            i += invalid_run(s, i);
        } else if (c < 0x20) {
            if (c == '\t' || c == '\n' || c == '\r') out += static_cast<char>(c);
            ++i;
        } else if (c == 0xEF && static_cast<unsigned char>(s[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(s[i + 2]) & 0xFE) == 0xBE) {
            append_utf8(out, kReplacement); // U+FFFE, U+FFFF
            i += 3;
        } else {
            out.append(s.data() + i, n);
            i += n;
        }
    }
    return out;
}

std::string number_text(double value) {
    if (!std::isfinite(value)) return "null";
    if (value == std::floor(value) && std::fabs(value) < 1e21) {
        if (value == 0) return "0";
        char buf[32];
        // Plain digits without an exponent: 1e20 is written out as a 1 and twenty zeros. Below
        // 1e21 that is at most 21 digits and a sign, well within buf.
        auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 0);
        return std::string(buf, r.ptr);
    }
    char buf[40];
    // Without a precision, to_chars gives the shortest text that reads back as the same double:
    // 0.1 stays "0.1" and 1e21 becomes "1e+21".
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

void append_json_string(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    // Marks the bytes that need an escape; the runs between them are copied whole. Bytes from 0x80
    // up pass through unchanged, so s should already be UTF-8.
    static constexpr auto kEscape = [] {
        std::array<bool, 256> t{};
        for (int c = 0; c < 0x20; ++c)
            t[static_cast<std::size_t>(c)] = true;
        t['"'] = t['\\'] = true;
        return t;
    }();
    out.push_back('"');
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!kEscape[c]) continue;
        out.append(s.data() + start, i - start);
        start = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
        }
    }
    out.append(s.data() + start, s.size() - start);
    out.push_back('"');
}

} // namespace vantrel::ingest
