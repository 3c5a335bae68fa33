// Trimming, case folding and the dash of an empty value: the white space they agree on,
// and that no other byte, UTF-8 or broken, is ever changed.
#include "core/text/strings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace vantrel;

struct TrimCase {
    const char* name;
    std::string in, both, start, end;
};

TEST(Trim, TableOfEdges) {
    const TrimCase cases[] = {
        {"empty", "", "", "", ""},
        {"all spaces", "    ", "", "", ""},
        {"tabs and newlines", "\t\n a b \r\n\v\f", "a b", "a b \r\n\v\f", "\t\n a b"},
        {"inner space kept", "a \t b", "a \t b", "a \t b", "a \t b"},
        {"no-break space and BOM", "\xC2\xA0x\xEF\xBB\xBF", "x", "x\xEF\xBB\xBF", "\xC2\xA0x"},
        {"ideographic and narrow spaces", "\xE3\x80\x80 y \xE2\x80\xAF", "y", "y \xE2\x80\xAF",
         "\xE3\x80\x80 y"},
        {"only Unicode space", " \xC2\xA0 ", "", "", ""},
        // The same lead byte as the no-break space, but a letter.
        {"accented letter", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
        {"broken UTF-8 kept", " \xC2 \xFF\xE2\x80 ", "\xC2 \xFF\xE2\x80", "\xC2 \xFF\xE2\x80 ",
         " \xC2 \xFF\xE2\x80"},
        {"a lone lead byte at the end", "x\xC2", "x\xC2", "x\xC2", "x\xC2"},
    };
    for (const TrimCase& c : cases) {
        EXPECT_EQ(text::trim(c.in), c.both) << c.name;
        EXPECT_EQ(text::trim_start(c.in), c.start) << c.name;
        EXPECT_EQ(text::trim_end(c.in), c.end) << c.name;
        EXPECT_EQ(text::is_blank(c.in), c.both.empty()) << c.name;
    }
}

TEST(AsciiCase, OnlyAsciiLettersChange) {
    const struct {
        std::string in, lower, upper;
    } cases[] = {
        {"", "", ""},
        {"Microsoft.Network/VirtualNetworks", "microsoft.network/virtualnetworks",
         "MICROSOFT.NETWORK/VIRTUALNETWORKS"},
        {"  \t", "  \t", "  \t"},
        // "É" and "é" are not ASCII: their bytes stay whatever case they read as.
        {"\xC3\x89t\xC3\xA9 A", "\xC3\x89t\xC3\xA9 a", "\xC3\x89T\xC3\xA9 A"},
        {"\xC0\xDF\xFF@[`{", "\xC0\xDF\xFF@[`{", "\xC0\xDF\xFF@[`{"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text::ascii_lower(c.in), c.lower) << c.in;
        EXPECT_EQ(text::ascii_upper(c.in), c.upper) << c.in;
    }
}

TEST(OrDash, AbsentAndEmptyReadAsTheDash) {
    EXPECT_EQ(text::or_dash(std::optional<std::string>()), "\u2014");
    EXPECT_EQ(text::or_dash(std::optional<std::string>("")), "\u2014");
    EXPECT_EQ(text::or_dash(std::optional<std::string>("rg-web")), "rg-web");
    EXPECT_EQ(text::or_dash(std::string(), "-"), "-");
    EXPECT_EQ(text::or_dash(std::string(" "), "-"), " "); // a value, even if only a space
}

} // namespace
