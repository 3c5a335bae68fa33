// Every sidebar item carries an icon of its own, in both navigation modes, drawn in the
// colour its text has: the accent when active, muted otherwise.
#include "core/store/demo_seed.h"
#include "ui/shell/nav_icons.h"
#include "ui/ui_harness.h"

#include <QPushButton>
#include <gtest/gtest.h>

#include <set>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The colour of an icon's fully covered pixels: the colour its strokes were drawn in.
QColor stroke_colour(const QIcon& icon) {
    const QImage image = icon.pixmap(32, 32).toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (const QColor c = image.pixelColor(x, y); c.alpha() == 255) return c;
    return {};
}

TEST(NavIcons, EveryItemHasItsOwnIconInItsTextColour) {
    for (const auto preference : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        UiHarness ui(preference);
        store::load_demo_data(ui.store());
        for (const QString& address :
             {QString("/dashboard"), QString("/projects/") + store::kDemoProjectId}) {
            ui.open(address);
            const ui::Sidebar& bar = ui.window().sidebar();
            QStringList labels = bar.item_labels();
            labels << "Settings";
            for (const QString& label : labels) {
                SCOPED_TRACE(label.toStdString());
                EXPECT_TRUE(ui::has_nav_icon(label));
                const QPushButton* button = bar.item_button(label);
                ASSERT_TRUE(button);
                ASSERT_FALSE(button->icon().isNull());
            }
            // The active item's icon is drawn in the accent colour, the others are muted.
            const QStringList active = bar.active_labels();
            ASSERT_EQ(active.size(), 1);
            const QColor accent = ui.theme().colours().primary;
            const QColor muted = ui.theme().colours().muted;
            for (const QString& label : labels) {
                const QColor c = stroke_colour(bar.item_button(label)->icon());
                EXPECT_EQ(c.name().toStdString(),
                          (active.contains(label) ? accent : muted).name().toStdString())
                    << label.toStdString();
            }
        }
    }
    // Distinct drawings: no two items share one.
    std::set<QByteArray> seen;
    for (const char* label :
         {"Getting Started", "Dashboard", "Projects", "Reports", "AI Usage", "Move Rules",
          "Overview", "Upload Data", "Resources", "Summary", "Documentation", "Export",
          "AI Analyst", "Topology Draft", "Migration Assessment", "Settings"}) {
        const QImage image = ui::nav_icon(label, Qt::black).pixmap(32, 32).toImage();
        EXPECT_TRUE(seen.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()),
                                           image.sizeInBytes()))
                        .second)
            << label;
    }
}

} // namespace
