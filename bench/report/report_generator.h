// The large report the benchmarks render: 12 sections of long Markdown with a table and a
// code block each, 500 findings and a 5,000-row appendix (about 250 pages).
#pragma once

#include "core/report/report_model.h"

namespace vantrel::bench {

report::ReportModel large_report();
// Its export options: the defaults with the appendix on.
report::ExportOptions large_report_options();

} // namespace vantrel::bench
