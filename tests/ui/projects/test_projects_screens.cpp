// The projects workflow through the screens, reading what a user reads: create, list,
// open, duplicate and delete, and the failures each of them can meet.
#include "core/store/demo_seed.h"
#include "ui/projects/new_project_screen.h"
#include "ui/projects/project_dialogs.h"
#include "ui/projects/projects_list_screen.h"
#include "ui/ui_harness.h"
#include "ui/widgets/empty_state.h"
#include "ui/widgets/page_header.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Transaction.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Walks through the project pages as a user would, clicking buttons by their captions and reading
// labels, toasts and the page header. Each action is then checked against the store or the
// database. Dialogs are children of the screen that opened them and are found with open_dialog,
// while the project now open is read from the window's address. Failures are brought about in the
// database itself, with a trigger or a renamed table, so the pages meet real SQLite errors.
ui::PageHeader* header(QWidget* screen) {
    return screen->findChild<ui::PageHeader*>();
}

// A closed dialog may still be among the screen's children, so only a visible one counts. Gives
// null when none is open.
template <class D> D* open_dialog(QWidget* screen) {
    for (auto* d : screen->findChildren<D*>())
        if (d->isVisible()) return d;
    return nullptr;
}

// "/projects/" is ten characters long, so "/projects/abc" gives "abc". The list's own address,
// "/projects", has no trailing slash and gives an empty string.
QString open_project_id(UiHarness& ui) {
    const QString a = ui.window().address();
    return a.startsWith("/projects/") ? a.mid(10) : QString();
}

} // namespace

TEST(ProjectsScreens, CreateThroughTheFormThenSeeItListed) {
    UiHarness ui;
    ui.open("/projects/new");
    auto* form = qobject_cast<ui::projects::NewProjectScreen*>(ui.screen());
    ASSERT_NE(form, nullptr);
    EXPECT_FALSE(form->create_button()->isEnabled()); // the name is required
    EXPECT_EQ(form->name_field()->placeholderText(), "e.g. Contoso Azure Takeover");
    EXPECT_EQ(form->type_field()->currentText(), "Inherited Environment");
    EXPECT_EQ(form->provider_field()->currentText(), "Microsoft Azure");
    form->name_field()->setText("Fabrikam Landing Zone");
    // Picks the entry by its caption; the value that reaches the store is the lower-case
    // "assessment" checked below.
    form->type_field()->setCurrentIndex(form->type_field()->findText("Assessment"));
    ASSERT_TRUE(ui.click("Create Project"));

    EXPECT_TRUE(ui.toast_titles().contains("Project created"));
    const QString id = open_project_id(ui);
    ASSERT_FALSE(id.isEmpty());
    const auto stored = ui.store().get_project(id.toStdString());
    EXPECT_EQ(stored.name, "Fabrikam Landing Zone");
    EXPECT_EQ(stored.project_type, "assessment");
    EXPECT_EQ(stored.status, "created");
    EXPECT_FALSE(stored.client_name.has_value()); // empty fields are stored as null
    EXPECT_FALSE(stored.notes.has_value());

    // The project's home reads back what was entered.
    ASSERT_NE(header(ui.screen()), nullptr);
    EXPECT_EQ(header(ui.screen())->title(), "Fabrikam Landing Zone");
    // The eyebrow is the type and the provider, both in capitals.
    EXPECT_EQ(header(ui.screen())->eyebrow(), QStringLiteral("ASSESSMENT \u00b7 AZURE"));
    const QStringList home = label_texts(ui.screen());
    for (const char* step :
         {"Upload Data", "View Resources", "AI Summary", "Documentation", "Export"})
        EXPECT_TRUE(home.contains(step)) << step;
    EXPECT_TRUE(home.contains("0 sources"));
    EXPECT_TRUE(home.contains("Created"));
    EXPECT_EQ(ui.window().sidebar().project_name(), "Fabrikam Landing Zone");

    ui.open("/projects");
    auto* list = qobject_cast<ui::projects::ProjectsListScreen*>(ui.screen());
    ASSERT_NE(list, nullptr);
    const QStringList cards = label_texts(ui.screen());
    EXPECT_TRUE(cards.contains("Fabrikam Landing Zone"));
    EXPECT_TRUE(cards.contains("Assessment"));
    EXPECT_TRUE(cards.contains("0 resources"));
}

TEST(ProjectsScreens, DeleteAsksFirstThenRemovesTheProject) {
    UiHarness ui;
    // The quotes inside the name have to come through unchanged in the dialog's question.
    ui.store().create_project(
        {"Contoso \"Prod\"", std::string("Contoso Ltd"), "azure", "inherited", {}});
    ui.open("/projects");
    ASSERT_TRUE(ui.click("Delete"));
    auto* dialog = open_dialog<ui::projects::DeleteDialog>(ui.screen());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->text(),
              "Are you sure you want to delete \"Contoso \"Prod\"\"? This cannot be undone.");
    // The card and the dialog both have a "Delete" button, so clicks meant for the dialog name it
    // as the place to search.
    ASSERT_TRUE(ui.click("Cancel", dialog));
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM projects"), 1);

    ASSERT_TRUE(ui.click("Delete"));
    // Looked up again, since the dialog that was cancelled is not the one now open.
    dialog = open_dialog<ui::projects::DeleteDialog>(ui.screen());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(ui.click("Delete", dialog));
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM projects"), 0);
    EXPECT_TRUE(ui.toast_titles().contains("Project deleted"));
    // The row is gone as soon as the click returns, but the list is read again in the background,
    // so its empty state needs a wait.
    ASSERT_TRUE(wait_until([&] { return label_texts(ui.screen()).contains("No projects yet"); }));
}

TEST(ProjectsScreens, AFailedDeleteShowsTheClassifiersMessageAndKeepsTheRow) {
    UiHarness ui;
    ui.store().create_project({"Keep me", {}, "azure", "inherited", {}});
    // The trigger refuses any delete from projects. The words "timed out" in its message are what
    // the toast below turns into advice about the network.
    ui.db().db().exec("CREATE TRIGGER refuse BEFORE DELETE ON projects BEGIN "
                      "SELECT RAISE(ABORT, 'storage timed out'); END");
    ui.open("/projects");
    ASSERT_TRUE(ui.click("Delete"));
    auto* dialog = open_dialog<ui::projects::DeleteDialog>(ui.screen());
    ASSERT_TRUE(ui.click("Delete", dialog));
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM projects"), 1);
    ASSERT_FALSE(ui.toasts().shown().empty());
    const auto toast = ui.toasts().shown().back();
    EXPECT_EQ(toast.kind, ui::ToastKind::Error);
    EXPECT_EQ(toast.title, "The request timed out. Check your network connection.");
    EXPECT_TRUE(dialog->isVisible()); // the user can cancel or try again
    // The caption is back to normal, so the button is ready for another try.
    EXPECT_EQ(dialog->delete_button()->text(), "Delete");
}

TEST(ProjectsScreens, DuplicateFromTheHomeOpensTheCopy) {
    UiHarness ui;
    store::load_demo_data(ui.store());
    ui.open(QStringLiteral("/projects/") + store::kDemoProjectId);
    ASSERT_TRUE(ui.click("Duplicate"));
    auto* dialog = open_dialog<ui::projects::DuplicateDialog>(ui.screen());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->name_field()->text(), "Contoso Azure Migration (Copy)");

    // A name of blanks counts as empty: the toast asks for one, nothing is created and the same
    // dialog stays open for the next attempt.
    dialog->name_field()->setText("   ");
    ASSERT_TRUE(ui.click("Duplicate", dialog));
    EXPECT_EQ(ui.toast_titles().back(), "Enter a name for the new project");
    EXPECT_EQ(ui.db().count("SELECT COUNT(*) FROM projects"), 1);

    // The blanks at both ends are trimmed before the name is stored.
    dialog->name_field()->setText("  Contoso template  ");
    // This mode carries over project details such as the client name but no resources, so the copy
    // starts as "created".
    ASSERT_TRUE(dialog->choose_mode("Template Only"));
    ASSERT_TRUE(ui.click("Duplicate", dialog));
    EXPECT_EQ(ui.toast_titles().back(), "Duplicated: 0 resources, 0 relationships, 0 doc sections");
    const QString id = open_project_id(ui);
    // The address has moved from the demo project to the copy.
    ASSERT_NE(id, store::kDemoProjectId);
    const auto copy = ui.store().get_project(id.toStdString());
    EXPECT_EQ(copy.name, "Contoso template");
    EXPECT_EQ(copy.client_name.value_or(""), "Contoso Ltd");
    EXPECT_EQ(copy.status, "created");
    EXPECT_EQ(header(ui.screen())->title(), "Contoso template");
}

TEST(ProjectsScreens, DuplicateFromTheListCopiesResources) {
    UiHarness ui;
    // The return value is the number of resources loaded, which the toast and the copy must both
    // match.
    const auto n = store::load_demo_data(ui.store());
    ui.open("/projects");
    ASSERT_TRUE(ui.click("Duplicate"));
    auto* dialog = open_dialog<ui::projects::DuplicateDialog>(ui.screen());
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->choose_mode("Structure Only"));
    ASSERT_TRUE(ui.click("Duplicate", dialog));
    // Only the start of the title is compared, as the counts after the resources are not fixed
    // here.
    EXPECT_TRUE(
        ui.toast_titles().back().startsWith(QStringLiteral("Duplicated: %1 resources").arg(n)));
    const auto copy = ui.store().get_project(open_project_id(ui).toStdString());
    // A copy that brings resources with it starts as "ingesting", unlike the template copy above.
    EXPECT_EQ(copy.status, "ingesting");
    EXPECT_EQ(copy.resource_count, n);
}

TEST(ProjectsScreens, AMissingProjectShowsItsNotFoundState) {
    UiHarness ui;
    // The id has the right form but belongs to no project in this new store.
    ui.open("/projects/0b7e5b52-0000-4000-8000-000000000000");
    const QStringList texts = label_texts(ui.screen());
    EXPECT_TRUE(texts.contains("Couldn't load this project"));
    EXPECT_TRUE(texts.contains("The project could not be found. It may have been deleted."));
    ASSERT_TRUE(ui.click("Back to projects"));
    EXPECT_EQ(ui.window().address(), "/projects");
    EXPECT_EQ(ui.window().sidebar().active_labels(), QStringList{"Projects"});
}

TEST(ProjectsScreens, AnUnknownProjectTypeIsShownRaw) {
    UiHarness ui;
    // The type is none of those the form offers. The list shows it as stored and the home page
    // puts it in capitals.
    const auto p = ui.store().create_project({"Old", {}, "azure", "legacy-kind", {}});
    ui.open("/projects");
    EXPECT_TRUE(label_texts(ui.screen()).contains("legacy-kind"));
    ui.open(QString::fromStdString("/projects/" + p.id));
    EXPECT_EQ(header(ui.screen())->eyebrow(), QStringLiteral("LEGACY-KIND \u00b7 AZURE"));
}

TEST(ProjectsScreens, AFailedListReadOffersRetry) {
    UiHarness ui;
    ui.store().create_project({"Later", {}, "azure", "inherited", {}});
    // The projects table is untouched, but reading the list also needs data_sources, so the whole
    // read fails with SQLite's own message.
    ui.db().db().exec("ALTER TABLE data_sources RENAME TO data_sources_away");
    ui.open("/projects");
    QStringList texts = label_texts(ui.screen());
    EXPECT_TRUE(texts.contains("Couldn't load projects"));
    EXPECT_TRUE(texts.contains("no such table: data_sources"));
    // The table is put back before the click, so Retry can succeed on the same screen.
    ui.db().db().exec("ALTER TABLE data_sources_away RENAME TO data_sources");
    ASSERT_TRUE(ui.click("Retry"));
    EXPECT_TRUE(label_texts(ui.screen()).contains("Later"));
}

TEST(ProjectsScreens, ALongListIsBuiltInBatchesWithoutBlocking) {
    UiHarness ui;
    {
        // One transaction around all 300 inserts saves a commit for each. Without the commit at
        // the end, its destructor would roll them back.
        SQLite::Transaction tx(ui.db().db());
        for (int i = 0; i < 300; ++i)
            ui.store().create_project({"P" + std::to_string(i), {}, "azure", "inherited", {}});
        tx.commit();
    }
    // Other tests read the page straight after open; navigate is used here so that the list can be
    // seen while still empty.
    ui.window().navigate("/projects");
    auto* list = qobject_cast<ui::projects::ProjectsListScreen*>(ui.screen());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->card_count(), 0); // the read runs off the UI thread
    // The wait has to end while the list is still being built, so that a count between 1 and 299
    // can be seen.
    ASSERT_TRUE(wait_until([&] { return list->card_count() > 0; }, 30000));
    EXPECT_LT(list->card_count(), 300); // the first batch shows before the rest is built
    ASSERT_TRUE(wait_until([&] { return list->card_count() == 300; }, 60000));
}
