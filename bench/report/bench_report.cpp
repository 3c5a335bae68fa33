// The professional PDF of a large estate: 12 sections of long Markdown with tables and code,
// 500 findings and a 5,000-row appendix (about 200 pages). Counters: pages, file size in
// bytes and the process's peak resident memory in MB.
#include "core/report/design_template.h"
#include "core/report/report_pdf.h"
#include "report/report_generator.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace vantrel::report;

namespace {

void BM_LargeReport(benchmark::State& state) {
    const ReportModel model = vantrel::bench::large_report();
    const ExportOptions options = vantrel::bench::large_report_options();
    RenderedReport out;
    for (auto _ : state) {
        out = render_report_pdf(model, options);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["pages"] = out.pages;
    state.counters["bytes"] = static_cast<double>(out.bytes.size());
    state.counters["peak_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}
BENCHMARK(BM_LargeReport)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same report in each look (argument: the look's place in the picker), to set every
// template beside the modern one on the same machine state.
void BM_LargeReportLook(benchmark::State& state) {
    const auto& look = design_templates().at(static_cast<std::size_t>(state.range(0)));
    state.SetLabel(look.id);
    const ReportModel model = vantrel::bench::large_report();
    ExportOptions options = vantrel::bench::large_report_options();
    options.template_id = look.id;
    RenderedReport out;
    for (auto _ : state) {
        out = render_report_pdf(model, options);
        benchmark::DoNotOptimize(out.bytes.data());
    }
    state.counters["pages"] = out.pages;
    state.counters["bytes"] = static_cast<double>(out.bytes.size());
}
BENCHMARK(BM_LargeReportLook)
    ->DenseRange(0, static_cast<int>(design_templates().size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
