/*
 * Checks how the bytes of an uploaded file become UTF-8 text and how numbers become cell text.
 * Decoding has two entry points, one returning a new string and one that reads clean UTF-8 where
 * it lies; both must give the same text and refuse NUL characters.
 */
#include "core/error.h"
#include "core/ingest/text.h"

#include <gtest/gtest.h>

using namespace vantrel::ingest;

namespace {

struct DecodeCase {
    const char* what;
    std::string bytes;
    std::string expected;
};

TEST(DecodeText, ByteOrderMarksAndReplacement) {
    // Bytes that cannot be decoded become U+FFFD, written EF BF BD. A sequence cut short gives one
    // mark, while the overlong form gives one per byte, two in all, and the encoded surrogate
    // three. The surrogate pair D83D DE00 combines to U+1F600. Some literals are split because a
    // hex escape would otherwise take the following "a" or "b" as another digit.
    const std::vector<DecodeCase> cases = {
        {"plain UTF-8", "a,b\n\xC3\xA9", "a,b\n\xC3\xA9"},
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "a",
         "a"},
        {"UTF-16 LE",
         std::string("\xFF\xFE"
                     "a\0\xE9\0",
                     6),
         "a\xC3\xA9"},
        {"UTF-16 BE", std::string("\xFE\xFF\0a\0\xE9", 6), "a\xC3\xA9"},
        {"UTF-16 LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6),
         "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate",
         std::string("\xFF\xFE\x3D\xD8"
                     "a\0",
                     6),
         "\xEF\xBF\xBD"
         "a"},
        {"UTF-16 odd trailing byte",
         std::string("\xFF\xFE"
                     "a\0b",
                     5),
         "a\xEF\xBF\xBD"},
        {"invalid UTF-8 byte",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b"},
        {"truncated sequence", "a\xE2\x82", "a\xEF\xBF\xBD"},
        {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"encoded surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_text(c.bytes), c.expected) << c.what;
}

TEST(DecodeText, CleanUtf8IsReadInPlaceAndAnythingElseDecoded) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string expected;
        bool in_place;
    };
    const std::vector<Case> cases = {
        {"plain", "Name,Type\nvm,VM\n", "Name,Type\nvm,VM\n", true},
        {"multi-byte", "caf\xC3\xA9", "caf\xC3\xA9", true},
        {"byte-order mark", "\xEF\xBB\xBFName", "Name", true},
        {"invalid byte",
         "a\xFF"
         "b",
         "a\xEF\xBF\xBD"
         "b",
         false},
        {"UTF-16",
         std::string("\xFF\xFE"
                     "a\0",
                     4),
         "a", false},
        {"empty", "", "", true},
    };
    for (const auto& c : cases) {
        // When read in place, the text points into the case's bytes, so these must outlive it.
        const DecodedText decoded = decode_text_in_place(c.bytes);
        EXPECT_EQ(decoded.text, c.expected) << c.what;
        EXPECT_EQ(decoded.text, decode_text(c.bytes)) << c.what;
        // The end position is allowed too, since an empty text may point there.
        const bool inside = decoded.text.data() >= c.bytes.data() &&
                            decoded.text.data() <= c.bytes.data() + c.bytes.size();
        EXPECT_EQ(inside && !decoded.owned, c.in_place) << c.what;
    }
    EXPECT_THROW(decode_text_in_place(std::string("a\0b", 3)), vantrel::Error);
}

TEST(DecodeText, NulCharacterIsAnUnsupportedEncoding) {
    // UTF-16 without a mark reads as UTF-8 full of NULs.
    const std::string utf16_without_mark("N\0a\0m\0e\0", 8);
    // The last input carries a mark and decodes to a NUL character, so the refusal looks at
    // decoded characters: ordinary UTF-16 has zero bytes as well.
    for (const std::string& bytes :
         {utf16_without_mark, std::string("a\0b", 3), std::string("\xFF\xFE\0\0", 4)}) {
        try {
            decode_text(bytes);
            FAIL() << "accepted";
        } catch (const vantrel::Error& e) {
            EXPECT_STREQ(e.what(), "This file uses an unsupported text encoding. Re-save it as "
                                   "UTF-8 (or UTF-16 with BOM) and try again.");
        }
    }
}

TEST(NumberText, IntegralAndFractional) {
    // Whole numbers lose their decimal point and zero its sign; 0.1 keeps its short form, and 1e21
    // is written with an exponent.
    EXPECT_EQ(number_text(4.0), "4");
    EXPECT_EQ(number_text(-0.0), "0");
    EXPECT_EQ(number_text(4.5), "4.5");
    EXPECT_EQ(number_text(1500), "1500");
    EXPECT_EQ(number_text(0.1), "0.1");
    EXPECT_EQ(number_text(1e21), "1e+21");
}

} // namespace
