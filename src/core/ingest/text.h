// Text helpers of the importer: byte-order-mark decoding, trimming, lower-casing and the
// JSON text forms of cell values.
#pragma once

#include <string>
#include <string_view>

namespace vantrel::ingest {

// Decodes file bytes to UTF-8: FF FE is UTF-16 little-endian, FE FF big-endian, anything
// else UTF-8. A byte-order mark is dropped and undecodable bytes become U+FFFD. Throws
// the unsupported-encoding error when the decoded text holds a NUL character.
std::string decode_text(std::string_view bytes);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string valid_utf8(std::string_view s);

// Trims ASCII and Unicode white space (including no-break space and U+FEFF) from UTF-8.
std::string_view trim(std::string_view s);

std::string ascii_lower(std::string_view s);

// The shortest text of a number: integral values below 1e21 without a fraction.
std::string number_text(double value);

// Appends s as a quoted JSON string.
void append_json_string(std::string& out, std::string_view s);

inline constexpr std::string_view kEncodingError =
    "This file uses an unsupported text encoding. Re-save it as UTF-8 (or UTF-16 with BOM) "
    "and try again.";

} // namespace vantrel::ingest
