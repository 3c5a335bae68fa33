// The professional PDF read back as a reader sees it: pages, the table of contents' page
// numbers against where sections really start, footers, tables and code that run over a
// page, finding cards, text of several scripts, embedded fonts, links and bookmarks.
#include "core/report/markdown_blocks.h"
#include "core/report/report_pdf.h"
#include "fixtures/pdf_text.h"

#include <gtest/gtest.h>

#include <regex>

using namespace vantrel;
using namespace vantrel::report;
using vantrel::testing::PdfFile;

namespace {

ReportModel model_with(std::vector<std::pair<std::string, std::string>> sections) {
    ReportModel m;
    m.title = "Estate Handover";
    m.project_name = "Contoso Estate";
    m.client_name = "Contoso";
    m.generated_at = "2026-12-16, 10:00";
    m.report_type = "Technical Operations";
    int order = 0;
    for (auto& [title, content] : sections)
        m.sections.push_back({"k" + std::to_string(order), title, content, ++order});
    return m;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The page on which a text first appears, 0 when none.
int page_of(const PdfFile& pdf, const std::string& what) {
    for (int p = 1; p <= pdf.pages(); ++p)
        if (pdf.text(p).find(what) != std::string::npos) return p;
    return 0;
}

std::string long_markdown(int paragraphs) {
    std::string md;
    for (int i = 0; i < paragraphs; ++i)
        md += "Paragraph " + std::to_string(i) +
              " describes the estate with enough words to wrap over a couple of lines in the "
              "body text of the report.\n\n";
    return md;
}

TEST(ReportPdf, ContentsPageNumbersMatchWhereSectionsStart) {
    auto m = model_with({{"Overview", "Short."},
                         {"Networking", long_markdown(60)},
                         {"Backup & Recovery", "Nightly backups."}});
    const auto rendered = render_report_pdf(m, {});
    const PdfFile pdf(rendered.bytes);
    ASSERT_EQ(pdf.pages(), rendered.pages);
    ASSERT_GE(rendered.pages, 6); // cover, contents, three sections (the second runs over)

    EXPECT_NE(pdf.text(1).find("TECHNICAL OPERATIONS REPORT"), std::string::npos);
    EXPECT_NE(pdf.text(1).find("Contoso Estate \u2014 Contoso"), std::string::npos);
    EXPECT_EQ(pdf.text(1).find("Page 1 of"), std::string::npos) << "no footer on the cover";
    const std::string contents = pdf.text(2);
    ASSERT_NE(contents.find("Table of Contents"), std::string::npos);
    const struct {
        const char* header;
        const char* title;
    } sections[] = {
        {"SECTION 1", "Overview"}, {"SECTION 2", "Networking"}, {"SECTION 3", "Backup & Recovery"}};
    for (std::size_t i = 0; i < std::size(sections); ++i) {
        const int start = page_of(pdf, sections[i].header);
        ASSERT_GT(start, 2) << sections[i].header;
        const std::regex entry(std::to_string(i + 1) + R"(\.\s+)" + sections[i].title + R"(\s+)" +
                               std::to_string(start) + R"(\b)");
        EXPECT_TRUE(std::regex_search(contents, entry)) << sections[i].title << "\n" << contents;
    }
    const std::string total = std::to_string(rendered.pages);
    for (int p = 2; p <= rendered.pages; ++p) {
        const std::string text = pdf.text(p);
        EXPECT_NE(text.find("Page " + std::to_string(p) + " of " + total), std::string::npos) << p;
        EXPECT_NE(text.find("Confidential \u2014 Contoso Estate"), std::string::npos) << p;
    }
}

TEST(ReportPdf, WithoutCoverTheContentsAndFooterAreOnPageOne) {
    auto m = model_with({{"Networking", "## Networking\n\nHub and spoke."}});
    m.organization_name = "Fabrikam";
    ExportOptions o;
    o.include_cover_page = false;
    o.organization_name = "Fabrikam";
    const PdfFile pdf(render_report_pdf(m, o).bytes);
    ASSERT_EQ(pdf.pages(), 2);

    EXPECT_NE(pdf.text(1).find("Table of Contents"), std::string::npos);
    EXPECT_NE(pdf.text(1).find("Page 1 of 2"), std::string::npos);
    EXPECT_NE(pdf.text(1).find("Confidential \u2014 Fabrikam"), std::string::npos);
    // The heading repeating the title is dropped: the title shows once on its page.
    EXPECT_EQ(count(pdf.text(2), "Networking"), 1);
    EXPECT_NE(pdf.text(2).find("Hub and spoke."), std::string::npos);
}

TEST(ReportPdf, LongTablesCodeAndCardsContinueOnTheNextPage) {
    std::string table = "| Name | Role |\n|---|---|\n";
    for (int i = 1; i <= 60; ++i)
        table += "| vm-" + std::to_string(i) + " | web |\n";
    table += "| " + std::string(300, 'x') + "end | cut |\n";
    std::string code = "```\n";
    for (int i = 1; i <= 150; ++i)
        code += "line-" + std::to_string(1000 + i) + "\n";
    code += "```\n";
    auto m = model_with({{"Inventory", table}, {"Scripts", code}});
    std::string tall;
    for (int i = 0; i < 120; ++i)
        tall += "Observation " + std::to_string(i) + " of a very long finding description. ";
    m.findings = {{"Low one", "low", "", ""},
                  {"Tall one", "critical", tall, "Security"},
                  {"Other one", "other", "Odd severity.", ""}};
    const auto rendered = render_report_pdf(m, {});
    const PdfFile pdf(rendered.bytes);
    const std::string all = pdf.text();

    // The table spans pages, repeating its header; the over-long cell is cut, not wrapped.
    const int first = page_of(pdf, "vm-1 ");
    const int last = page_of(pdf, "vm-60");
    ASSERT_GT(last, first);
    for (int p = first; p <= last; ++p)
        EXPECT_NE(pdf.text(p).find("NAME"), std::string::npos) << p;
    EXPECT_NE(all.find("xxx..."), std::string::npos);
    EXPECT_EQ(all.find("xend"), std::string::npos);

    // The code block is split into boxes over several pages, every line kept.
    EXPECT_GT(page_of(pdf, "line-1150"), page_of(pdf, "line-1001"));
    for (int i = 1; i <= 150; ++i)
        EXPECT_NE(all.find("line-" + std::to_string(1000 + i)), std::string::npos) << i;

    // Cards in severity order; the tall one continues and keeps all of its text.
    const auto critical = all.find("CRITICAL"), low = all.find("LOW"), other = all.find("OTHER");
    ASSERT_NE(critical, std::string::npos);
    EXPECT_LT(critical, low);
    EXPECT_LT(low, other);
    EXPECT_GT(page_of(pdf, "Observation 119"), page_of(pdf, "Observation 0 "));
    EXPECT_NE(all.find("Security"), std::string::npos);
    EXPECT_NE(all.find("Observations & Findings"), std::string::npos);
}

TEST(ReportPdf, KeepsTextOfSeveralScriptsAndEmbedsItsFonts) {
    const std::string scripts = "Zürich Łódź Ελληνικά Русский ქართული";
    auto m = model_with({{"Überblick " + scripts, "Client notes: " + scripts}});
    m.client_name = "Ærø Ω";
    const PdfFile pdf(render_report_pdf(m, {}).bytes);
    const std::string all = pdf.text();
    EXPECT_EQ(count(all, scripts), 3) << all; // contents, header title, body
    EXPECT_NE(all.find("Ærø Ω"), std::string::npos);
    EXPECT_EQ(all.find('?'), std::string::npos);
    const std::string fonts = pdf.fonts();
    EXPECT_NE(fonts.find("LiberationSans"), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("LiberationSans-Bold"), std::string::npos) << fonts;
    // Every font is embedded (the "emb" column reads yes on each row).
    std::istringstream rows(fonts);
    std::string row;
    int font_rows = 0;
    while (std::getline(rows, row))
        if (row.find("TrueType") != std::string::npos || row.find("Type 3") != std::string::npos ||
            row.find("CID") != std::string::npos) {
            ++font_rows;
            EXPECT_TRUE(std::regex_search(row, std::regex(R"(\s+yes\s+(yes|no)\s+(yes|no)\s+\d+)")))
                << row;
        }
    EXPECT_GT(font_rows, 0);
}

// Lines are shaped once and drawn from the stored runs: right-to-left words keep their
// letters, and bytes that are not UTF-8 show as replacement characters without taking the
// rest of the line with them.
TEST(ReportPdf, RightToLeftWordsAndStrayBytesSurvive) {
    const struct {
        const char* name;
        std::string body, expected;
    } cases[] = {
        {"hebrew between latin", "Region שלום north", "שלום"},
        {"arabic", "Site مرحبا west", "مرحبا"},
        {"stray byte", "Caf\xff bar \xc3 end", "bar \uFFFD end"},
        {"nul byte", std::string("left\0right", 10), "left\uFFFDright"},
        // cairo refused the whole file over these (the fuzzer's second find).
        {"noncharacters", "one\uFFFF two\uFDD0 three\U0010FFFE end", "one\uFFFD two\uFFFD"},
    };
    for (const auto& c : cases) {
        const PdfFile pdf(render_report_pdf(model_with({{"Notes", c.body}}), {}).bytes);
        EXPECT_NE(pdf.text().find(c.expected), std::string::npos) << c.name << "\n" << pdf.text();
    }
    // A title cut inside a character (the fuzzer's first find) names the document and a
    // bookmark; cairo refused the whole file over it.
    const std::string cut = std::string("Z\xc3\xbcrich").substr(0, 2);
    auto m = model_with({{cut + " notes", "Text."}});
    m.title = cut;
    const PdfFile pdf(render_report_pdf(m, {}).bytes);
    EXPECT_NE(pdf.text(3).find("Z\uFFFD notes"), std::string::npos) << pdf.text(3);
}

// A pasted blob without spaces is cut into lines of the content width; cutting looks at
// most a line's worth of bytes at a time, so the blob's size does not square the work.
TEST(ReportPdf, AHugeWordIsCutIntoFullLines) {
    const std::string blob(300000, 'x');
    const auto rendered = render_report_pdf(model_with({{"Blob", blob}}), {});
    const PdfFile pdf(rendered.bytes);
    const std::string body = pdf.text(3);
    std::size_t longest = 0, run = 0;
    for (char c : body) {
        run = c == 'x' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_GT(longest, 80u) << body.substr(0, 400); // whole lines of x, not one per line
    EXPECT_GT(rendered.pages, 20);
}

TEST(ReportPdf, ContentsEntriesLinkToSectionsAndTheOutlineListsThem) {
    auto m = model_with({{"Overview", "a"}, {"Security", "b"}});
    m.findings = {{"Open port", "high", "d", ""}};
    const auto rendered = render_report_pdf(m, {});
    const std::string& raw = rendered.bytes;
    EXPECT_EQ(count(raw, "/Subtype /Link"), 3); // two sections and the findings
    EXPECT_NE(raw.find("/Outlines"), std::string::npos);
    for (const char* title : {"Table of Contents", "Overview", "Security", "Findings"})
        EXPECT_NE(raw.find(std::string("(") + title + ")"), std::string::npos) << title;
}

// The findings page is a page of the report like a section: the contents name it with the
// page it starts on, in the default look and on a cover that holds the contents.
TEST(ReportPdf, ContentsListTheFindingsPageWhenItIsDrawn) {
    auto m = model_with({{"Overview", long_markdown(40)}, {"Security", "b"}});
    m.findings = {{"Open port", "high", "d", ""}};
    const struct {
        const char* template_id;
        bool include_findings;
        bool listed;
    } cases[] = {{"", true, true}, {"technical-mono", true, true}, {"", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.template_id) + (c.include_findings ? " with" : " without"));
        ExportOptions o;
        if (*c.template_id) o.template_id = c.template_id;
        o.include_findings = c.include_findings;
        const PdfFile pdf(render_report_pdf(m, o).bytes);
        const int contents_page = std::max(page_of(pdf, "Table of Contents"), 1);
        const std::string contents = pdf.text(contents_page);
        const int start = page_of(pdf, "FINDINGS");
        if (!c.listed) {
            EXPECT_EQ(start, 0);
            EXPECT_EQ(contents.find("Observations & Findings"), std::string::npos) << contents;
            continue;
        }
        ASSERT_GT(start, contents_page);
        const std::regex entry(R"(0?3\.?\s+Observations & Findings\s+)" + std::to_string(start) +
                               R"(\b)");
        EXPECT_TRUE(std::regex_search(contents, entry)) << start << "\n" << contents;
    }
}

TEST(ReportMarkdown, ParsesTheReportsLineRules) {
    const auto blocks = parse_blocks("# Title\n"
                                     "- [x] Done\n"
                                     "  * nested **bold**\n"
                                     "\n"
                                     "[HIGH] Public IP exposed\n"
                                     "still the same paragraph\n"
                                     "3. a\n"
                                     "7. b\n"
                                     "> quoted `code`\n"
                                     "> - new line\n"
                                     "---\n"
                                     "| A | [B](http://x) |\n"
                                     "|:--|--:|\n"
                                     "| 1 |\n"
                                     "```\n"
                                     "raw **kept**\n");
    ASSERT_EQ(blocks.size(), 8u);
    EXPECT_EQ(blocks[0].kind, BlockKind::Heading);
    EXPECT_EQ(blocks[0].text, "Title");
    EXPECT_EQ(blocks[1].kind, BlockKind::Bullets);
    ASSERT_EQ(blocks[1].items.size(), 2u);
    EXPECT_EQ(blocks[1].items[0].text, "Done");
    EXPECT_EQ(blocks[1].items[1].text, "nested bold");
    EXPECT_EQ(blocks[1].items[1].level, 1);
    EXPECT_EQ(blocks[2].text, "Public IP exposed still the same paragraph");
    EXPECT_EQ(blocks[3].kind, BlockKind::Ordered);
    EXPECT_EQ(blocks[3].start, 3);
    EXPECT_EQ(blocks[3].items.size(), 2u);
    EXPECT_EQ(blocks[4].kind, BlockKind::Quote);
    EXPECT_EQ(blocks[4].text, "quoted code\n- new line");
    EXPECT_EQ(blocks[5].kind, BlockKind::Rule);
    EXPECT_EQ(blocks[6].kind, BlockKind::Table);
    EXPECT_EQ(blocks[6].headers, (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(blocks[6].rows.size(), 1u);
    EXPECT_EQ(blocks[6].rows[0], (std::vector<std::string>{"1"}));
    EXPECT_EQ(blocks[7].kind, BlockKind::Code);
    EXPECT_EQ(blocks[7].text, "raw **kept**");
}

} // namespace
