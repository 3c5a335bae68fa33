// The dashboard's figures and recent projects from a real database, and its failure state.
#include "core/store/demo_seed.h"
#include "ui/dashboard/dashboard_screen.h"
#include "ui/ui_harness.h"

#include <QMouseEvent>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Writes both columns directly in SQL, so a test decides how recent a project is instead of
// depending on the clock. The bind numbers follow the question marks, with the id last.
void set_status(TestDb& db, const std::string& id, const std::string& status,
                const std::string& updated_at) {
    SQLite::Statement st(db.db(), "UPDATE projects SET status = ?, updated_at = ? WHERE id = ?");
    st.bind(1, status);
    st.bind(2, updated_at);
    st.bind(3, id);
    st.exec();
}

} // namespace

TEST(DashboardScreen, FiguresAndTheFiveMostRecentProjects) {
    UiHarness ui;
    // The returned count is kept because the demo project is the only one here with resources, so
    // it must equal the dashboard's total.
    const auto demo_resources = store::load_demo_data(ui.store());
    // A January date makes the demo project older than the six February ones below, which keeps it
    // out of the recent list.
    set_status(ui.db(), store::kDemoProjectId, "ingesting", "2026-01-01 00:00:00");
    const char* kStatuses[] = {"documented", "exported", "created",
                               "analyzed",   "failed",   "created"};
    // The day runs from 10 to 15 and ends each project's name as well as setting its date, so
    // "created15" is the newest and "documented10" the oldest of the six.
    int day = 10;
    for (const char* status : kStatuses) {
        const auto p = ui.store().create_project(
            {std::string("Project ") + status + std::to_string(day), {}, "azure", "inherited", {}});
        // The day is advanced only here, after the name was built from it, so name and date agree.
        set_status(ui.db(), p.id, status, "2026-02-" + std::to_string(day++) + " 08:00:00");
    }
    ui.open("/dashboard");
    auto* screen = qobject_cast<ui::dashboard::DashboardScreen*>(ui.screen());
    ASSERT_NE(screen, nullptr);
    // Six projects from the loop plus the demo project.
    EXPECT_EQ(screen->figure("Total Projects"), "7");
    EXPECT_EQ(screen->figure("Discovered Resources"), QString::number(demo_resources));
    EXPECT_EQ(screen->figure("Docs Generated"), "2"); // "documented" and "exported"

    const QStringList texts = label_texts(ui.screen());
    EXPECT_TRUE(texts.contains("Project created15"));
    EXPECT_TRUE(texts.contains("Project documented10") == false); // sixth newest: not shown
    // The demo project is seventh by date, yet it still counts in the figures above.
    EXPECT_FALSE(texts.contains("Contoso Azure Migration"));
    EXPECT_TRUE(texts.contains(QStringLiteral("No client \u00b7 0 resources")));
    EXPECT_TRUE(texts.contains("Failed"));
    EXPECT_TRUE(texts.contains("Exported"));
    EXPECT_EQ(ui.screen()->findChildren<QWidget*>("recentProject").size(), 5);
}

TEST(DashboardScreen, ARowShowsClientAndResourcesAndOpensTheProject) {
    UiHarness ui;
    const auto n = store::load_demo_data(ui.store());
    ui.open("/dashboard");
    EXPECT_TRUE(label_texts(ui.screen())
                    .contains(QStringLiteral("Contoso Ltd \u00b7 %1 resources").arg(n)));
    auto rows = ui.screen()->findChildren<QWidget*>("recentProject");
    ASSERT_EQ(rows.size(), 1);
    // Only a release is sent, with no press before it, so the row has to open on the release
    // alone. The event can live on the stack because sendEvent delivers it before returning.
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows[0], &press);
    ui.settle();
    EXPECT_EQ(ui.window().address(), QStringLiteral("/projects/") + store::kDemoProjectId);
}

TEST(DashboardScreen, EmptyWorkspaceInvitesTheFirstProject) {
    UiHarness ui;
    ui.open("/dashboard");
    auto* screen = qobject_cast<ui::dashboard::DashboardScreen*>(ui.screen());
    EXPECT_EQ(screen->figure("Total Projects"), "0");
    EXPECT_TRUE(label_texts(ui.screen()).contains("No projects yet"));
    ASSERT_TRUE(ui.click("Create your first project"));
    EXPECT_EQ(ui.window().address(), "/projects/new");
}

TEST(DashboardScreen, AFailedReadShowsDashesAndRetries) {
    UiHarness ui;
    // Renaming the table makes a real query fail while keeping its rows and columns, so the
    // failure can be undone later in the test.
    ui.db().db().exec("ALTER TABLE resources RENAME TO resources_away");
    ui.open("/dashboard");
    auto* screen = qobject_cast<ui::dashboard::DashboardScreen*>(ui.screen());
    // The projects table is still readable, but one failed query turns this figure into a dash
    // too. A 0 would look like an empty workspace.
    EXPECT_EQ(screen->figure("Total Projects"), QStringLiteral("\u2014"));
    EXPECT_EQ(screen->figure("Docs Generated"), QStringLiteral("\u2014"));
    const QStringList texts = label_texts(ui.screen());
    EXPECT_TRUE(texts.contains("Couldn't load dashboard data"));
    EXPECT_TRUE(texts.contains("no such table: resources"));
    // The table must be back before Retry is clicked, or the second read fails like the first.
    ui.db().db().exec("ALTER TABLE resources_away RENAME TO resources");
    ASSERT_TRUE(ui.click("Retry"));
    // The screen pointer from before the click is used again, so Retry has to reload in place. The
    // count is now a real 0, not a dash.
    EXPECT_EQ(screen->figure("Total Projects"), "0");
}
