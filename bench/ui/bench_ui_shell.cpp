// The shell's own costs: the projects list read behind "/projects" at 1,000 projects (on
// a worker's connection, as the screen runs it), the dashboard read, and opening screens
// in the window (UI-thread work per navigation).
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"
#include "ui/async/worker.h"
#include "ui/route_list.h"
#include "ui/shell/main_window.h"
#include "ui/shell/theme.h"

#include <QApplication>
#include <QSettings>
#include <SQLiteCpp/Transaction.h>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

// Gives the theme a constant answer about dark mode, so the desktop setting of the machine has no
// influence on what gets painted.
class StaticScheme : public ui::SchemeSource {
public:
    bool prefers_dark() const override { return false; }
};

// One transaction spans all the inserts, because SQLite otherwise commits each write on its own,
// which makes 1,000 projects slow to set up. If an insert throws, the transaction rolls back when
// tx is destroyed.
void fill(testing::TestDb& db, int projects) {
    SQLite::Transaction tx(db.db());
    for (int i = 0; i < projects; ++i)
        db.store().create_project({"Project " + std::to_string(i), std::string("Client"), "azure",
                                   "inherited", std::string("Notes")});
    tx.commit();
}

void BM_ListProjects(benchmark::State& state) {
    testing::TestDb db;
    fill(db, static_cast<int>(state.range(0)));
    // A second connection to the same file; it sees the projects because fill() has committed
    // them.
    auto worker_db = host::db::connect(db.path());
    store::Store store(*worker_db);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.list_projects());
    // Turns the result into projects per second: 50 iterations at 1,000 projects count as 50,000
    // items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListProjects)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_DashboardStats(benchmark::State& state) {
    testing::TestDb db;
    fill(db, static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(db.store().dashboard_stats());
}
BENCHMARK(BM_DashboardStats)->Arg(1000)->Unit(benchmark::kMillisecond);

// UI-thread time from navigate() to the screen being built and its data shown.
void BM_OpenScreen(benchmark::State& state, const char* address, int projects) {
    testing::TestDb db;
    fill(db, projects);
    testing::TempDir dir;
    QSettings settings(QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat);
    StaticScheme scheme;
    ui::Theme theme(settings, scheme);
    theme.apply();
    ui::Worker worker(host::db::connection_factory(db.path()));
    host::secrets::MemorySecretStore secrets;
    host::NativeHost native(secrets, {});
    ui::RouteTable routes;
    ui::add_all_routes(routes);
    ui::MainWindow window(db.store(), worker, native, theme, std::move(routes));
    window.show();
    for (auto _ : state) {
        window.navigate(address);
        // This wait lies inside the timed part, so wall time includes the worker's read as well as
        // the UI thread's own work.
        worker.wait_idle();
        QApplication::sendPostedEvents(); // the loader's result, and with it the first cards
        state.PauseTiming();
        // Leaves the measured screen, so that the next pass has to open it again; the events this
        // causes are drained while the clock is stopped.
        window.navigate("/getting-started");
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(BM_OpenScreen, dashboard, "/dashboard", 1000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenScreen, projects_list_empty, "/projects", 0)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenScreen, projects_list_first_batch, "/projects", 1000)
    ->Unit(benchmark::kMillisecond);

} // namespace
