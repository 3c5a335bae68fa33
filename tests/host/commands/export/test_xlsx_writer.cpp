// The workbook writer's parts stay well-formed XML whatever the texts hold. Each part is
// read back with expat, the strict parser other programs' XML readers are built on
// (pugixml would accept the characters that make them refuse the file).
#include "fixtures/xlsx_package.h"
#include "host/commands/export/xlsx_writer.h"

#include <algorithm>
#include <expat.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <string>
#include <vector>

using namespace vantrel;
using vantrel::host::XlsxSheet;
using vantrel::testing::xlsx_part;

namespace {

struct Parsed {
    std::string error;           // empty when the part is well-formed
    std::vector<std::string> ts; // the text of every <t> element, in order
};

Parsed parse(const std::string& xml) {
    struct State {
        Parsed out;
        bool in_t = false;
    } state;
    XML_Parser p = XML_ParserCreate("UTF-8");
    XML_SetUserData(p, &state);
    XML_SetElementHandler(
        p,
        [](void* u, const XML_Char* name, const XML_Char**) {
            auto* s = static_cast<State*>(u);
            if (std::string(name) == "t") {
                s->in_t = true;
                s->out.ts.emplace_back();
            }
        },
        [](void* u, const XML_Char*) { static_cast<State*>(u)->in_t = false; });
    XML_SetCharacterDataHandler(p, [](void* u, const XML_Char* text, int len) {
        auto* s = static_cast<State*>(u);
        if (s->in_t) s->out.ts.back().append(text, static_cast<std::size_t>(len));
    });
    if (XML_Parse(p, xml.data(), static_cast<int>(xml.size()), 1) == XML_STATUS_ERROR)
        state.out.error = XML_ErrorString(XML_GetErrorCode(p));
    XML_ParserFree(p);
    return state.out;
}

TEST(XlsxWriter, CharactersXmlCannotHoldAreDroppedOrReplaced) {
    struct Case {
        std::string name, read_back;
    };
    const Case cases[] = {
        {"vm\uFFFF-01", "vm\uFFFD-01"},
        {"vm\uFFFE-02", "vm\uFFFD-02"},
        {"ctl\x01\x08\x0b\x0c\x1f-end", "ctl-end"},
        // The library writes a carriage return in Excel's escape, which Excel reads back.
        {"keep\ttab\nline\rreturn", "keep\ttab\nline_x000D_return"},
        {"surrogate\xED\xA0\x80-x", "surrogate\uFFFD\uFFFD\uFFFD-x"},
        {"broken\xFF\xC3-utf8", "broken\uFFFD\uFFFD-utf8"},
        {"cut\xE2\x82", "cut\uFFFD"},
        {"fine \u00e9\u4e2d\U0001F600 \u007f\u0085 \U0010FFFE", "fine \u00e9\u4e2d\U0001F600 "
                                                                "\u007f\u0085 \U0010FFFE"},
    };
    XlsxSheet sheet{"Resources", {"Name", "Type\uFFFF"}, {20, 20}, {}};
    for (const Case& c : cases)
        sheet.rows.push_back({c.name, "t\x02"});
    const std::string xlsx = host::exports::write_xlsx({{sheet}});

    // Rows are written as they come, each text inline in its cell.
    EXPECT_EQ(xlsx_part(xlsx, "xl/sharedStrings.xml"), "");
    const Parsed strings = parse(xlsx_part(xlsx, "xl/worksheets/sheet1.xml"));
    ASSERT_EQ(strings.error, "");
    const auto has = [&](const std::string& text) {
        return std::find(strings.ts.begin(), strings.ts.end(), text) != strings.ts.end();
    };
    EXPECT_TRUE(has("Type\uFFFD"));
    EXPECT_TRUE(has("t"));
    for (const Case& c : cases)
        EXPECT_TRUE(has(c.read_back)) << ::testing::PrintToString(c.name);
}

} // namespace
