// The fourteen looks read back as a reader sees them: Letter pages in the look's own fonts,
// the covers' distinctive texts and contents lists, the side rail's contents without a
// cover, the margin letters of a section's tables, the stat tiles, and the user's accent.
#include "core/report/design_template.h"
#include "core/report/pdf_canvas.h"
#include "core/report/report_pdf.h"
#include "fixtures/pdf_text.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace vantrel;
using namespace vantrel::report;
using vantrel::testing::command_output;
using vantrel::testing::PdfFile;

namespace {

// Renders a small invented report in each look and reads the finished PDF back with command-line
// tools, so the tests see what ends up on the page and not the drawing calls. A model goes through
// render() into a PdfFile, whose text, fonts and page count are then compared with what the look
// promises. Text checks go through has(), which ignores white space but not case. Link areas are
// read from the raw bytes and colours from a page turned into an image, so pdftotext and pdftoppm
// must be installed.
const std::string kSentence = "The estate runs forty resources across two regions.";

// Section numbers start at 1 and appear in the key, the title and the order. Each section holds a
// heading, the known sentence, a quoted note and exactly one table, which the table letters
// checked below depend on.
ReportModel model(int sections, bool client = true) {
    ReportModel m;
    m.title = "Estate Handover";
    m.project_name = "Contoso Estate";
    if (client) m.client_name = "Contoso";
    m.generated_at = "2026-12-16, 10:00";
    m.report_type = "Technical Operations";
    // The amounts add up to the forty resources of the sentence, 21 + 12 + 5 + 2, and all differ,
    // so the three largest types are never a tie.
    m.resource_summary = {{"vm", "Virtual Machine", 21},
                          {"disk", "Managed Disk", 12},
                          {"vnet", "Virtual Network", 5},
                          {"kv", "Key Vault", 2}};
    m.findings = {{"Open port", "high", "Port 3389 is open to the internet.", "Network"}};
    // Titles run "Topic 1", "Topic 2" and so on, so "Topic 1" is also the start of "Topic 10";
    // checks on longer reports have to allow for that.
    for (int i = 1; i <= sections; ++i)
        m.sections.push_back({"k" + std::to_string(i), "Topic " + std::to_string(i),
                              "## Summary\n\n" + kSentence +
                                  "\n\n> Check the backups.\n\n| Name | Count |\n|---|---|\n| "
                                  "vm | 21 |\n",
                              i});
    return m;
}

// The default accent leaves a look in its own colours, as the pixel checks near the end show, so
// only a different value counts as the user's choice.
PdfFile render(const ReportModel& m, const std::string& id, bool cover = true,
               const std::string& accent = "#2563eb") {
    ExportOptions o;
    o.template_id = id;
    o.include_cover_page = cover;
    o.accent_color = accent;
    return PdfFile(render_report_pdf(m, o).bytes);
}

// Letter-spaced and rotated lines read back with spaces between their letters; the checks
// compare texts without any white space.
std::string squeezed(const std::string& s) {
    // Works byte by byte, which leaves UTF-8 intact because these four characters never occur
    // inside a longer sequence. The form feed is there because pdftotext ends each page with one.
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '\n' && c != '\t' && c != '\f') out += c;
    return out;
}

// Both sides are squeezed, so a text broken over two lines still matches. Word limits are lost
// too: "Topic 1" is found in "Topic 12".
bool has(const std::string& text, const std::string& what) {
    return squeezed(text).find(squeezed(what)) != std::string::npos;
}

// The text of a page (0: all pages) in reading order, rotated lines included.
std::string text_of(const PdfFile& pdf, int page = 0) {
    // Page 3 gives " -f 3 -l 3", the same first and last page; page 0 adds no range and reads the
    // whole file.
    const std::string range =
        page ? " -f " + std::to_string(page) + " -l " + std::to_string(page) : std::string();
    return command_output("pdftotext" + range + " '" + pdf.path().string() + "' -");
}

TEST(DesignTemplates, EachLookIsLetterSizedInItsOwnFontsWithItsCoverTexts) {
    const struct {
        const char* id;
        std::vector<const char*> fonts;
        const char* cover_text;
    } looks[] = {
        {"modern-technical", {"LiberationSans"}, "TECHNICAL OPERATIONS REPORT"},
        {"executive-classic", {"SourceSerif4", "SourceSans3"}, "12 sections"},
        {"swiss-minimal", {"LiberationSans"}, "Classification"},
        {"technical-mono", {"IBMPlexSans", "IBMPlexMono"}, "CONTENTS / 12 SECTIONS"},
        {"editorial-warm", {"Newsreader", "SourceSans3"}, "A full technical review prepared for"},
        {"bold-contrast", {"Archivo-Black", "Archivo"}, "FINDINGS"},
        {"ledger-green", {"Lora", "LibreFranklin"}, "PREPARED BY"},
        {"soft-modern", {"LibreFranklin"}, "A clear picture of Contoso Estate"},
        {"sidebar-rail", {"LibreFranklin-Black"}, "Topic 12"},
        {"slate-grid", {"SpaceGrotesk"}, "RESOURCES"},
        {"ink-signal", {"Archivo"}, "CLASSIFICATION"},
        {"field-manual", {"IBMPlexSans", "IBMPlexMono"}, "/ OPS-MANUAL"},
        {"kpi-dashboard", {"LibreFranklin"}, "IN THIS REPORT"},
        {"formal-audit", {"SourceSerif4", "SourceSans3"}, "DOCUMENT CONTROL"},
    };
    // A new look fails here until it gets a row in the table above.
    ASSERT_EQ(std::size(looks), design_templates().size());
    // Twelve sections, because several of the expected cover texts name that number or the last
    // topic.
    const ReportModel m = model(12);
    for (const auto& look : looks) {
        SCOPED_TRACE(look.id);
        const PdfFile pdf = render(m, look.id);
        EXPECT_TRUE(has(pdf.info(), "Page size: 612 x 792 pts (letter)")) << pdf.info();
        const std::string fonts = pdf.fonts();
        for (const char* f : look.fonts)
            EXPECT_TRUE(has(fonts, f)) << fonts;
        // These two looks use Liberation Sans by design. In the others a Liberation font means
        // that a bundled font was not found and a substitute was drawn.
        if (std::string(look.id) != "modern-technical" && std::string(look.id) != "swiss-minimal") {
            EXPECT_FALSE(has(fonts, "Liberation")) << "nothing falls back\n" << fonts;
        }
        EXPECT_TRUE(has(pdf.text(1), look.cover_text)) << pdf.text(1);
        EXPECT_TRUE(has(pdf.text(), kSentence));
    }
}

// The page on which a text first appears, 0 when none.
int page_of(const PdfFile& pdf, const std::string& what, int from = 1) {
    // The start page lets callers skip the cover, which may list the same titles as the sections
    // themselves.
    for (int p = from; p <= pdf.pages(); ++p)
        if (has(pdf.text(p), what)) return p;
    return 0;
}

// The link areas of a PDF as cairo writes them: "/Rect [ x1 y1 x2 y2 ]".
std::vector<std::array<double, 4>> link_rects(const std::string& raw) {
    std::vector<std::array<double, 4>> out;
    // Searches the raw bytes, so it sees only link entries that are stored uncompressed.
    for (auto at = raw.find("/Rect ["); at != std::string::npos; at = raw.find("/Rect [", at + 1)) {
        // Skips the seven characters of "/Rect [". Eighty more are enough for four numbers and
        // keep each copy short.
        std::istringstream in(raw.substr(at + 7, 80));
        std::array<double, 4> r{};
        // An entry that does not yield four numbers is left out.
        if (in >> r[0] >> r[1] >> r[2] >> r[3]) out.push_back(r);
    }
    return out;
}

TEST(DesignTemplates, CoverContentsListFourteenSectionsWithTheirStartPages) {
    const ReportModel m = model(15);
    for (const char* id : {"technical-mono", "kpi-dashboard"}) {
        SCOPED_TRACE(id);
        ExportOptions o;
        o.template_id = id;
        // The bytes are kept because they are used twice, for the link search and for reading the
        // text.
        const std::string raw = render_report_pdf(m, o).bytes;
        const auto rects = link_rects(raw);
        // Links are counted over the whole file, so one on any other page would also change this
        // number.
        ASSERT_EQ(rects.size(), 14u) << "one link per listed section";
        for (std::size_t a = 0; a < rects.size(); ++a)
            for (std::size_t b = a + 1; b < rects.size(); ++b) {
                // cairo writes whole points: a shared edge may round one point over.
                const auto& [p, q] = std::pair{rects[a], rects[b]};
                // Two rectangles are apart when one lies wholly left, right, below or above the
                // other, with one point of slack. If one ends at height 120, the next may start at
                // 119 (120 <= 119 + 1), while a start at 118 counts as an overlap.
                const bool apart =
                    p[2] <= q[0] + 1 || q[2] <= p[0] + 1 || p[3] <= q[1] + 1 || q[3] <= p[1] + 1;
                EXPECT_TRUE(apart) << "links " << a << " and " << b << " overlap";
            }
        const PdfFile pdf(raw);
        const std::string cover = pdf.text(1);
        EXPECT_EQ(page_of(pdf, "Table of Contents"), 0) << "the cover holds the contents";
        for (int i = 1; i <= 14; ++i) {
            const std::string title = "Topic " + std::to_string(i);
            // Searches from page 2, since page 1 is the cover that lists the title.
            const int start = page_of(pdf, title, 2);
            ASSERT_GT(start, 1) << title;
            // The trailing space keeps "Topic 1" from matching "Topic 10" in the list, which is
            // why this uses plain find and not has().
            const auto at = cover.find(title + " ");
            ASSERT_NE(at, std::string::npos) << title << "\n" << cover;
            const std::string rest = cover.substr(at + title.size(), 120);
            // Cut at the line's end, so that a page number from the next entry cannot satisfy the
            // check. Without a line break the whole piece is used.
            EXPECT_TRUE(has(rest.substr(0, rest.find('\n')), " " + std::to_string(start)))
                << title << " starts on " << start << "\n"
                << cover;
        }
        EXPECT_FALSE(has(cover, "Topic 15")) << "a fifteenth section is not listed";
    }
    // The heading gives the full number of sections, although only fourteen are listed.
    EXPECT_TRUE(has(render(m, "technical-mono").text(1), "CONTENTS / 15 SECTIONS"));
}

TEST(DesignTemplates, CoversWithoutAClientOrLogoFallBack) {
    const ReportModel m = model(2, false);
    const std::string editorial = render(m, "editorial-warm").text(1);
    EXPECT_TRUE(has(editorial, "A full technical review of Contoso Estate.")) << editorial;
    const std::string audit = render(m, "formal-audit").text(1);
    for (const char* row : {"Project", "Contoso Estate", "Issue date", "2026-12-16, 10:00",
                            "Prepared by", "Distribution", "Internal & named client contacts only",
                            "UNAUTHORIZED DISTRIBUTION PROHIBITED", "CONFIDENTIAL"})
        EXPECT_TRUE(has(audit, row)) << row << "\n" << audit;
    // The Client label stays and a dash stands in for the missing name.
    EXPECT_TRUE(has(audit, "Client") && has(audit, "\u2014")) << audit;
    EXPECT_FALSE(has(audit, "Contoso Estate \u2014 Contoso")) << "no client on the project line";
}

TEST(DesignTemplates, SidebarRailWithoutCoverDrawsRailAndContentsFromPageOne) {
    ReportModel m = model(3);
    // Long enough to be cut in the rail, and placed second so that the first section still shows
    // an uncut label.
    m.sections[1].title = "A section title far too long for the rail that runs down the page edge";
    const PdfFile pdf = render(m, "sidebar-rail", false);
    const std::string first = pdf.text(1);
    EXPECT_TRUE(has(first, "Table of Contents")) << first;
    EXPECT_TRUE(has(first, "1/")) << "the rail's page number from page 1\n" << first;
    // Uses text_of because the rail's labels are rotated.
    const std::string all = text_of(pdf);
    EXPECT_TRUE(has(all, "SECTION 1 \u2014 TOPIC 1"));
    // The limit applies to the title without the "SECTION 2" prefix: up to "DOWN" it has 56
    // characters and the following space is the 57th. That space disappears in the comparison.
    EXPECT_TRUE(has(all, "SECTION 2 \u2014 A SECTION TITLE FAR TOO LONG FOR THE RAIL THAT RUNS "
                         "DOWN\u2026"))
        << "cut to 57 characters plus an ellipsis";
}

TEST(DesignTemplates, FieldManualLettersASectionsTables) {
    ReportModel m = model(2);
    // Three tables separated by text and by blank lines, to show that letters count tables through
    // the section whatever stands between them.
    m.sections[0].content = "| A | B |\n|---|---|\n| 1 | 2 |\n\nText.\n\n| C | D |\n|---|---|\n| 3 "
                            "| 4 |\n\n| E | F |\n|---|---|\n| 5 | 6 |\n";
    const std::string all = render(m, "field-manual").text();
    // Section 2 keeps its single table from model(), so 2-A shows that the letters start again in
    // each section.
    for (const char* note : {"SEC. 1", "TBL. 1-A", "TBL. 1-B", "TBL. 1-C", "SEC. 2", "TBL. 2-A"})
        EXPECT_TRUE(has(all, note)) << note;
    EXPECT_FALSE(has(all, "TBL. 1-D"));
}

TEST(DesignTemplates, KpiDashboardShowsTheThreeLargestTypesAsTiles) {
    const PdfFile pdf = render(model(2), "kpi-dashboard");
    // Searched from page 2 because the cover's contents list names the topic too.
    const int first = page_of(pdf, "Topic 1", 2);
    ASSERT_GT(first, 1);
    const std::string page = pdf.text(first);
    // Tile labels are in capitals and has() respects case, so the names cannot be confused with
    // other spellings on the page.
    for (const char* tile : {"VIRTUAL MACHINE", "21", "MANAGED DISK", "12", "VIRTUAL NETWORK"})
        EXPECT_TRUE(has(page, tile)) << tile << "\n" << page;
    EXPECT_FALSE(has(page, "KEY VAULT")) << "only three tiles";
    EXPECT_FALSE(has(pdf.text(page_of(pdf, "Topic 2", 2)), "VIRTUAL MACHINE"))
        << "tiles only in the first section";
}

// The colour of one pixel of a page rendered at 150 dpi, as "#rrggbb".
std::string pixel(const PdfFile& pdf, int page, double x_mm, double y_mm) {
    const auto base = pdf.path().parent_path() / "px";
    // With -singlefile pdftoppm writes exactly px.ppm, without a page number in the name. Each
    // call overwrites the image of the one before.
    command_output("pdftoppm -r 150 -singlefile -f " + std::to_string(page) + " -l " +
                   std::to_string(page) + " '" + pdf.path().string() + "' '" + base.string() + "'");
    std::ifstream in(base.string() + ".ppm", std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    in >> magic >> w >> h >> max;
    // Exactly one white-space byte separates the header from the pixel data. Leaving it in would
    // shift every colour by one byte.
    in.get();
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    // Millimetres to inches to pixels at 150 dpi, rounded down: 18 mm gives column 106 and 89 mm
    // gives row 525.
    const auto x = static_cast<std::size_t>(x_mm / 25.4 * 150);
    const auto y = static_cast<std::size_t>(y_mm / 25.4 * 150);
    // Rows are stored one after another with three bytes per pixel. A Letter page is 1275 pixels
    // wide here, so that point starts at byte (525 * 1275 + 106) * 3 = 2008443.
    const std::size_t at = (y * static_cast<std::size_t>(w) + x) * 3;
    // A failed conversion or a point off the page gives "?", which equals no colour, so the
    // calling check fails and shows it.
    if (magic != "P6" || at + 2 >= data.size()) return "?";
    char out[8];
    // The casts matter where char is signed: a byte above 127 would turn negative and print as
    // more than two digits. Eight bytes hold "#", six digits and the closing zero.
    std::snprintf(out, sizeof out, "#%02x%02x%02x", static_cast<unsigned char>(data[at]),
                  static_cast<unsigned char>(data[at + 1]),
                  static_cast<unsigned char>(data[at + 2]));
    return out;
}

// Each look is rendered with and without a chosen accent, and the same points are read both times.
// The second rendering proves that the points lie on two areas whose own colours differ.
TEST(DesignTemplates, TheUserAccentReplacesPrimaryAndAccent) {
    const ReportModel m = model(2);
    const PdfFile bold = render(m, "bold-contrast", true, "#aa3300");
    EXPECT_EQ(pixel(bold, 1, 18, 89), "#aa3300") << "the accent label box";
    EXPECT_EQ(pixel(bold, 2, 100, 3), "#aa3300") << "the primary header band";
    const PdfFile plain = render(m, "bold-contrast");
    EXPECT_EQ(pixel(plain, 1, 18, 89), "#d8f34e");
    EXPECT_EQ(pixel(plain, 2, 100, 3), "#16161a");

    const PdfFile ledger = render(m, "ledger-green", true, "#aa3300");
    EXPECT_EQ(pixel(ledger, 1, 100, 1), "#aa3300") << "the primary band";
    // The second band is thin, so the point is chosen closely: 2.45 mm is pixel row 14, while 1 mm
    // in the band above is row 5.
    EXPECT_EQ(pixel(ledger, 1, 100, 2.45), "#aa3300") << "the accent band under it";
    const PdfFile green = render(m, "ledger-green");
    EXPECT_EQ(pixel(green, 1, 100, 1), "#1e4d3b");
    EXPECT_EQ(pixel(green, 1, 100, 2.45), "#b39a4a");
}

TEST(DesignTemplates, BundledFamiliesResolveToTheBundledFaces) {
    for (const auto& t : design_templates())
        for (const std::string& family : {t.heading_font, t.body_font, t.label_font.value_or("")}) {
            if (family.empty()) continue;
            for (bool bold : {false, true}) {
                FontSpec f;
                f.family = family;
                f.bold = bold;
                const std::string file = report_font_file(f);
                // Checks the folder and not the file name, so a family that resolves to a font
                // installed on the system fails.
                EXPECT_TRUE(has(file, "/assets/fonts/")) << family << " " << bold << ": " << file;
            }
        }
    // Bold alone is not enough for the heaviest face; the third value selects it.
    FontSpec black{"Archivo", true, true};
    EXPECT_TRUE(has(report_font_file(black), "Archivo_900Black.ttf"));
    FontSpec italic{"Lora", false, false, true};
    EXPECT_TRUE(has(report_font_file(italic), "Lora_400Regular_Italic.ttf"));
}

} // namespace
