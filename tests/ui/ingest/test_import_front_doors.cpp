// The upload screen and `vantrel-cli import` are two front doors to one import: given the
// same host standing in for the user's files, both store the same rows, tell the user the
// same things and ask the host for the same files, for good files and refused ones alike.
#include "core/error.h"
#include "fixtures/cli_in_process.h"
#include "ui/ingest/upload_screen.h"
#include "ui/ui_harness.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <sstream>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The user's files, served from memory; everything else is the program's own host.
class FileHost : public host::NativeHost {
public:
    explicit FileHost(host::secrets::SecretStore& secrets) : NativeHost(secrets, {}) {}

    std::map<std::string, std::string> files;

    // The call is logged before the lookup, so a question about a missing file still counts in the
    // comparison. Absence throws, which keeps a missing file distinct from one of zero bytes.
    std::int64_t input_file_size(const std::string& path) override {
        log("size " + path);
        const auto it = files.find(path);
        if (it == files.end()) throw Error("No such file: " + path);
        return static_cast<std::int64_t>(it->second.size());
    }
    // The second argument is ignored and the whole content is returned. An unknown path makes at()
    // throw std::out_of_range rather than Error.
    std::string read_input_file(const std::string& path, std::int64_t) override {
        log("read " + path);
        return files.at(path);
    }
    // Hands over the log and empties it under one lock, so the next front door starts from nothing
    // and no call is lost between the two steps.
    std::vector<std::string> take_calls() {
        std::lock_guard lock(mutex_);
        return std::exchange(calls_, {});
    }

private:
    void log(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    // Guards calls_, since the host may be called from a different thread than the one that
    // collects the log.
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// What a front door told the user: failures and warnings, then information and success.
struct Told {
    // Order is kept within each list but not between them, because the command line splits its
    // output into two streams with no common order.
    std::vector<std::string> problems, news;
    bool operator==(const Told&) const = default;
};

// A closing newline adds no empty entry, so "a\nb\n" gives two lines, but a blank line in the
// middle is kept as an empty string.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Ids are left out because the two imports go to different projects. The store's order is kept, so
// the rows must also come back in the same sequence.
std::vector<std::pair<std::string, std::string>> inventory(store::Store& s, const std::string& p) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : s.list_resources(p))
        out.emplace_back(r.name, r.type);
    return out;
}

// Both doors share one FileHost and one database, so a difference in outcome comes from the door
// and not its surroundings. The secrets come before the host and the host before the harness, as
// each is passed to the next.
struct FrontDoors : ::testing::Test {
    host::secrets::MemorySecretStore secrets;
    FileHost files{secrets};
    UiHarness ui{ui::ThemePreference::Light, &files};

    std::string new_project(const char* name) {
        store::NewProject p;
        p.name = name;
        p.project_type = "inherited";
        return ui.store().create_project(p).id;
    }

    // Collects only the toasts this import adds, sorting errors and warnings into problems and the
    // rest into news. The count taken after dismissing marks where the new ones start, in case
    // shown() still lists older ones.
    Told through_screen(const std::string& project, const std::string& path) {
        ui.toasts().dismiss_all();
        const auto before = ui.toasts().shown().size();
        ui.open(QString::fromStdString("/projects/" + project + "/upload"));
        auto* screen = dynamic_cast<ui::UploadScreen*>(ui.screen());
        EXPECT_TRUE(screen);
        if (!screen) return {};
        screen->offer_files({QString::fromStdString(path)});
        EXPECT_TRUE(wait_until([&] { return !screen->busy(); }, 20000));
        ui.settle();
        Told told;
        const auto& shown = ui.toasts().shown();
        for (std::size_t i = before; i < shown.size(); ++i) {
            const bool bad =
                shown[i].kind == ui::ToastKind::Error || shown[i].kind == ui::ToastKind::Warning;
            (bad ? told.problems : told.news).push_back(shown[i].title.toStdString());
        }
        return told;
    }

    // Runs against the harness's own database file, so the stored rows can be read through
    // ui.store() afterwards. Standard error becomes problems and standard output becomes news, in
    // the field order of Told.
    Told through_cli(const std::string& project, const std::string& path, int& exit_code) {
        const InProcessRun run =
            run_cli_in_process(files, ui.db().path(), {"import", project, path});
        exit_code = run.code;
        return {lines_of(run.err), lines_of(run.out)};
    }
};

TEST_F(FrontDoors, ScreenAndCliImportAlike) {
    // The first two inventory rows share the id /s/1, so three rows should end as two resources.
    files.files = {
        {"/in/inventory.csv", "name,type,resource group,resource id\n"
                              "vm-web,Microsoft.Compute/virtualMachines,rg-web,/s/1\n"
                              "vm-web,Microsoft.Compute/virtualMachines,rg-web,/s/1\n"
                              "kv-web,Microsoft.KeyVault/vaults,rg-web,/s/2\n"},
        {"/in/empty.csv", "name,type\n"},
        {"/in/notes.txt", "hello"},
    };
    struct Case {
        const char* path;
        bool imports;
    };
    const Case cases[] = {
        {"/in/inventory.csv", true}, // with a duplicate skipped
        {"/in/empty.csv", false},    // no rows: refused, data kept
        {"/in/notes.txt", false},    // not an inventory type
        {"/in/missing.csv", false},  // not there at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Each door gets a new project for every case, so rows from one import cannot count as
        // duplicates in the other.
        const std::string by_screen = new_project("Screen");
        const std::string by_cli = new_project("Cli");
        const Told screen_told = through_screen(by_screen, c.path);
        // Taking the calls here also clears them, so the command line's log holds only its own.
        const auto screen_calls = files.take_calls();
        // Neither expected exit code is -1, so a value that was never set fails the check.
        int exit_code = -1;
        const Told cli_told = through_cli(by_cli, c.path, exit_code);
        const auto cli_calls = files.take_calls();

        EXPECT_EQ(screen_told, cli_told);
        EXPECT_EQ(screen_calls, cli_calls);
        EXPECT_EQ(exit_code, c.imports ? 0 : 1);
        EXPECT_EQ(inventory(ui.store(), by_screen), inventory(ui.store(), by_cli));
        EXPECT_EQ(!inventory(ui.store(), by_cli).empty(), c.imports);
        if (c.imports) {
            // The summary has to come last; the note about the skipped duplicate may stand before
            // it.
            EXPECT_EQ(cli_told.news.back(), "Parsed 2 resources from inventory.csv");
        } else {
            EXPECT_FALSE(cli_told.problems.empty());
        }
    }
}

} // namespace
