// The migration analysis PDF: how the report is read into sections, and the file read back
// with poppler: page size, cover, sections, tables over a page break, footer, scripts.
#include "core/report/migration_pdf.h"
#include "fixtures/pdf_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::report;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::PdfFile;

namespace {

using Kind = AnalysisBlockKind;

TEST(MigrationPdfSections, ReadsEachKindOfLine) {
    // Each input gives one section with one block. A level-one heading is ordinary body text, and
    // list marks, numbers and checkboxes are removed from bullets. "* * *" starts like a bullet
    // but is a rule, so rules have to be recognised first. A single table row with no delimiter
    // row below it is body text, with its empty cell dropped. Code loses its fences but keeps its
    // indentation.
    struct Case {
        const char* markdown;
        Kind kind;
        const char* text;
    };
    const Case cases[] = {
        {"# Title line", Kind::Body, "Title line"},
        {"Plain **bold** and *it* with `code` and [a link](https://x.example)", Kind::Body,
         "Plain bold and it with code and a link"},
        {"- [ ] Back up the vault", Kind::Bullet, "Back up the vault"},
        {"* [x] **Done** item", Kind::Bullet, "Done item"},
        {"12. Numbered step", Kind::Bullet, "Numbered step"},
        {"---", Kind::Rule, ""},
        {"* * *", Kind::Rule, ""},
        {"| a | | b |", Kind::Body, "a | b"},
        {"```\nline one\n  line two\n```", Kind::Code, "line one\n  line two"},
    };
    for (const auto& c : cases) {
        const auto sections = parse_analysis_sections(c.markdown);
        ASSERT_EQ(sections.size(), 1u) << c.markdown;
        // Text before the first section heading goes into a section with an empty heading.
        EXPECT_EQ(sections[0].heading, "") << c.markdown;
        ASSERT_EQ(sections[0].blocks.size(), 1u) << c.markdown;
        EXPECT_EQ(sections[0].blocks[0].kind, c.kind) << c.markdown;
        EXPECT_EQ(sections[0].blocks[0].text, c.text) << c.markdown;
    }
}

// The three sections are the intro, "Executive Summary" and "Details". A tab after the marks works
// like a space, emphasis in a heading is removed, and the level-four heading becomes a body block
// inside "Details". That section then holds "Deeper", the table and "after".
TEST(MigrationPdfSections, OnlyLevelTwoAndThreeHeadingsStartSections) {
    const auto sections = parse_analysis_sections("Intro text\n"
                                                  "## **Executive** Summary\n"
                                                  "Body\n"
                                                  "###\tDetails\n"
                                                  "#### Deeper\n"
                                                  "| Name | Risk |\n"
                                                  "|---|:--:|\n"
                                                  "| vm-1 | `high` |\n"
                                                  "| vm-2 |\n"
                                                  "after\n");
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].heading, "");
    EXPECT_EQ(sections[1].heading, "Executive Summary");
    EXPECT_EQ(sections[2].heading, "Details");
    const auto& blocks = sections[2].blocks;
    ASSERT_EQ(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].text, "Deeper");
    ASSERT_EQ(blocks[1].kind, Kind::Table);
    EXPECT_EQ(blocks[1].headers, (std::vector<std::string>{"Name", "Risk"}));
    // The short row keeps its single cell and is not filled up to the two headers, so code that
    // draws the table must allow for missing cells. The line without a bar ends the table.
    EXPECT_EQ(blocks[1].rows, (std::vector<std::vector<std::string>>{{"vm-1", "high"}, {"vm-2"}}));
    EXPECT_EQ(blocks[2].text, "after");
}

// A report large enough to break pages in two places, inside the table and inside the code block.
// It also has Cyrillic and Greek text, which the PDF font must cover, and one note too long for
// its column.
std::string long_report() {
    std::string md = "## Executive Summary\nThe estate is mostly ready to move.\n\n"
                     "### Readiness by tier\n- Web tier: ready\n\n"
                     "## Миграция и Μετανάστευση\nПлан переноса ресурсов.\n\n"
                     "## Resource Table\n| Resource | Classification | Note |\n|---|---|---|\n";
    // Seventy rows; row 3 carries the run of 200 x for the cut-off check.
    for (int i = 0; i < 70; ++i)
        md += "| vm-" + std::to_string(i) + " | Supported | " +
              (i == 3 ? std::string(200, 'x') : std::string("ok")) + " |\n";
    md += "\n## Code\n```\n";
    for (int i = 0; i < 80; ++i)
        md += "az resource move --ids id-" + std::to_string(i) + "\n";
    md += "```\n";
    return md;
}

TEST(MigrationPdf, LetterPagesWithCoverSectionsRepeatedHeadersAndFooters) {
    const auto pdf = render_migration_pdf("Contoso Migration", "January 4, 2027", long_report());
    const PdfFile file(pdf.bytes);
    ASSERT_GE(pdf.pages, 3);
    // The renderer's own page count is compared with the one read from the file, because the loop
    // below and the footers use it.
    EXPECT_EQ(file.pages(), pdf.pages);
    // US letter is 8.5 by 11 inches, which is 612 by 792 points at 72 to the inch.
    EXPECT_THAT(file.info(), HasSubstr("612 x 792 pts (letter)"));

    const std::string first = file.text(1);
    for (const char* text : {"Migration Analysis Report", "Contoso Migration", "January 4, 2027",
                             "Executive Summary", "Readiness by tier", "Web tier: ready",
                             "Миграция и Μετανάστευση", "План переноса ресурсов."})
        EXPECT_THAT(first, HasSubstr(text)) << text;
    EXPECT_THAT(first, Not(HasSubstr("##")));

    // Column headers are printed in capitals, so the section title "Resource Table" is not counted
    // by mistake. Both words must be on a page for it to count.
    int pages_with_table_header = 0;
    for (int p = 1; p <= pdf.pages; ++p) {
        const std::string page = file.text(p);
        // Checked on each page, the first included. The footer names the total, so it can only be
        // right if the number of pages is known when it is written.
        EXPECT_THAT(page, HasSubstr("AI Vantrel - Migration Analysis - Page " + std::to_string(p) +
                                    " of " + std::to_string(pdf.pages)));
        if (page.find("RESOURCE") != std::string::npos &&
            page.find("CLASSIFICATION") != std::string::npos)
            ++pages_with_table_header;
    }
    EXPECT_GE(pages_with_table_header, 2); // 70 rows do not fit below the cover
    const std::string all = file.text();
    // The last row is there, so the page break lost nothing from the end of the table.
    EXPECT_THAT(all, HasSubstr("vm-69"));
    EXPECT_THAT(all, HasSubstr("xxx..."));      // cut, never wrapped
    EXPECT_THAT(all, HasSubstr("--ids id-79")); // the code block went on to a new page
    EXPECT_THAT(all, Not(HasSubstr(std::string(200, 'x'))));
}

} // namespace
