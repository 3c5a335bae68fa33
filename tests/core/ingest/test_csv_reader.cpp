/*
 * Checks how CSV text becomes a RowSet: which delimiter is picked, how quotes, line ends and
 * headers are read, and which faults drop a single row and which fail the whole read. Inputs are
 * inline strings, so each expectation can be compared with the text beside it. Rows are flattened
 * to plain strings before comparison, and expected errors are compared as full message texts.
 */
#include "core/error.h"
#include "core/ingest/csv_reader.h"

#include <gtest/gtest.h>

using namespace vantrel::ingest;

namespace {

std::vector<std::string> texts(const Row& row) {
    std::vector<std::string> out;
    for (const Cell& c : row.cells)
        out.emplace_back(c.text);
    return out;
}

// A sentinel is returned when nothing is thrown, so a missing error shows up as a text mismatch at
// the caller.
std::string failure(const std::string& text) {
    try {
        read_csv(text);
    } catch (const vantrel::Error& e) {
        return e.what();
    }
    return "no failure";
}

TEST(CsvReader, DetectsTheDelimiter) {
    struct Case {
        std::string text;
        char expected;
    };
    // In the last case ';' splits all three lines into three fields, while ',' gives one, one and
    // two, so a stray comma in the data does not win.
    const std::vector<Case> cases = {
        {"a,b,c\n1,2,3\n", ','},
        {"a;b;c\n1;2;3\n", ';'},
        {"a\tb\tc\n1\t2\t3\n", '\t'},
        {"a|b\n1|2\n", '|'},
        {"name\nx\n", ','},              // nothing evident
        {"a;b,c\n1;2,3\n4;5,6\n", ','},  // tie in consistency: listed order wins
        {"\"x;y\",b\n\"1;2\",3\n", ','}, // delimiters inside quotes do not count
        {"a;b;c\n1;2;3\n4,5;6;7\n", ';'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect_delimiter(c.text), c.expected) << c.text;
}

TEST(CsvReader, HeaderQuotesNewlinesAndEmptyLines) {
    // CRLF, LF and the lone CR after "plain" each end a row, while the CRLF inside the quotes
    // stays in its cell.
    const RowSet set = read_csv(" Name ,Type, Notes\r\n"
                                "\r\n"
                                "vm1,VM,\"multi\r\nline, \"\"quoted\"\"\"\r\n"
                                "\n"
                                "vm2,VM,plain\rvm3,VM,\"\"\r\n");
    ASSERT_EQ(set.column_lists.size(), 1u);
    EXPECT_EQ(set.column_lists[0], (std::vector<std::string>{"Name", "Type", "Notes"}));
    ASSERT_EQ(set.rows.size(), 3u);
    EXPECT_EQ(texts(set.rows[0]),
              (std::vector<std::string>{"vm1", "VM", "multi\r\nline, \"quoted\""}));
    EXPECT_EQ(texts(set.rows[1]), (std::vector<std::string>{"vm2", "VM", "plain"}));
    EXPECT_EQ(texts(set.rows[2]), (std::vector<std::string>{"vm3", "VM", ""}));
    EXPECT_FALSE(set.skipped_rows_warning);
}

TEST(CsvReader, DuplicateAndEmptyHeadersGetDistinctNames) {
    // Each base name counts its own repeats: the third Name becomes Name_2, the second empty
    // header __EMPTY_1.
    const RowSet set = read_csv("Name,Name,,Name,\n1,2,3,4,5\n");
    EXPECT_EQ(set.column_lists[0],
              (std::vector<std::string>{"Name", "Name_1", "__EMPTY", "Name_2", "__EMPTY_1"}));
}

TEST(CsvReader, RowsWithTheWrongFieldCountAreSkippedAndReported) {
    const RowSet one = read_csv("a,b,c\n1,2,3\n1,2\n4,5,6\n");
    EXPECT_EQ(one.rows.size(), 2u);
    EXPECT_EQ(one.skipped_rows_warning,
              "1 row skipped: Too few fields: expected 3 fields but parsed 2");

    // The first and last rows fail with the same message, which is listed once; the count still
    // covers all four.
    const RowSet many = read_csv("a,b,c\n1,2\n3\n1,2,3,4\n5,6\n");
    EXPECT_EQ(many.rows.size(), 0u);
    EXPECT_EQ(many.skipped_rows_warning,
              "4 rows skipped: Too few fields: expected 3 fields but parsed 2; Too few fields: "
              "expected 3 fields but parsed 1; Too many fields: expected 3 fields but parsed 4");
}

TEST(CsvReader, QuoteErrorsFailWithTheDataRowNumber) {
    const std::string tail = ". Check the file for an unbalanced quote (\") character.";
    // The open quote is on the third physical line but is reported as 2, because the header is not
    // counted.
    EXPECT_EQ(failure("a,b\n1,2\n3,\"open\n"),
              "CSV file could not be parsed: Quoted field unterminated near line 2" + tail);
    EXPECT_EQ(failure("a,b\n\"x\"y,2\n"),
              "CSV file could not be parsed: Trailing quote on quoted field is malformed near "
              "line 1" +
                  tail);
    // An error in the header has no data row.
    EXPECT_EQ(failure("\"a,b\n"), "CSV file could not be parsed: Quoted field unterminated" + tail);
    // Skipped rows still count as data rows; a quote inside an unquoted field is literal.
    EXPECT_EQ(failure("a,b\n1\nx\"y,2\n\"z\n"),
              "CSV file could not be parsed: Quoted field unterminated near line 3" + tail);
}

TEST(CsvReader, EmptyAndHeaderOnlyFilesHaveNoRows) {
    // Having no data is not an error: unlike the quote faults above, it gives an empty set.
    EXPECT_TRUE(read_csv("").rows.empty());
    EXPECT_TRUE(read_csv("\n\n").rows.empty());
    EXPECT_TRUE(read_csv("Name,Type\n").rows.empty());
}

} // namespace
