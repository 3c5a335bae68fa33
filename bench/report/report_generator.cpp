/*
 * Builds a fixed, oversized report model and the export options that go with it; the callers pass
 * both to the PDF renderer. All content comes from loop counters and literals, including the
 * generation time, so each call returns an equal model and timings stay comparable. Changing a
 * loop bound changes the page count and the meaning of earlier results.
 */
#include "report/report_generator.h"

#include <string>

namespace vantrel::bench {

using namespace report;

ReportModel large_report() {
    ReportModel m;
    m.title = "Contoso Estate Handover";
    m.project_name = "Contoso";
    m.client_name = "Contoso Ltd";
    m.generated_at = "2026-12-16, 10:00";
    m.report_type = "Technical Operations";
    for (int s = 1; s <= 12; ++s) {
        std::string md = "## Context\n\n";
        for (int p = 0; p < 12; ++p)
            md += "The workloads in this part of the estate run in two regions with a shared hub "
                  "network, private endpoints for the data services and a **central** log "
                  "workspace; paragraph " +
                  std::to_string(p) + " lists what the operations team must know.\n\n";
        md += "| Resource | Type | Group | Location |\n|---|---|---|---|\n";
        for (int r = 0; r < 40; ++r)
            md += "| app-" + std::to_string(s) + "-" + std::to_string(r) +
                  " | App Service | rg-app | westeurope |\n";
        // The empty line ends the table before the code block opens.
        md += "\n```\n";
        for (int c = 0; c < 30; ++c)
            md += "az resource show --ids /subscriptions/0000/resourceGroups/rg-app/providers/x/" +
                  std::to_string(c) + "\n";
        md += "```\n\n- first point\n- second point with `code`\n> A note for the reader.\n";
        // The section number also serves as the last field, so it rises in step with the order of
        // insertion.
        m.sections.push_back({"s" + std::to_string(s), "Section " + std::to_string(s), md, s});
    }
    const char* severities[] = {"critical", "high", "medium", "low", "info"};
    // Severities rotate, giving 100 findings each: finding 4 is info and finding 5 is critical
    // again.
    for (int f = 0; f < 500; ++f)
        m.findings.push_back(
            {"Finding " + std::to_string(f) + ": storage account allows public access",
             severities[f % 5],
             "The account accepts requests from any network; restrict it to the "
             "virtual network and private endpoints.",
             "Security"});
    // The remainder spreads the rows over 40 groups of 125.
    for (int r = 0; r < 5000; ++r)
        m.appendix_resources.push_back({"resource-" + std::to_string(r), "Virtual Machine",
                                        "rg-" + std::to_string(r % 40), "westeurope",
                                        "Production"});
    return m;
}

ExportOptions large_report_options() {
    ExportOptions options;
    options.include_appendix = true;
    return options;
}

} // namespace vantrel::bench
