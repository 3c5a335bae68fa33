// The plain exports (Markdown, simple PDF, migration CSV) and the export use cases: the
// file goes through the host's registered write, then the history row and the status.
#include "core/ai/report_templates.h"
#include "core/error.h"
#include "core/migration/assessment_json.h"
#include "core/migration/migration_csv.h"
#include "core/report/documentation_export.h"
#include "core/report/export_files.h"
#include "core/report/report_model.h"
#include "core/report/simple_pdf.h"
#include "fixtures/export_project.h"
#include "fixtures/file_bytes.h"
#include "fixtures/pdf_text.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::report;
using vantrel::testing::file_bytes;

namespace {

// The anchor is the trimmed title in lower case with punctuation dropped and each blank turned
// into its own hyphen. Runs are not collapsed: "Backup & Recovery" loses the "&", the two spaces
// around it stay, and the result is "backup--recovery". A tab counts as one blank, hyphens and
// underscores already in the title stay, and accented, Greek and Cyrillic letters are lowered too.
// An empty title gives an empty anchor.
TEST(MarkdownExport, AnchorsFollowTheTitle) {
    const struct {
        const char* title;
        const char* anchor;
    } cases[] = {
        {"Backup & Recovery", "backup--recovery"},
        {"  Executive Summary  ", "executive-summary"},
        {"Networking (Hub/Spoke)", "networking-hubspoke"},
        {"snake_case-and-dash", "snake_case-and-dash"},
        {"Tabs\tand  spaces", "tabs-and--spaces"},
        {"Zürich Übersicht", "zürich-übersicht"},
        {"Ωμέγα Сеть", "ωμέγα-сеть"},
        {"100% Uptime!", "100-uptime"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(markdown_anchor(c.title), c.anchor) << c.title;
}

// The whole file is compared as one string, so blank lines and rules count as much as the words.
// The rule after the last section is followed by a single newline, while between sections a blank
// line comes after it. The links in the contents have to carry the same anchors that
// markdown_anchor gives for the section titles.
TEST(MarkdownExport, WritesTheFileLineByLine) {
    DocumentationExport doc;
    doc.title = "Estate Handover";
    doc.project_name = "Contoso";
    doc.generated_at = "2026-12-16, 10:00";
    doc.sections = {{"Overview", "Text **as stored**."}, {"Backup & Recovery", "- one"}};
    // Rendered before client_name is set, so the full comparison also shows that a document with
    // no client gets no "Client" line at all, not an empty one.
    const std::string without_client = documentation_markdown(doc);
    EXPECT_EQ(without_client, "# Estate Handover\n"
                              "\n"
                              "**Project:** Contoso\n"
                              "**Generated:** 2026-12-16, 10:00\n"
                              "\n---\n\n"
                              "## Table of Contents\n"
                              "\n"
                              "- [Overview](#overview)\n"
                              "- [Backup & Recovery](#backup--recovery)\n"
                              "\n---\n\n"
                              "## Overview\n\nText **as stored**.\n\n---\n\n"
                              "## Backup & Recovery\n\n- one\n\n---\n");
    doc.client_name = "Fabrikam";
    // The search text spans three lines, which pins the place of the client line between project
    // and date as well as its presence.
    EXPECT_NE(documentation_markdown(doc).find("**Project:** Contoso\n**Client:** Fabrikam\n"
                                               "**Generated:**"),
              std::string::npos);
}

TEST(SimplePdf, PrintsTheSimplifiedTextWithoutPageChrome) {
    // Marks for headings, bold, italics and code go, but the line structure stays. The empty
    // middle cell of "| A | | B |" is dropped instead of leaving a double bar, the delimiter row
    // turns into an empty line, and the list item keeps its two leading spaces.
    EXPECT_EQ(simplify_markdown("## Heading\n**bold** and *it* and `code`\n| A | | B |\n"
                                "|---|:-:|---|\n  - item"),
              "Heading\nbold and it and code\nA  |  B\n\n  - item");
    DocumentationExport doc;
    doc.title = "Estate Handover";
    doc.project_name = "Contoso";
    doc.generated_at = "2026-12-16, 10:00";
    std::string long_text;
    // Eighty lines are more than one page takes, so this section has to run on to a second page.
    for (int i = 0; i < 80; ++i)
        long_text += "Line " + std::to_string(i) + "\n";
    doc.sections = {{"Overview", "### Summary\n| Tier | Count |\n|---|---|\n| Web | 3 |"},
                    {"Inventory", long_text}};
    const vantrel::testing::PdfFile pdf(render_simple_pdf(doc));
    // The cover, one page for the short section and two for the long one. The short section leaves
    // most of its page empty, so the sum holds only while a section starts on a fresh page; the
    // page numbers used below depend on it.
    EXPECT_EQ(pdf.pages(), 1 + 1 + 2);
    const std::string cover = pdf.text(1);
    EXPECT_NE(cover.find("Estate Handover"), std::string::npos);
    EXPECT_NE(cover.find("Project: Contoso"), std::string::npos);
    // No client was set, and the cover leaves the label out along with the value.
    EXPECT_EQ(cover.find("Client:"), std::string::npos);
    EXPECT_NE(cover.find("Generated: 2026-12-16, 10:00"), std::string::npos);
    // pdftotext closes up the two spaces either side of the bar.
    EXPECT_NE(pdf.text(2).find("Tier | Count"), std::string::npos) << pdf.text(2);
    EXPECT_EQ(pdf.text(2).find("###"), std::string::npos);
    EXPECT_NE(pdf.text(4).find("Line 79"), std::string::npos);
    EXPECT_EQ(pdf.text().find("Page "), std::string::npos);
}

// A cell starting with =, +, -, @, a tab or a carriage return gets a leading apostrophe, so a
// spreadsheet shows it as text instead of working it out. Quoting for commas, quotes and line
// breaks comes after that: "=a,b" first becomes '=a,b and is then wrapped, which puts the
// apostrophe inside the quotes. A leading tab is guarded but needs no quotes, a carriage return
// gets both.
TEST(MigrationCsv, GuardsFormulasAndQuotesCells) {
    const struct {
        const char* value;
        const char* cell;
    } cases[] = {
        {"=cmd|x", "'=cmd|x"},
        {"+1", "'+1"},
        {"-2", "'-2"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tx", "'\tx"},
        {"\rx", "\"'\rx\""},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=a,b", "\"'=a,b\""},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(migration::csv_cell(c.value), c.cell) << c.value;

    migration::AssessmentResult result;
    migration::AssessedResource r;
    r.resource_name = "=cmd|x";
    r.resource_type = "Microsoft.Compute/virtualMachines";
    r.classification = "supported";
    r.prerequisites = {"a", "b"};
    r.manual_review_notes = {"check, please"};
    result.resources.push_back(r);
    // Clears the lists filled for the first row; without this "a; b" and the note would show up in
    // the second row as well.
    r = {};
    r.resource_name = "web,1";
    r.resource_type = "app_service";
    r.classification = "no-such-class";
    r.dependency_group_id = "group-1";
    result.resources.push_back(r);
    const std::string csv = migration::assessment_csv(result);
    EXPECT_EQ(csv.substr(0, csv.find('\n')),
              "Resource Name,Resource Type,Classification,Dependency Group,Prerequisites,"
              "Limitations,Notes");
    EXPECT_NE(csv.find("\n'=cmd|x,"), std::string::npos) << csv;
    // Several prerequisites share one cell, joined by "; ", which needs no quotes. The empty cell
    // after them is Limitations, and the note is quoted because of its comma. The newline at the
    // end is there because another row follows.
    EXPECT_NE(csv.find(",a; b,,\"check, please\"\n"), std::string::npos) << csv;
    // The stored key app_service comes out as app-service, while a classification that is not
    // known is written as it stands. The three closing commas are the separators before the empty
    // Prerequisites, Limitations and Notes cells.
    EXPECT_NE(csv.find("\n\"web,1\",app-service,no-such-class,group-1,,,"), std::string::npos)
        << csv;
    // Rows are separated by newlines, not ended by them, so the text stops at the last cell.
    EXPECT_NE(csv.back(), '\n');
}

class ExportFilesTest : public vantrel::testing::ExportProject {
protected:
    // Two sections whose keys do not make up a report template, which the report type test below
    // relies on.
    void document() {
        db_.store().save_documentation(
            project_, "Estate Handover", std::nullopt,
            {{"overview", "Overview", "Hello.", 1}, {"security", "Security", "- [x] MFA", 2}});
    }

    // Runs an export and turns the result into text, so a refusal can be compared by its message.
    // Success gives "(saved)", which no expected message equals. Only Error is caught; another
    // exception leaves the helper and fails the test.
    std::string error_of(DocumentFormat f, const std::string& path) {
        try {
            export_documentation(db_.store(), host_, project_, f, path, {}, {});
        } catch (const Error& e) {
            return e.what();
        }
        return "(saved)";
    }
};

TEST_F(ExportFilesTest, SavesEachFormatAndRecordsIt) {
    // This has to run before document(), while the project still has nothing to export. The count
    // that follows shows that a failed export leaves no history row.
    EXPECT_EQ(error_of(DocumentFormat::Markdown, (out_ / "d.md").string()),
              "No documentation found. Generate documentation first.");
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 0);
    document();
    // Both PDF kinds are recorded as "pdf", so the history tells them apart by file path and not
    // by format.
    const struct {
        DocumentFormat format;
        const char* file;
        const char* history;
        const char* starts;
    } cases[] = {
        {DocumentFormat::Markdown, "documentation.md", "markdown", "# Estate Handover\n"},
        {DocumentFormat::SimplePdf, "documentation.pdf", "pdf", "%PDF-"},
        {DocumentFormat::ReportPdf, "report.pdf", "pdf", "%PDF-"},
    };
    for (const auto& c : cases) {
        const std::string path = (out_ / c.file).string();
        const auto outcome =
            export_documentation(db_.store(), host_, project_, c.format, path, {}, {});
        EXPECT_EQ(outcome.path, path);
        const std::string bytes = file_bytes(path);
        EXPECT_EQ(bytes.size(), outcome.bytes);
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix check.
        EXPECT_EQ(bytes.rfind(c.starts, 0), 0u) << c.file;
        // The row just written is expected at the front in each round, so the history has to list
        // the newest export first.
        EXPECT_EQ(db_.store().export_history().front().format, c.history);
        EXPECT_EQ(db_.store().export_history().front().file_path, path);
    }
    EXPECT_EQ(db_.store().get_project(project_).status, "exported");
    // Exporting again records a second row.
    export_documentation(db_.store(), host_, project_, DocumentFormat::Markdown,
                         (out_ / "documentation.md").string(), {}, {});
    // Three rows from the loop and one from the repeat. The path is the same as in the first
    // round, so rows count exports and not files.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 4);

    // A path the host refuses saves nothing and records nothing.
    EXPECT_EQ(error_of(DocumentFormat::Markdown, (out_ / "notes.txt").string()),
              "Export file extension is not allowed");
    EXPECT_EQ(error_of(DocumentFormat::Markdown, "relative.md"), "Export path must be absolute");
    // Still four after the two refusals above: the row is added only once the host has accepted
    // the path.
    EXPECT_EQ(db_.count("SELECT COUNT(*) FROM export_history"), 4);
}

// The type comes from the section keys of the stored documentation where they match a template,
// and from the options otherwise. The options are the same in both calls, so only the saved
// sections can cause the change from "Technical Operations" to "Executive Summary".
TEST_F(ExportFilesTest, TheReportTypeFollowsTheDocumentationsTemplate) {
    document();
    ExportOptions options;
    EXPECT_EQ(build_report_model(db_.store(), project_, options, "now").report_type,
              "Technical Operations")
        << "custom sections keep the export's own type";
    std::vector<store::SectionInput> executive;
    int order = 0;
    // Takes over the template's own keys and titles, so the sections match it completely. The
    // pre-increment numbers them from 1, as document() does.
    for (const auto& d : ai::find_template("template-executive")->sections)
        executive.push_back({d.key, d.title, "Text.", ++order});
    // The title names neither type, so the expected result cannot have been taken from it.
    db_.store().save_documentation(project_, "Board Summary", std::nullopt, executive);
    EXPECT_EQ(build_report_model(db_.store(), project_, options, "now").report_type,
              "Executive Summary");
}

TEST_F(ExportFilesTest, MigrationCsvNeedsAnAssessment) {
    const std::string path = (out_ / "migration-assessment.csv").string();
    try {
        export_migration_csv(db_.store(), host_, project_, path, {});
        FAIL() << "exported without an assessment";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), migration::kNoAssessment);
    }
    // The refused export must leave the status as it was when the project was created.
    EXPECT_EQ(db_.store().get_project(project_).status, "created");
    migration::AssessmentResult result;
    result.scenario = "different_subscription";
    result.complexity = "LOW";
    migration::AssessedResource r;
    r.resource_name = "vm-1";
    r.resource_type = "virtual_machine";
    r.classification = "supported";
    result.resources.push_back(r);
    // The scenario and complexity stand both in the row and in the JSON text. The export has only
    // this stored row to work from, so the resource reaches the CSV through the JSON.
    db_.store().add_assessment({project_,
                                "different_subscription",
                                {},
                                1,
                                1,
                                0,
                                0,
                                "LOW",
                                migration::to_json_text(result)});
    export_migration_csv(db_.store(), host_, project_, path, {});
    // Compares the file with the CSV made directly from the result in memory. They agree only if
    // the trip through JSON keeps every value the CSV shows and the host writes the bytes
    // unchanged.
    EXPECT_EQ(file_bytes(path), migration::assessment_csv(result));
    EXPECT_EQ(db_.store().export_history().front().format, "csv");
    EXPECT_EQ(db_.store().get_project(project_).status, "exported");
}

} // namespace
