// Opens every screen with the demo project loaded, in both themes, and saves what the
// user would see under <build>/screenshots for review.
#include "core/migration/run_assessment.h"
#include "core/store/demo_seed.h"
#include "render/diagram_painter.h"
#include "ui/topology/topology_canvas.h"
#include "ui/ui_harness.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

// Seeds a demo project, drives the window to one address after another, and at each stop saves a
// picture and checks the layout the user would get. One harness per theme carries its store,
// window and toasts through the whole pass, so the steps build on each other: the migration result
// must exist before the migration table is measured, and the project is deleted last because the
// earlier steps open it. Window size is part of that shared state too, and is set again wherever a
// loop has left it small.
TEST(Screenshots, EveryScreenInBothThemes) {
    for (const auto preference : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        UiHarness ui(preference);
        store::load_demo_data(ui.store());
        // With a result shown, as a user sees the migration view after a run.
        migration::run_assessment(ui.store(), store::kDemoProjectId, {});
        const auto projects = ui.store().list_projects();
        // front() on an empty list is undefined, so a failed seed has to stop the test here.
        ASSERT_FALSE(projects.empty());
        const QString id = QString::fromStdString(projects.front().id);
        // Each pair is the file name's stem and the address to open. The list is rebuilt for each
        // theme because the id is read from that harness's own store.
        const std::pair<QString, QString> kScreens[] = {
            {"getting-started", "/getting-started"},
            {"dashboard", "/dashboard"},
            {"projects", "/projects"},
            {"project-new", "/projects/new"},
            {"project-overview", "/projects/" + id},
            {"project-resources", "/projects/" + id + "/resources"},
            {"project-upload", "/projects/" + id + "/upload"},
            {"project-migration", "/projects/" + id + "/migration"},
            {"project-topology", "/projects/" + id + "/topology"},
            {"project-summary", "/projects/" + id + "/summary"},
            {"project-documentation", "/projects/" + id + "/documentation"},
            {"project-export", "/projects/" + id + "/export"},
            {"move-rules", "/move-rules"},
            {"usage", "/usage"},
            {"reports", "/reports"},
            {"settings", "/settings"},
            {"unknown", "/nowhere"},
        };
        const QString theme = ui::theme_name(preference);
        // Looked up once and reused for all addresses and both sizes, which relies on the window
        // keeping this scroll area while the screens inside it change.
        auto* page = ui.window().findChild<QScrollArea*>("mainScroll");
        ASSERT_TRUE(page);
        for (const QSize size : {QSize(1280, 800), QSize(1024, 680)}) {
            // Keeps the two sizes from overwriting each other: 1280 wide saves
            // "<theme>-dashboard", 1024 wide saves "<theme>-dashboard-small".
            const QString suffix = size.width() == 1280 ? "" : "-small";
            const std::string where = theme.toStdString() + " " + std::to_string(size.width());
            for (const auto& [name, address] : kScreens) {
                // Scrolled down on the page before, as a user leaves a long one.
                page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
                // Resized before the address is opened, so the screen is built for the size it is
                // pictured at.
                ui.window().resize(size);
                ui.open(address);
                ui.settle();
                save_screenshot(&ui.window(), theme + "-" + name + suffix);
                // The bar was pushed to its maximum before the address was opened, so a value of 0
                // means that opening reset it. A page that fits has a maximum of 0 and passes
                // either way.
                EXPECT_EQ(page->verticalScrollBar()->value(), 0)
                    << where << " " << address.toStdString() << " opens scrolled";
                // A screen that fills the area scrolls by itself; the page is not shown then.
                if (page->isVisible())
                    EXPECT_EQ(page->horizontalScrollBar()->maximum(), 0)
                        << where << " " << address.toStdString() << " is wider than the window";
                else
                    EXPECT_LE(ui.screen()->minimumSizeHint().width(), ui.screen()->width())
                        << where << " " << address.toStdString() << " is wider than the window";
            }
            // The diagram takes most of the window, not a strip between panels.
            ui.open("/projects/" + id + "/topology");
            auto* topology = ui.screen()->findChild<ui::TopologyCanvas*>();
            ASSERT_TRUE(topology);
            // The scene may fill after the screen has opened; the fitted zoom of an empty scene
            // would say nothing about the labels.
            ASSERT_TRUE(wait_until([&] { return topology->scene()->items().size() > 0; }));
            ui.settle();
            // The viewport is the drawing area alone, without the view's frame and scroll bars.
            const QSize canvas = topology->viewport()->size();
            // The casts make both products and the division floating point. At 1280x800 the window
            // has 1,024,000 pixels, so a canvas of 1000x520 gives 0.51 and passes, while 1000x500
            // gives 0.49 and fails.
            const double share =
                double(canvas.width()) * canvas.height() / (double(size.width()) * size.height());
            EXPECT_GE(share, 0.5) << where << " canvas " << canvas.width() << "x"
                                  << canvas.height();
            // At the fitted zoom the resources carry their names, not only their icons.
            EXPECT_TRUE(render::labels_drawn(topology->zoom()))
                << where << " fitted zoom " << topology->zoom();
        }
        // The loop above ends at 1024x680; the pictures that follow carry no size suffix and
        // belong to the larger window.
        ui.window().resize(1280, 800);
        // Every tab of the upload screen, and the resources table below the fold.
        ui.open("/projects/" + id + "/upload");
        if (auto* tabs = ui.screen()->findChild<QTabWidget*>()) {
            for (int i = 0; i < tabs->count(); ++i) {
                tabs->setCurrentIndex(i);
                // Lets the newly chosen tab finish its layout before the picture is taken.
                ui.settle();
                save_screenshot(&ui.window(), theme + "-upload-tab-" + QString::number(i));
            }
        }
        for (const QSize size : {QSize(1280, 800), QSize(1024, 680)}) {
            ui.window().resize(size);
            ui.open("/dashboard"); // a fresh screen, with nothing selected yet
            ui.open("/projects/" + id + "/resources");
            if (auto* table = ui.screen()->findChild<QTableView*>()) {
                // Emitting the signal runs whatever is connected to a click on the first row,
                // without needing a mouse position in a table that may be scrolled out of view.
                emit table->clicked(table->model()->index(0, 0));
                ui.settle();
                save_screenshot(table->parentWidget(), theme + "-resources-table" +
                                                           (size.width() == 1280 ? "" : "-small"));
            }
        }
        // The classification table below the fold fits its card, its notes on screen.
        for (const QSize size : {QSize(1280, 800), QSize(1024, 680)}) {
            ui.window().resize(size);
            ui.open("/projects/" + id + "/migration");
            ui.settle();
            auto* table = ui.screen()->findChild<QTableView*>();
            ASSERT_TRUE(table);
            // A maximum of 0 means that all columns fit the viewport, so nothing has to be
            // scrolled sideways into view.
            EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0)
                << theme.toStdString() << " " << size.width();
            save_screenshot(table->parentWidget(),
                            theme + "-migration-table" + (size.width() == 1280 ? "" : "-small"));
        }
        ui.window().resize(1280, 800);
        // Dialogs and toasts over their screens.
        ui.open("/projects");
        ASSERT_TRUE(ui.click("Duplicate"));
        // Hidden dialogs can be among the children, hence the visibility test. The comma keeps
        // both the picture and reject() under that one condition; rejecting closes the dialog
        // without confirming it, so the next click meets the plain screen.
        for (auto* d : ui.screen()->findChildren<QDialog*>())
            if (d->isVisible()) save_screenshot(d, theme + "-dialog-duplicate"), d->reject();
        ASSERT_TRUE(ui.click("Delete"));
        // Rejected as well, so the demo project is still there until the store deletes it below.
        for (auto* d : ui.screen()->findChildren<QDialog*>())
            if (d->isVisible()) save_screenshot(d, theme + "-dialog-delete"), d->reject();
        ui.toasts().success("Project created");
        ui.toasts().error("The request timed out. Check your network connection.");
        ui.toasts().loading("Exporting...", {.description = "Documentation as PDF"});
        ui.toasts().info("Update available", {.action_label = "Install", .cancel_label = "Later"});
        ui.settle();
        save_screenshot(&ui.window(), theme + "-toasts");
        // Without this the toasts could still cover the empty screens pictured next.
        ui.toasts().dismiss_all();
        // Leaves the screens below without the demo project. The next theme is not affected, as it
        // starts with a new harness and its own seed.
        ui.store().delete_project(store::kDemoProjectId);
        ui.open("/dashboard");
        save_screenshot(&ui.window(), theme + "-dashboard-empty");
        ui.open("/projects");
        save_screenshot(&ui.window(), theme + "-projects-empty");
    }
}
