// The Move Rules page per keystroke: the search over every rule and the shown rule views
// updated, UI-thread time until the frame can be painted.
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"
#include "ui/async/worker.h"
#include "ui/migration/move_rules_screen.h"
#include "ui/route_list.h"
#include "ui/shell/main_window.h"
#include "ui/shell/theme.h"

#include <QApplication>
#include <QLineEdit>
#include <QSettings>
#include <benchmark/benchmark.h>

using namespace vantrel;

namespace {

class StaticScheme : public ui::SchemeSource {
public:
    bool prefers_dark() const override { return false; }
};

struct Window {
    testing::TestDb db;
    testing::TempDir dir;
    QSettings settings{QString::fromStdString((dir / "s.ini").string()), QSettings::IniFormat};
    StaticScheme scheme;
    ui::Theme theme{settings, scheme};
    ui::Worker worker{host::db::connection_factory(db.path())};
    host::secrets::MemorySecretStore secrets;
    host::NativeHost native{secrets, {}};
    std::unique_ptr<ui::MainWindow> window;

    Window() {
        theme.apply();
        ui::RouteTable routes;
        ui::add_all_routes(routes);
        window =
            std::make_unique<ui::MainWindow>(db.store(), worker, native, theme, std::move(routes));
        window->resize(1400, 900);
        window->show();
    }
};

void BM_OpenMoveRules(benchmark::State& state) {
    Window w;
    for (auto _ : state) {
        w.window->navigate("/move-rules");
        QApplication::processEvents();
        state.PauseTiming();
        w.window->navigate("/getting-started");
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMoveRules)->Unit(benchmark::kMillisecond);

// Types a query one key at a time and clears it again; each iteration is one keystroke
// with its layout and paint.
void BM_MoveRulesKeystroke(benchmark::State& state) {
    Window w;
    w.window->navigate("/move-rules");
    QApplication::processEvents();
    auto* screen = dynamic_cast<ui::MoveRulesScreen*>(w.window->screen());
    const QString typed = "microsoft.network/virtual";
    // Let the page finish building the views it prepares in the background.
    for (int i = 0; i < 200; ++i)
        QApplication::processEvents();
    int at = 0;
    for (auto _ : state) {
        at = at % typed.size() + 1;
        screen->search()->setText(typed.left(at));
        QApplication::processEvents(); // layout and paint of the new list
    }
}
BENCHMARK(BM_MoveRulesKeystroke)->Unit(benchmark::kMillisecond);

} // namespace
