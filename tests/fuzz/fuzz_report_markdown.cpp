// The report's Markdown reading and drawing over arbitrary text: block parsing, the simple
// PDF's simplification, and a whole report laid out from the text as one section.
#include "core/report/markdown_blocks.h"
#include "core/report/report_pdf.h"
#include "core/report/simple_pdf.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vantrel::report::parse_blocks(text);
    vantrel::report::simplify_markdown(text);
    if (size <= 8192) {
        vantrel::report::ReportModel model;
        model.title = text.substr(0, 64);
        model.sections.push_back({"s", text.substr(0, 32), text, 1});
        model.findings.push_back({text.substr(0, 200), "high", text, text.substr(0, 16)});
        vantrel::report::render_report_pdf(model, {});
    }
    return 0;
}
