// The AI migration analysis as a PDF of its own: a US Letter page with a dark cover band,
// the report's "##"/"###" sections with body, bullets, rules, code boxes and tables, and
// the footer with page N of M. Drawn on the report engine's canvas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vantrel::report {

enum class AnalysisBlockKind { Body, Bullet, Rule, Code, Table };

struct AnalysisBlock {
    AnalysisBlockKind kind = AnalysisBlockKind::Body;
    std::string text; // body and bullet text without inline marks; code lines joined by "\n"
    std::vector<std::string> headers;
    std::vector<std::vector<std::string>> rows;
};

struct AnalysisSection {
    std::string heading; // empty for the text before the first heading
    std::vector<AnalysisBlock> blocks;
};

// Only "##" and "###" lines start sections; a "# Title" line is body text without its hashes.
std::vector<AnalysisSection> parse_analysis_sections(std::string_view report);

struct MigrationPdf {
    std::string bytes;
    int pages = 0;
};

// `date`: today's date as the user's locale writes it.
MigrationPdf render_migration_pdf(const std::string& project_name, const std::string& date,
                                  std::string_view report);

} // namespace vantrel::report
