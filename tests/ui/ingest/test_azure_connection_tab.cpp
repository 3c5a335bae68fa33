// The Azure Connection tab as a user drives it against a fake estate: test and save a
// profile, run a deep scan with live progress, read the result card.
#include "fakes/fake_azure_estate.h"
#include "ui/ingest/azure_connection_tab.h"
#include "ui/ingest/upload_screen.h"
#include "ui/ui_harness.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// Puts a fake Azure estate behind the real host and window, then drives the connection tab through
// saving a profile, scanning, stopping and leaving the screen. Requests reach the estate through
// the endpoints handed to the host, and results are read back from labels, toasts and the
// harness's database. The members are declared in dependency order, because the host takes the
// secret store and the harness takes the host. A test fills the form and saves a profile before it
// starts a scan, since a scan runs against a stored profile.
struct Tab {
    FakeAzureEstate estate;
    host::secrets::MemorySecretStore secrets;
    host::NativeHost native;
    UiHarness ui;
    std::string project;
    ui::AzureConnectionTab* tab = nullptr;

    explicit Tab(ui::ThemePreference theme = ui::ThemePreference::Light)
        : native(secrets, {[this] {
                     // The addresses are read from the estate when the host asks for them, not
                     // copied at construction. The lambda holds this, so a Tab has to stay where
                     // it was built.
                     return settings::CloudEndpoints{estate.login_base(), estate.arm_base()};
                 }}),
          ui(theme, &native) {
        estate.subscriptions = {{"sub-1", "Prod", {}, false}};
        for (const char* name : {"disk-a", "agw-b"}) {
            // The first letter picks the type: disk-a becomes a Microsoft.Compute/disks resource
            // with an id ending in /disks/disk-a, and agw-b becomes an application gateway.
            const bool disk = name[0] == 'd';
            const std::string type =
                disk ? "Microsoft.Compute/disks" : "Microsoft.Network/applicationGateways";
            const std::string id =
                "/subscriptions/sub-1/resourceGroups/rg/providers/" + type + "/" + name;
            estate.subscriptions[0].resources.push_back(
                {{"id", id}, {"name", name}, {"type", type}, {"location", "westeurope"}});
            // The detail document is keyed by the same id as the listed resource. Both resources
            // get one, though the tests expect only the disk to be inspected.
            estate.documents[id] = {{"id", id}, {"properties", {{"diskSizeGB", 32}}}};
        }
        store::NewProject p;
        p.name = "Contoso";
        p.project_type = "inherited";
        project = ui.store().create_project(p).id;
        ui.open(QString::fromStdString("/projects/" + project + "/upload"));
        auto* screen = dynamic_cast<ui::UploadScreen*>(ui.screen());
        // The Azure page has to be made current first, because the next line takes whichever page
        // is showing.
        screen->tabs()->setCurrentIndex(1);
        tab = dynamic_cast<ui::AzureConnectionTab*>(screen->tabs()->currentWidget());
        ui.settle();
    }

    void fill(const std::string& secret) {
        tab->name_field()->setText("Production Azure");
        tab->tenant_field()->setText("tenant-1");
        tab->client_field()->setText("client-1");
        tab->secret_field()->setText(QString::fromStdString(secret));
    }
};

TEST(AzureConnectionTab, SavesATestedProfileAndRunsADeepScan) {
    Tab t;
    ASSERT_TRUE(t.tab);
    EXPECT_TRUE(label_texts(t.tab).contains("No connection profiles saved yet. Create one above."));

    // The form is still empty here. Testing asks for three fields only, while saving also needs
    // the profile name, hence the two different messages.
    EXPECT_TRUE(t.ui.click("Test Connection", t.tab));
    EXPECT_EQ(t.ui.toast_titles().back(),
              "Fill in Tenant ID, Client ID, and Client Secret to test");
    EXPECT_TRUE(t.ui.click("Save Profile", t.tab));
    EXPECT_EQ(t.ui.toast_titles().back(), "All fields are required");

    t.fill(t.estate.secret);
    EXPECT_TRUE(t.ui.click("Test Connection", t.tab));
    EXPECT_EQ(t.ui.toast_titles().back(), "Connected successfully. Found 1 subscription(s).");
    EXPECT_TRUE(label_texts(t.tab).contains(
        "Connection successful\nConnected successfully. Found 1 subscription(s)."));
    EXPECT_TRUE(t.ui.click("Save Profile", t.tab));
    EXPECT_EQ(t.ui.toast_titles().back(), "Connection profile saved");
    // The secret does not stay in the form once the profile is saved.
    EXPECT_TRUE(t.tab->secret_field()->text().isEmpty());
    const QStringList labels = label_texts(t.tab);
    EXPECT_TRUE(labels.contains("Production Azure"));
    EXPECT_TRUE(labels.contains("Connected")); // the form's test was recorded
    EXPECT_TRUE(labels.contains("Tenant: tenant-1"));

    t.tab->deep_choice()->setChecked(true);
    EXPECT_TRUE(t.ui.click("Discover", t.tab));
    EXPECT_TRUE(wait_until([&] { return !t.tab->discovering(); }, 30000));
    t.ui.settle();
    // isVisibleTo judges the card relative to the tab, so the answer does not depend on whether
    // the window itself is on screen.
    EXPECT_FALSE(t.tab->progress_card()->isVisibleTo(t.tab));
    ASSERT_TRUE(t.tab->result_card()->isVisibleTo(t.tab));
    const QStringList result = label_texts(t.tab->result_card());
    EXPECT_TRUE(result.contains("Deep Scan Complete"));
    EXPECT_TRUE(result.contains("Inspected: Disk ×1"));
    // Either the exact line is present, or exactly one label contains the prefix, so a different
    // wording of the gateway's name still passes.
    EXPECT_TRUE(result.contains("Inventory only: Application Gateway ×1") ||
                result.filter("Inventory only:").size() == 1);
    // Only the start is compared, which leaves the text after "in" free to differ from run to run.
    EXPECT_TRUE(t.ui.toast_titles().back().startsWith("Discovered 2 resources, inspected 1 in "));
    // Two resources are discovered but only the disk is inspected, so one inspection row is
    // stored.
    EXPECT_EQ(t.ui.db().count("SELECT COUNT(*) FROM resource_inspections"), 1);
    EXPECT_EQ(t.ui.db().count("SELECT COUNT(*) FROM connection_profiles"), 1);
    save_screenshot(&t.ui.window(), "azure_connection_tab_light");
}

TEST(AzureConnectionTab, ShowsProgressAndStopsAScan) {
    Tab t(ui::ThemePreference::Dark);
    // Slow detail answers keep the scan running long enough to look at its progress and press
    // Stop.
    t.estate.details_latency = std::chrono::milliseconds(2000);
    t.fill(t.estate.secret);
    EXPECT_TRUE(t.ui.click("Save Profile", t.tab));
    t.tab->deep_choice()->setChecked(true);
    // discover takes a profile id, which is read straight from the table; the test has saved just
    // one profile.
    SQLite::Statement id(t.ui.db().db(), "SELECT id FROM connection_profiles");
    ASSERT_TRUE(id.executeStep());
    // Started directly: the harness's click would wait for the whole scan.
    t.tab->discover(QString::fromStdString(id.getColumn(0).getString()));
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents(); // the rebuilt profile rows show, the old ones go
    EXPECT_TRUE(t.tab->progress_card()->isVisibleTo(t.tab));
    EXPECT_TRUE(label_texts(t.tab).contains("Discovering…"));
    auto* discover = find_by_text<QPushButton>(t.tab, "Discover");
    ASSERT_TRUE(discover);
    EXPECT_FALSE(discover->isEnabled());
    EXPECT_TRUE(wait_until(
        [&] {
            // The labels are collected afresh on each poll, and a match inside a longer line is
            // enough.
            for (const QString& l : label_texts(t.tab->progress_card()))
                if (l.contains("Inspecting: disk-a")) return true;
            return false;
        },
        20000));
    save_screenshot(&t.ui.window(), "azure_connection_tab_dark_running");
    t.tab->stop_button()->click();
    // The text is checked before any more events are processed, so the click itself has to change
    // it. The scan ends later, which the next wait covers.
    EXPECT_EQ(t.tab->stop_button()->text(), "Stopping...");
    EXPECT_TRUE(wait_until([&] { return !t.tab->discovering(); }, 30000));
    t.ui.settle();
    // A stopped scan still shows a result card, with the interruption counted as a warning.
    ASSERT_TRUE(t.tab->result_card()->isVisibleTo(t.tab));
    EXPECT_TRUE(label_texts(t.tab->result_card()).contains("1 warning(s) during scan"));
    save_screenshot(&t.ui.window(), "azure_connection_tab_dark_stopped");
}

// The scan belongs to the application: leave the screen while it runs and come back, and
// the tab shows it running with its Stop; its result and its news land either way.
TEST(AzureConnectionTab, AScanGoesOnWhileTheUserIsElsewhere) {
    Tab t;
    // The delay has to outlast the trip to the other screen and back, or the scan could be over
    // before the new tab is inspected.
    t.estate.details_latency = std::chrono::milliseconds(600);
    t.fill(t.estate.secret);
    EXPECT_TRUE(t.ui.click("Save Profile", t.tab));
    t.tab->deep_choice()->setChecked(true);
    SQLite::Statement id(t.ui.db().db(), "SELECT id FROM connection_profiles");
    ASSERT_TRUE(id.executeStep());
    // The id is copied out before the reset, because column values are not valid after it.
    const std::string profile = id.getColumn(0).getString();
    id.reset(); // an unfinished statement would keep this connection on its old snapshot
    t.tab->discover(QString::fromStdString(profile));
    const QString upload = QString::fromStdString("/projects/" + t.project + "/upload");
    // t.tab belongs to the screen being left, so from here on the test works with a tab looked up
    // on the new screen.
    t.ui.window().navigate(QString::fromStdString("/projects/" + t.project + "/resources"));
    QApplication::processEvents();
    t.ui.window().navigate(upload);
    auto* screen = dynamic_cast<ui::UploadScreen*>(t.ui.screen());
    ASSERT_TRUE(screen);
    // The page is fetched by index, since a newly opened screen need not have the Azure page in
    // front.
    auto* tab = dynamic_cast<ui::AzureConnectionTab*>(screen->tabs()->widget(1));
    ASSERT_TRUE(tab);
    EXPECT_TRUE(tab->discovering());
    EXPECT_FALSE(tab->progress_card()->isHidden());
    EXPECT_TRUE(tab->stop_button()->isEnabled());
    // A running scan also blocks the screen's own rediscover button, which lies outside the tab.
    EXPECT_FALSE(screen->rediscover_button()->isEnabled());
    EXPECT_TRUE(wait_until([&] { return !tab->discovering(); }, 30000));
    t.ui.settle();
    EXPECT_FALSE(tab->result_card()->isHidden());
    // The news arrives although the tab that started the scan was left behind. On failure, all
    // toast titles are printed.
    EXPECT_TRUE(t.ui.toast_titles().back().startsWith("Discovered 2 resources, inspected 1 in "))
        << t.ui.toast_titles().join(" | ").toStdString();
    EXPECT_EQ(t.ui.store().list_resources(t.project).size(), 2u);
}

} // namespace
