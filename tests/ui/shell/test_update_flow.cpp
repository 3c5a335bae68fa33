// The self-update toasts offscreen: the offer, the install's progress with and without a
// known total, the installed and failure toasts, the manual check and the startup check.
#include "ui/shell/update_flow.h"

#include "ui/settings/settings_screen.h"
#include "ui/ui_harness.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace vantrel;
using vantrel::testing::UiHarness;
using vantrel::testing::wait_until;
using Kind = host::DownloadEvent::Kind;

namespace {

// Answers the update commands from a script; the installation sends its events, then
// waits until the test lets it finish.
class ScriptedUpdateHost : public host::NativeHost {
public:
    ScriptedUpdateHost() : NativeHost(secrets_, {}) {}

    // Counted before the throw, so a failed check counts as one made; the test of the single
    // startup check relies on that. An empty offer means that no newer version exists.
    std::optional<host::UpdateInfo> check_for_update(std::chrono::milliseconds) override {
        ++checks;
        if (!check_error.empty()) throw Error(check_error);
        return offer;
    }
    void
    download_and_install_update(const host::UpdateInfo&,
                                const std::function<void(const host::DownloadEvent&)>& on_event,
                                std::stop_token) override {
        // The whole script is played before the wait, so the toast comes to rest on the state of
        // the last event and stays there until release().
        for (const auto& e : events)
            on_event(e);
        std::unique_lock lock(mutex_);
        // The predicate makes the order irrelevant: if release() came first the flag is already
        // set and the wait ends at once, where a bare wait would miss the notification and block.
        cv_.wait(lock, [this] { return released_; });
        // Thrown only after the release, so a scripted failure arrives after the download's
        // events, as a bad signature would.
        if (!install_error.empty()) throw Error(install_error);
    }
    std::string app_version() override { return version; }
    bool updates_configured() override { return configured; }
    void restart_app() override { ++restarts; }

    // The flag is never reset, so one release also lets later installations on the same host run
    // through.
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

    // The script the commands answer from. These fields have no lock, so a test sets them before
    // it starts a check or an installation.
    std::optional<host::UpdateInfo> offer;
    std::string check_error, install_error, version = "1.0.1";
    std::vector<host::DownloadEvent> events;
    // Atomic because the test reads the counts while the update work may run on another thread;
    // the installation must, since it blocks until the test calls release().
    std::atomic<int> checks{0}, restarts{0};
    bool configured = true;

private:
    host::secrets::MemorySecretStore secrets_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
};

// The offer for a host at its default version, 1.0.1. Passing false describes an installation that
// cannot replace itself.
host::UpdateInfo release_102(bool self_install = true) {
    host::UpdateInfo u;
    u.current_version = "1.0.1";
    u.version = "1.0.2";
    u.self_install = self_install;
    return u;
}

// Returns a pointer to a static copy, which stays readable after the toast changes or goes away.
// The next successful call overwrites it, so finish with one result before asking for another.
// Null means that no toast with this id is shown.
const ui::ToastHost::Shown* toast(UiHarness& ui, const QString& id) {
    static ui::ToastHost::Shown found;
    for (const auto& t : ui.toasts().shown())
        if (t.id == id) {
            found = t;
            return &found;
        }
    return nullptr;
}

// Polls until the toast exists and has exactly this title. A missing toast or another title only
// means to keep waiting, as one id passes through several titles during an installation; false
// means that the wait ran out.
bool toast_titled(UiHarness& ui, const QString& id, const QString& title) {
    return wait_until([&] {
        const auto* t = toast(ui, id);
        return t && t->title == title;
    });
}

TEST(UpdateToasts, ProgressInMegabytes) {
    // A megabyte is 1,000,000 bytes here: 12'500'000 reads 12.5, where 1,048,576 bytes would give
    // 11.9. The value is rounded to one decimal, so 1'049'999 stays at 1.0. Without a total only
    // the received amount is shown.
    const struct {
        std::uint64_t done;
        std::optional<std::uint64_t> total;
        const char* want;
    } cases[] = {
        {3'400'000, std::nullopt, "3.4 MB"},
        {0, 12'500'000, "0.0 MB of 12.5 MB"},
        {12'500'000, 12'500'000, "12.5 MB of 12.5 MB"},
        {1'049'999, std::nullopt, "1.0 MB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::download_progress_text(c.done, c.total).toStdString(), c.want);
}

TEST(UpdateToasts, InstallShowsProgressThenOffersARestart) {
    using Events = std::vector<host::DownloadEvent>;
    // Each progress event carries the size of its own chunk, not a running sum: 2.0 MB and 1.4 MB
    // must add up to the 3.4 MB in the titles. A flow showing just the last chunk would read 1.4
    // MB.
    const Events received = {{Kind::Progress, std::nullopt, 2'000'000},
                             {Kind::Progress, std::nullopt, 1'400'000}};
    // Builds one script: a start with or without a total length, the two chunks, then optionally
    // the end of the download.
    const auto with = [&](std::optional<std::uint64_t> length, bool finished) {
        Events e{{Kind::Started, length}};
        e.insert(e.end(), received.begin(), received.end());
        if (finished) e.push_back({Kind::Finished});
        return e;
    };
    // The expected title belongs to the last event sent. In the "downloaded" row the finish event
    // has replaced the amounts with the verifying text, although the installation itself is still
    // waiting.
    const struct {
        const char* name;
        Events events;
        QString shown; // while the installation waits
    } cases[] = {
        {"with a length", with(12'500'000, false), "Downloading version 1.0.2: 3.4 MB of 12.5 MB"},
        {"without a length", with(std::nullopt, false), "Downloading version 1.0.2: 3.4 MB"},
        {"downloaded", with(12'500'000, true), "Verifying and installing version 1.0.2..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the harness, which holds a pointer to it, so that it is destroyed after
        // the harness.
        ScriptedUpdateHost h;
        h.offer = release_102();
        h.events = c.events;
        UiHarness ui(ui::ThemePreference::Light, &h);
        auto& flow = ui::UpdateFlow::of(ui.window().context());
        flow.startup_check();
        // The check's answer may arrive later, so the title is waited for; success also guarantees
        // that the lookup on the next line finds the toast.
        ASSERT_TRUE(toast_titled(ui, "update-available", "Vantrel 1.0.2 is available"));
        const auto* offer = toast(ui, "update-available");
        EXPECT_TRUE(offer->description.startsWith("You are on 1.0.1."));
        EXPECT_EQ(offer->action_label, "Install");
        EXPECT_EQ(offer->cancel_label, "Later");

        // Does what pressing Install would, so the installation starts from the offer the check
        // delivered.
        ui.toasts().trigger_action("update-available");
        // An ASSERT here would return before release() and leave the installation waiting.
        EXPECT_TRUE(toast_titled(ui, "update-install", c.shown));
        EXPECT_EQ(toast(ui, "update-install")->kind, ui::ToastKind::Loading);

        h.release();
        // The finished state appears under the id the progress had, so it takes the progress
        // toast's place.
        ASSERT_TRUE(toast_titled(ui, "update-install", "Version 1.0.2 is installed"));
        const auto* done = toast(ui, "update-install");
        EXPECT_EQ(done->kind, ui::ToastKind::Success);
        EXPECT_TRUE(done->description.contains("untouched"));
        EXPECT_EQ(done->action_label, "Restart now");
        ui.toasts().trigger_action("update-install");
        // The host only counts the restart, so the test process carries on.
        EXPECT_EQ(h.restarts, 1);
    }
}

TEST(UpdateToasts, AFailedInstallSaysTheRunningVersionIsUntouched) {
    ScriptedUpdateHost h;
    h.install_error = "The update's signature is not valid.";
    // Released in advance: with nothing to observe in between, the installation fails without
    // stopping at the wait.
    h.release();
    UiHarness ui(ui::ThemePreference::Light, &h);
    // Started directly, without a check or an offer, as the flow needs just the release to
    // install.
    ui::UpdateFlow::of(ui.window().context()).install(release_102());
    // Waits for the kind and not for the toast alone, because a loading toast may be shown under
    // the same id first.
    ASSERT_TRUE(wait_until([&] {
        const auto* t = toast(ui, "update-install");
        return t && t->kind == ui::ToastKind::Error;
    }));
    const auto* t = toast(ui, "update-install");
    // The title is a fixed opening followed by the host's own message, so the reason stays
    // visible.
    EXPECT_TRUE(t->title.startsWith("The update could not be installed: "))
        << t->title.toStdString();
    EXPECT_TRUE(t->title.contains("signature")) << t->title.toStdString();
    EXPECT_TRUE(t->description.startsWith("The running version is untouched."));
}

TEST(UpdateToasts, StartupCheckRunsOnceAndFailsQuietly) {
    ScriptedUpdateHost h;
    h.check_error = "The update check failed: Could not resolve host";
    UiHarness ui(ui::ThemePreference::Light, &h);
    auto& flow = ui::UpdateFlow::of(ui.window().context());
    // Compared with the count taken here instead of with zero, so that toasts already on screen do
    // not matter.
    const auto before = ui.toasts().shown().size();
    flow.startup_check();
    ui.settle();
    // The second call must ask nothing although the first one failed: the check is spent by being
    // made, not by succeeding.
    flow.startup_check();
    ui.settle();
    EXPECT_EQ(h.checks, 1);
    EXPECT_EQ(ui.toasts().shown().size(), before);
}

// Nothing is asked at start in a build without an update host, nor when the user turned
// the check off; turned on again, it asks.
TEST(UpdateToasts, StartupCheckAsksOnlyWhenConfiguredAndWanted) {
    // An absent setting means that it was never written, and the check is then on. The
    // configuration comes first: without an update host even a stored "true" leads to no request.
    const struct {
        const char* name;
        bool configured;
        std::optional<std::string> setting;
        int checks;
    } cases[] = {
        {"no update host", false, std::nullopt, 0},
        {"no update host, setting on", false, "true", 0},
        {"turned off", true, "false", 0},
        {"default", true, std::nullopt, 1},
        {"turned on", true, "true", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUpdateHost h;
        h.configured = c.configured;
        UiHarness ui(ui::ThemePreference::Light, &h);
        // Stored as text, and before the startup check, which has to find it already there.
        if (c.setting) ui.store().set_setting("update_check_on_start", *c.setting);
        ui::UpdateFlow::of(ui.window().context()).startup_check();
        // Where no request is expected there is no event to wait for, so the flow gets its time
        // before the count is read.
        ui.settle();
        EXPECT_EQ(h.checks, c.checks);
    }
}

TEST(UpdateToasts, PackageManagedInstallationsPointToThePackageManager) {
    ScriptedUpdateHost h;
    // The same release, but marked as one the program cannot install itself.
    h.offer = release_102(false);
    UiHarness ui(ui::ThemePreference::Light, &h);
    ui::UpdateFlow::of(ui.window().context()).startup_check();
    ASSERT_TRUE(toast_titled(ui, "update-available", "Vantrel 1.0.2 is available"));
    const auto* t = toast(ui, "update-available");
    EXPECT_TRUE(t->description.contains("package manager"));
    // An offer without an action label has nothing to press, so the text is the only way forward
    // it gives.
    EXPECT_TRUE(t->action_label.isEmpty());
}

TEST(UpdateToasts, SettingsCardChecksByHand) {
    // The title is compared as a beginning, so the network row can leave the reason out. An empty
    // version stands for one the host does not know, and the message then drops the number in
    // brackets.
    const struct {
        const char* name;
        std::optional<host::UpdateInfo> offer;
        std::string error, version;
        QString title;
    } cases[] = {
        {"latest", std::nullopt, "", "1.0.1", "You are on the latest version (1.0.1)."},
        {"latest, version unknown", std::nullopt, "", "", "You are on the latest version."},
        {"newer", release_102(), "", "1.0.1", "Vantrel 1.0.2 is available"},
        {"not configured", std::nullopt, "Updates are not configured for this build.", "1.0.1",
         "Couldn't check for updates: Updates are not configured for this build."},
        {"network", std::nullopt, "The update check failed: Could not resolve host", "1.0.1",
         "Couldn't check for updates: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedUpdateHost h;
        h.offer = c.offer;
        h.check_error = c.error;
        h.version = c.version;
        UiHarness ui(ui::ThemePreference::Light, &h);
        ui.open("/settings");
        // The card shows the version before any check is made, with "Unknown" in place of an empty
        // one.
        EXPECT_NE(vantrel::testing::find_by_text<QLabel>(ui.screen(),
                                                         c.version.empty() ? "Unknown" : "1.0.1"),
                  nullptr);
        ASSERT_TRUE(ui.click("Check for updates"));
        // A check by hand reports every outcome in this table, failures and "latest" included,
        // where the startup check stays silent on failure. The wait therefore needs no title.
        ASSERT_TRUE(wait_until([&] { return !ui.toasts().shown().empty(); }));
        const auto shown = ui.toasts().shown().back();
        EXPECT_TRUE(shown.title.startsWith(c.title)) << shown.title.toStdString();
        if (c.offer) {
            EXPECT_EQ(shown.action_label, "Install");
        }
        if (!c.error.empty()) {
            EXPECT_EQ(shown.kind, ui::ToastKind::Error);
            // The network hint only where a request went out.
            EXPECT_EQ(shown.description.startsWith("This is usually a network or proxy issue."),
                      c.error.find("not configured") == std::string::npos);
        }
        // After the check the button carries its usual label again, so another check can be
        // started.
        EXPECT_NE(vantrel::testing::find_by_text<QPushButton>(ui.screen(), "Check for updates"),
                  nullptr);
    }
}

} // namespace

namespace {

// Pictures of the update toasts over the settings page for a person to look at; written
// only when VANTREL_UPDATE_SHOTS names a folder.
TEST(UpdateToasts, Screenshots) {
    const QString dir = qEnvironmentVariable("VANTREL_UPDATE_SHOTS");
    // The skip returns from the test and is reported as skipped, so a plain run opens no window
    // here and writes nothing.
    if (dir.isEmpty()) GTEST_SKIP() << "VANTREL_UPDATE_SHOTS is not set";
    for (const auto theme : {ui::ThemePreference::Light, ui::ThemePreference::Dark}) {
        ScriptedUpdateHost h;
        h.offer = release_102();
        // A single chunk of 3.4 MB out of 12.5 MB. Without a finish event the toast stays on the
        // amounts while the picture is taken.
        h.events = {{Kind::Started, 12'500'000}, {Kind::Progress, std::nullopt, 3'400'000}};
        UiHarness ui(theme, &h);
        ui.window().resize(1280, 800);
        ui.open("/settings");
        auto& flow = ui::UpdateFlow::of(ui.window().context());
        flow.startup_check();
        ASSERT_TRUE(toast_titled(ui, "update-available", "Vantrel 1.0.2 is available"));
        flow.install(release_102());
        ASSERT_TRUE(
            toast_titled(ui, "update-install", "Downloading version 1.0.2: 3.4 MB of 12.5 MB"));
        const QString name = theme == ui::ThemePreference::Light ? "light" : "dark";
        // Taken while the host holds the installation back, so the progress cannot move on during
        // the grab.
        ui.window().grab().save(dir + "/update-progress-" + name + ".png");
        // Only now may the installation end; the wait that follows makes sure the second picture
        // shows its result.
        h.release();
        ASSERT_TRUE(toast_titled(ui, "update-install", "Version 1.0.2 is installed"));
        ui.window().grab().save(dir + "/update-installed-" + name + ".png");
    }
}

} // namespace
