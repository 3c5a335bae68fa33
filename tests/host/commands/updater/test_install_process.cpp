// Installation in a separate process: killed at random moments it still leaves a complete
// bundle in place, and a write error (a full disk) leaves the old one byte-identical.
#include "fixtures/process.h"
#include "fixtures/update_package.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

// POSIX leaves this declaration to the program. spawn() hands it on, so the helper runs in the
// test's own environment.
extern char** environ;

namespace fs = std::filesystem;
using vantrel::testing::PackageEntry;

namespace {

// Gives each test an empty folder with the process id in its name, so test processes running side
// by side do not meet. The bundles lie inside it, which keeps whatever an installation puts beside
// them within reach of the checks and of the final cleanup.
class InstallProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("vantrel-install-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A bundle large enough that installing it takes a while: many files, some big.
    static std::vector<PackageEntry> big_bundle(const std::string& version) {
        auto entries = vantrel::testing::bundle_entries(version);
        entries.push_back({PackageEntry::Type::Dir, "Vantrel-Linux/share"});
        // The fixed seed makes the parts the same bytes in every run.
        std::mt19937 random(7);
        for (int i = 0; i < 150; ++i) {
            // Part 0 is the only one of these parts above 100,000 bytes; the write error test
            // relies on that.
            std::string bytes(i == 0 ? 400000 : 8000, '\0');
            for (char& c : bytes)
                c = static_cast<char>(random() % 7); // compressible, yet not trivially
            entries.push_back({PackageEntry::Type::File,
                               "Vantrel-Linux/share/part" + std::to_string(i), version + bytes});
        }
        return entries;
    }

    fs::path write_package(const std::vector<PackageEntry>& entries) {
        const fs::path path = dir_ / "package.tar.gz";
        // The unnamed stream closes at the end of this statement, so the package is complete on
        // disk before a helper process opens it.
        std::ofstream(path, std::ios::binary) << vantrel::testing::make_package(entries);
        return path;
    }

    fs::path dir_;
};

// Starts a program and returns at once, so the caller can kill it midway and must reap it with
// waitpid. The pointers refer into `args`, which outlives the call.
pid_t spawn(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    return pid;
}

TEST_F(InstallProcessTest, AKillAtAnyMomentLeavesACompleteBundle) {
    const fs::path package = write_package(big_bundle("1.0.2"));
    const fs::path reference = dir_ / "reference";
    vantrel::testing::write_bundle(dir_ / "old", "1.0.1");
    const auto old_tree = vantrel::testing::snapshot(dir_ / "old");

    // One undisturbed run gives the new tree and how long an installation takes.
    vantrel::testing::write_bundle(reference, "1.0.1");
    const auto start = std::chrono::steady_clock::now();
    const auto full = vantrel::testing::run_process(UPDATE_INSTALL_HELPER,
                                                    {package.string(), reference.string()});
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(full.exit_code, 0) << full.err;
    const auto new_tree = vantrel::testing::snapshot(reference);
    // If both trees were equal, each trial would count as old and new at once and prove nothing.
    ASSERT_NE(new_tree, old_tree);

    std::mt19937 random(19);
    const auto span = std::chrono::duration_cast<std::chrono::microseconds>(took).count();
    int saw_old = 0, saw_new = 0;
    for (int trial = 0; trial < 20; ++trial) {
        const fs::path root = dir_ / ("trial" + std::to_string(trial)) / "Vantrel";
        vantrel::testing::write_bundle(root, "1.0.1");
        const pid_t pid = spawn({UPDATE_INSTALL_HELPER, package.string(), root.string()});
        // A failed spawn gives -1, and kill(-1) would signal every process this user may signal,
        // so the test has to stop here.
        ASSERT_GT(pid, 0);
        // The delay runs from 0 to 1.2 times the measured run: 50,000 µs gives 0 to 60,000, so
        // some kills can come after the end. The +1 keeps the divisor above zero.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % (span + span / 5 + 1)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        // The helper has been reaped by now, so it can no longer change the tree while it is read.
        const auto tree = vantrel::testing::snapshot(root);
        const bool is_old = tree == old_tree, is_new = tree == new_tree;
        EXPECT_TRUE(is_old || is_new)
            << "trial " << trial << ": a mixed or missing bundle (" << tree.size() << " entries)";
        // The counts are printed, not asserted, because they depend on the machine's timing.
        saw_old += is_old;
        saw_new += is_new;
        // Whatever the kill left beside the bundle, the next installation finishes.
        const auto again =
            vantrel::testing::run_process(UPDATE_INSTALL_HELPER, {package.string(), root.string()});
        EXPECT_EQ(again.exit_code, 0) << "trial " << trial << ": " << again.err;
        EXPECT_EQ(vantrel::testing::snapshot(root), new_tree) << "trial " << trial;
    }
    std::cout << "killed before the swap " << saw_old << " times, after it " << saw_new
              << " times\n";
}

TEST_F(InstallProcessTest, AWriteErrorLeavesTheOldBundleByteIdentical) {
    const fs::path package = write_package(big_bundle("1.0.2"));
    const fs::path root = dir_ / "Vantrel";
    vantrel::testing::write_bundle(root, "1.0.1");
    const auto before = vantrel::testing::snapshot(root);
    // Files up to 100 kB can be written, the package holds larger ones.
    const auto result = vantrel::testing::run_process(UPDATE_INSTALL_HELPER,
                                                      {package.string(), root.string(), "100000"});
    EXPECT_EQ(result.exit_code, 1);
    // Part 0 holds 400,005 bytes with its version prefix and breaks the limit, while the other
    // parts have 8,005.
    EXPECT_NE(result.err.find("The update could not be written (Vantrel-Linux/share/part"),
              std::string::npos)
        << result.err;
    EXPECT_EQ(vantrel::testing::snapshot(root), before);
    // Only the bundle, the package and the lock file may remain; a half-written folder would show
    // up here by name.
    for (const auto& e : fs::directory_iterator(dir_)) {
        const std::string n = e.path().filename().string();
        EXPECT_TRUE(n == "Vantrel" || n == "package.tar.gz" || n == ".Vantrel.update-lock") << n;
    }
}

} // namespace
