// The window: addresses open their screens, the sidebar follows with the right mode and
// active items, the theme follows the desktop only while "system", and right-clicks
// open a menu only where text can be edited or is selected.
#include "ui/shell/context_menu_rule.h"
#include "ui/shell/sidebar.h"
#include "ui/ui_harness.h"
#include "ui/widgets/page_header.h"

#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

TEST(MainWindow, RootRedirectsToTheDashboardInPlace) {
    UiHarness ui;
    ui.open("/");
    EXPECT_EQ(ui.window().address(), "/dashboard");
    EXPECT_EQ(ui.window().route_pattern(), "/dashboard");
    EXPECT_FALSE(ui.window().back()); // "/" never entered the history
    EXPECT_EQ(ui.window().windowTitle(), "Vantrel");
    EXPECT_EQ(ui.window().minimumSize(), QSize(900, 600));
}

TEST(MainWindow, AddressesOpenScreensAndSetTheSidebar) {
    UiHarness ui;
    // Project addresses name a real project: some screens leave for the project list when
    // theirs is gone.
    const QString id = QString::fromStdString(
        ui.store().create_project({"Contoso", {}, "azure", "inherited", {}}).id);
    // One address and what the window must show for it. The word "abc" stands in for the real
    // project id, which is known only at run time.
    struct Case {
        const char* address;
        const char* pattern; // "" = no route: empty main area
        bool project_mode;
        QStringList active;
    };
    // The two modes meet under /projects: "/projects/new" stays in the global sidebar with
    // Projects active, while "/projects/abc" switches to the project sidebar with Overview active.
    const Case cases[] = {
        {"/getting-started", "/getting-started", false, {"Getting Started"}},
        {"/dashboard", "/dashboard", false, {"Dashboard"}},
        {"/projects", "/projects", false, {"Projects"}},
        {"/projects/new", "/projects/new", false, {"Projects"}},
        {"/reports", "/reports", false, {"Reports"}},
        {"/usage", "/usage", false, {"AI Usage"}},
        {"/move-rules", "/move-rules", false, {"Move Rules"}},
        {"/settings", "/settings", false, {"Settings"}},
        {"/projects/abc", "/projects/{projectId}", true, {"Overview"}},
        {"/projects/abc/resources", "/projects/{projectId}/resources", true, {"Resources"}},
        {"/projects/abc/upload", "/projects/{projectId}/upload", true, {"Upload Data"}},
        {"/projects/abc/summary", "/projects/{projectId}/summary", true, {"Summary"}},
        {"/projects/abc/migration",
         "/projects/{projectId}/migration",
         true,
         {"Migration Assessment"}},
        {"/projects/abc/topology", "/projects/{projectId}/topology", true, {"Topology Draft"}},
        {"/projects/abc/assistant", "/projects/{projectId}/assistant", true, {"AI Analyst"}},
        {"/projects/abc/documentation",
         "/projects/{projectId}/documentation",
         true,
         {"Documentation"}},
        {"/projects/abc/export", "/projects/{projectId}/export", true, {"Export"}},
        {"/nowhere", "", false, {}},
    };
    for (const auto& c : cases) {
        // The slash is part of the replaced text, so "/projects/abc/upload" becomes
        // "/projects/<id>/upload", and addresses without "/abc" pass through unchanged.
        ui.open(QString(c.address).replace("/abc", "/" + id));
        EXPECT_EQ(ui.window().route_pattern(), c.pattern) << c.address;
        EXPECT_EQ(ui.window().sidebar().project_mode(), c.project_mode) << c.address;
        EXPECT_EQ(ui.window().sidebar().active_labels(), c.active) << c.address;
        // Asserted rather than expected, because the next check dereferences the screen.
        ASSERT_NE(ui.screen(), nullptr) << c.address;
        // A known address always shows something; an unknown one an empty main area.
        EXPECT_EQ(ui.screen()->children().isEmpty(), !*c.pattern) << c.address;
    }
}

TEST(MainWindow, ProjectSidebarShowsTheNameOnlyForAnExistingProject) {
    UiHarness ui;
    const auto p = ui.store().create_project({"Contoso Takeover", {}, "azure", "inherited", {}});
    ui.open(QString::fromStdString("/projects/" + p.id + "/resources"));
    // The reference is used across all the later navigation, so this test relies on the window
    // keeping one sidebar and updating it in place.
    auto& sidebar = ui.window().sidebar();
    EXPECT_EQ(sidebar.project_name(), "Contoso Takeover");
    EXPECT_TRUE(sidebar.item_labels().contains("Migration Assessment"));
    EXPECT_NE(find_by_text<QPushButton>(&sidebar, QStringLiteral("All projects")), nullptr);

    ui.store().delete_project(p.id);
    // No row has this id. The sidebar must then fall back to the generic "Project" and not keep
    // "Contoso Takeover" from the screen before.
    ui.open("/projects/deleted-id");
    EXPECT_EQ(sidebar.project_name(), "Project");

    ui.open("/dashboard");
    EXPECT_FALSE(sidebar.project_mode());
    // Outside project mode the name is empty, not the generic "Project" used for an unknown id.
    EXPECT_EQ(sidebar.project_name(), "");
}

TEST(MainWindow, ALateProjectNameReadIsIgnored) {
    UiHarness ui;
    const auto a = ui.store().create_project({"Alpha", {}, "azure", "inherited", {}});
    const auto b = ui.store().create_project({"Beta", {}, "azure", "inherited", {}});
    // Both reads are queued before either answer is handled: only the second may land.
    ui.window().navigate(QString::fromStdString("/projects/" + a.id));
    // The second address differs in both project and screen. settle() comes once, after both
    // calls, so the answer for Alpha arrives when the sidebar already belongs to Beta.
    ui.window().navigate(QString::fromStdString("/projects/" + b.id + "/summary"));
    ui.settle();
    EXPECT_EQ(ui.window().sidebar().project_name(), "Beta");
}

TEST(MainWindow, HistoryGoesBackAndForward) {
    UiHarness ui;
    ui.open("/dashboard");
    ui.open("/projects");
    ui.open("/reports");
    // The history is dashboard, projects, reports with the last one current. back() moves to
    // projects and forward() returns to reports; neither adds an entry.
    EXPECT_TRUE(ui.window().back());
    EXPECT_EQ(ui.window().address(), "/projects");
    EXPECT_TRUE(ui.window().forward());
    EXPECT_EQ(ui.window().address(), "/reports");
    // Steps back to projects so that reports lies ahead. Opening usage then leaves dashboard,
    // projects, usage, with nothing to go forward to.
    ui.window().back();
    ui.open("/usage"); // a new entry drops the forward part
    EXPECT_FALSE(ui.window().forward());
}

TEST(Theme, SystemFollowsTheDesktopAndLightDoesNot) {
    UiHarness ui(ui::ThemePreference::System);
    EXPECT_FALSE(ui.theme().dark());
    // Changes the desktop's scheme, not the stored preference; the theme must react without any
    // click.
    ui.scheme().set_dark(true);
    EXPECT_TRUE(ui.theme().dark());
    // The flag alone is not enough: the window's palette has to carry the new background as well.
    EXPECT_EQ(ui.window().palette().color(QPalette::Window), ui.theme().colours().background);
    // The buttons show the preference and not the resulting look, so System stays checked although
    // the theme is now dark.
    EXPECT_TRUE(ui.window().sidebar().theme_button("System")->isChecked());

    ui.window().sidebar().theme_button("Light")->click();
    // The stored value is the lower-case word, while the button is looked up by its capitalised
    // label.
    EXPECT_EQ(ui.settings().value("theme").toString(), "light");
    EXPECT_FALSE(ui.theme().dark());
    // The desktop was already dark at this point. Going to light first makes the following switch
    // to dark a real change that the theme has to ignore.
    ui.scheme().set_dark(false);
    ui.scheme().set_dark(true);
    EXPECT_FALSE(ui.theme().dark());
    EXPECT_TRUE(ui.window().sidebar().theme_button("Light")->isChecked());
    EXPECT_EQ(ui.window().sidebar().theme_button("Light")->accessibleName(), "Light theme");

    ui.window().sidebar().theme_button("Dark")->click();
    EXPECT_TRUE(ui.theme().dark());
    EXPECT_EQ(ui.settings().value("theme").toString(), "dark");
}

TEST(Theme, AnUnknownStoredValueReadsAsSystem) {
    // Unknown and empty text both fall back to System, so a settings value that cannot be read
    // still gives a usable preference.
    EXPECT_EQ(ui::parse_theme("sepia"), ui::ThemePreference::System);
    EXPECT_EQ(ui::parse_theme(""), ui::ThemePreference::System);
    EXPECT_EQ(ui::parse_theme("dark"), ui::ThemePreference::Dark);
}

TEST(ContextMenuRule, OnlyEditableOrSelectedTextGetsAMenu) {
    // The widgets below are children of this one and are deleted with it. The rule is asked
    // directly, so no window is shown and no mouse event is sent.
    QWidget root;
    auto* edit = new QLineEdit("text", &root);
    auto* read_only = new QLineEdit("text", &root);
    read_only->setReadOnly(true);
    auto* card = new QFrame(&root);
    auto* notes = new QTextEdit(&root);
    auto* label = new QLabel("Some words", &root);
    // A label holds a selection only when its text is interactive; without this flag the
    // setSelection() call further down would have no effect.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    EXPECT_TRUE(ui::ContextMenuRule::allows(edit));
    EXPECT_FALSE(ui::ContextMenuRule::allows(read_only));
    EXPECT_FALSE(ui::ContextMenuRule::allows(card));
    // In a text edit the mouse lands on the viewport, a plain child widget, so the rule has to
    // recognise the editor it belongs to.
    EXPECT_TRUE(ui::ContextMenuRule::allows(notes->viewport()));
    EXPECT_FALSE(ui::ContextMenuRule::allows(label));
    // Selects "Some", the first four characters. The same label was refused a moment ago, so the
    // selection alone makes the difference.
    label->setSelection(0, 4);
    EXPECT_TRUE(ui::ContextMenuRule::allows(label));
    // A read-only field is treated like a label: refused while nothing is selected, allowed once
    // there is a selection.
    read_only->selectAll();
    EXPECT_TRUE(ui::ContextMenuRule::allows(read_only));
}
