// Text helpers of the importer: byte-order-mark decoding, UTF-8 repair and the JSON text
// forms of cell values (trimming and case folding live in core/text/strings.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace vantrel::ingest {

// Decodes file bytes to UTF-8: FF FE is UTF-16 little-endian, FE FF big-endian, anything
// else UTF-8. A byte-order mark is dropped and undecodable bytes become U+FFFD. Throws
// the unsupported-encoding error when the decoded text holds a NUL character.
std::string decode_text(std::string_view bytes);

// The same text, as a view of `bytes` itself when they are already clean UTF-8 (the usual
// case), so a large file is not copied; `owned` holds a decoded copy otherwise.
struct DecodedText {
    std::unique_ptr<const std::string> owned;
    std::string_view text;
};
DecodedText decode_text_in_place(std::string_view bytes);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view s);

// The text as XML 1.0 may hold it, the rule every XML file we write follows (the same
// one the diagram writers get from Qt): invalid UTF-8 (an encoded surrogate included),
// U+FFFE and U+FFFF become U+FFFD; C0 control characters other than tab, line feed and
// carriage return are dropped.
std::string xml_text(std::string_view s);

// Length of the valid UTF-8 sequence at s[i] (RFC 3629: no overlong forms, surrogates or
// code points above U+10FFFF), or 0 when it is not one.
std::size_t valid_sequence(std::string_view s, std::size_t i);

void append_utf8(std::string& out, std::uint32_t code_point);

// The shortest text of a number: integral values below 1e21 without a fraction.
std::string number_text(double value);

// Appends s as a quoted JSON string.
void append_json_string(std::string& out, std::string_view s);

inline constexpr std::string_view kEncodingError =
    "This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 with BOM) "
    "and try again.";

} // namespace vantrel::ingest
