/*
 * Checks how JSON text becomes rows: where the row objects are looked for, which kind each value's
 * cell gets, and what happens with broken, deeply nested or very wide input. The tests go through
 * read_json_rows and inspect the RowSet it returns, in which rows with the same columns refer to
 * one shared list.
 */
#include "core/error.h"
#include "core/ingest/json_rows.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace vantrel::ingest;

namespace {

// A row holds only an index into column_lists, so it must be resolved in the set it came from. The
// row number must be below rows.size(); nothing here checks it.
std::vector<std::string> columns_of(const RowSet& set, std::size_t row) {
    return set.column_lists[set.rows[row].columns];
}

TEST(JsonRows, WhereTheRowsComeFrom) {
    struct Case {
        std::string text;
        std::size_t rows;
        std::string first_column;
    };
    // An array under value wins over data, and a member that is not an array is passed over, so
    // the third case falls to data and the fourth to resources. An object with no such array is
    // itself the single row; bare scalars give none.
    const std::vector<Case> cases = {
        {R"([{"name":"a"},null,[1],3,{"type":"b"}])", 2, "name"},
        {R"({"value":[{"name":"a"}],"data":[{"x":1},{"y":2}]})", 1, "name"},
        {R"({"value":{},"data":[{"x":1},{"y":2}]})", 2, "x"},
        {R"({"value":"no","data":7,"resources":[{"r":1}]})", 1, "r"},
        {R"({"name":"single","type":"vm"})", 1, "name"},
        {R"({"data":{"name":"nested object, not an array"}})", 1, "data"},
        {"42", 0, ""},
        {"\"text\"", 0, ""},
        {"null", 0, ""},
        {"[]", 0, ""},
    };
    for (const auto& c : cases) {
        const RowSet set = read_json_rows(c.text);
        ASSERT_EQ(set.rows.size(), c.rows) << c.text;
        if (c.rows) {
            EXPECT_EQ(columns_of(set, 0).front(), c.first_column) << c.text;
        }
    }
}

TEST(JsonRows, CellsKeepTheirKindAndRowsShareColumnLists) {
    const RowSet set = read_json_rows(
        R"([{"name":"a","n":1.50,"big":12345678901234,"ok":true,"none":null,"sku":{"name":"S1"}},
            {"name":"b","n":2,"big":1,"ok":false,"none":null,"sku":[1,2]},
            {"other":"c"}])");
    ASSERT_EQ(set.rows.size(), 3u);
    // Two lists serve three rows: the first two objects have the same member names in the same
    // order, and sku being an object in one and an array in the other does not split them.
    EXPECT_EQ(set.column_lists.size(), 2u);
    EXPECT_EQ(set.rows[0].columns, set.rows[1].columns);
    const auto& cells = set.rows[0].cells;
    EXPECT_EQ(cells[1].kind, CellKind::Number);
    // The text is written from the parsed value, so 1.50 loses its trailing zero.
    EXPECT_EQ(cells[1].text, "1.5");
    EXPECT_EQ(cells[2].text, "12345678901234");
    EXPECT_EQ(cells[3].kind, CellKind::Bool);
    EXPECT_EQ(cells[4].kind, CellKind::Null);
    EXPECT_EQ(cells[5].kind, CellKind::Json);
    EXPECT_EQ(cells[5].text, R"({"name":"S1"})");
}

TEST(JsonRows, RepeatedMemberKeepsFirstPositionAndLastValue) {
    const RowSet set = read_json_rows(R"([{"a":1,"b":2,"a":3}])");
    // The second a overwrites cell 0 and adds no column.
    EXPECT_EQ(columns_of(set, 0), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(set.rows[0].cells[0].text, "3");
}

TEST(JsonRows, InvalidJsonNamesTheParserMessage) {
    // Cut off in mid-value, a trailing comma, no text at all, and extra text after a complete
    // document.
    for (const std::string text : {"[{\"name\":", "{\"a\":1,}", "", "[1] x"}) {
        try {
            read_json_rows(text);
            FAIL() << text;
        } catch (const vantrel::Error& e) {
            const std::string m = e.what();
            EXPECT_EQ(m.rfind("The file is not valid JSON (", 0), 0u) << m;
            EXPECT_NE(m.find("parse error"), std::string::npos) << m;
            // The JSON library starts its exception texts with this tag; it must be removed while
            // the parser's description stays.
            EXPECT_EQ(m.find("[json.exception"), std::string::npos) << m;
            EXPECT_NE(m.find("). Verify the file is a complete, well-formed JSON export."),
                      std::string::npos);
        }
    }
}

TEST(JsonRows, DeepNestingIsRefusedNotRecursedInto) {
    // Parsing with one stack frame per level could overflow the stack here, so the limit must act
    // during parsing, not after it.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    try {
        read_json_rows(deep);
        FAIL();
    } catch (const vantrel::Error& e) {
        EXPECT_NE(std::string(e.what()).find("nesting deeper than 256 levels"), std::string::npos);
    }
    // Within the limit, nested values are kept as compact JSON.
    const std::string ok =
        "[{\"name\":\"a\",\"x\":" + std::string(200, '[') + std::string(200, ']') + "}]";
    // The 200 inner brackets plus the outer array and object make 202 levels, below the limit of
    // 256.
    EXPECT_EQ(read_json_rows(ok).rows.size(), 1u);
}

TEST(JsonRows, ManyMembersStayLinear) {
    std::string text = "{";
    for (int i = 0; i < 200000; ++i)
        text += "\"k" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    // Repeating k0 at the end makes the reader find the very first member among 200,000, and the
    // cell count must not grow.
    text += "\"k0\":\"last\"}";
    const auto start = std::chrono::steady_clock::now();
    const RowSet set = read_json_rows(text);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(set.rows.size(), 1u);
    EXPECT_EQ(set.rows[0].cells.size(), 200000u);
    EXPECT_EQ(set.rows[0].cells[0].text, "last");
    // A quadratic member lookup needs minutes here, even without sanitizers.
    EXPECT_LT(elapsed, std::chrono::seconds(20));
}

} // namespace
