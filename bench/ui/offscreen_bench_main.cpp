// The entry point of the screen benchmarks: an offscreen application with the program's own
// assets (fonts, icons, style) loaded, as the desktop program starts, then the benchmarks.
#include "ui/shell/assets.h"

#include <QApplication>
#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    vantrel::ui::load_assets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
