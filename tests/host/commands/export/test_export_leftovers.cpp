// Leftovers of exports cut short: which hidden temporary files and scratch folders a sweep
// takes, and a write under a file size limit that fails cleanly instead of killing the
// process.
#include "core/error.h"
#include "fixtures/temp_dir.h"
#include "host/commands/export/export_registry.h"
#include "host/commands/export/leftovers.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <set>

using namespace vantrel;
using namespace vantrel::host::exports;
namespace fs = std::filesystem;

namespace {

// Has the shape of a registry token: `export-` and 32 lower-case hex digits. The near misses below
// are made from it by dropping a digit, adding one or changing the case.
const std::string kToken = "export-0123456789abcdef0123456789abcdef";

// Lists one level, hidden names and links included. A set makes the comparison independent of the
// order in which the directory yields its entries.
std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.insert(e.path().filename().string());
    return names;
}

// Moves access and modification time back together; hours convert to minutes, so 3 h becomes 10800
// seconds. A failed ASSERT leaves just this helper, and the calling test goes on.
void age(const fs::path& p, std::chrono::minutes by) {
    // Without following a link: a link's own time is what a sweep would read.
    const timespec times[2] = {{::time(nullptr) - by.count() * 60, 0},
                               {::time(nullptr) - by.count() * 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

TEST(ExportLeftovers, TemporaryNamesAreRecognisedExactly) {
    EXPECT_EQ(temporary_name("r.pdf", kToken), ".r.pdf." + kToken + ".tmp");
    // A name counts when it has the leading dot, a target name, the full token and `.tmp` at its
    // very end. The refused names depart from that pattern.
    const struct {
        std::string name;
        bool ours;
    } cases[] = {
        {".r.pdf." + kToken + ".tmp", true},
        {".report with spaces.xlsx." + kToken + ".tmp", true},
        {".." + kToken + ".tmp", false}, // no target name
        {"r.pdf." + kToken + ".tmp", false},
        {".r.pdf." + kToken.substr(0, kToken.size() - 1) + ".tmp", false},
        {".r.pdf." + kToken + "0.tmp", false},
        {".r.pdf.export-0123456789ABCDEF0123456789abcdef.tmp", false},
        {".r.pdf." + kToken + ".tmp.bak", false},
        {".r.pdf.download-1.tar.gz", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_temporary_name(c.name), c.ours) << c.name;
    // The prefix must be followed by exactly six characters; `a1B2c34` has seven.
    EXPECT_TRUE(is_scratch_name("vantrel-xlsx-a1B2c3"));
    EXPECT_FALSE(is_scratch_name("vantrel-xlsx-a1B2c34"));
    EXPECT_FALSE(is_scratch_name("vantrel-test-a1B2c3"));
}

TEST(ExportLeftovers, AnExportSweepsOnlyAbandonedTemporaryFilesOfOursBesideItsTarget) {
    vantrel::testing::TempDir dir;
    vantrel::testing::TempDir elsewhere;
    const std::string stale = temporary_name("r.pdf", kToken);
    const std::string fresh = temporary_name("other.md", kToken);
    const std::string link = temporary_name("link.md", kToken);
    const std::string folder = temporary_name("folder.md", kToken);
    const std::string foreign = temporary_name("foreign.md", kToken);
    const std::string unlike = ".r.pdf.export-1234.tmp";
    for (const auto& name : {stale, fresh, foreign, unlike})
        std::ofstream(dir / name) << "partial";
    std::ofstream(elsewhere / "keep") << "not ours to remove";
    fs::create_symlink(elsewhere / "keep", dir / link);
    fs::create_directory(dir / folder);
    // Giving a file to another user needs root. Without it `foreign` stays our own aged file, is
    // swept like `stale`, and so is left out of `kept`.
    const bool can_chown = ::geteuid() == 0;
    if (can_chown) {
        ASSERT_EQ(::chown((dir / foreign).c_str(), 4242, 4242), 0);
    }
    // 61 minutes here and 59 below lie on either side of the one-hour limit, so `fresh` differs
    // from `stale` by age and not by the form of its name.
    for (const auto& name : {stale, link, folder, foreign, unlike})
        age(dir / name, std::chrono::minutes(61));
    age(dir / fresh, std::chrono::minutes(59));

    // The sweep is not called directly: it happens as part of exporting `r.pdf` into the same
    // directory.
    ExportRegistry registry;
    registry.write(registry.register_path((dir / "r.pdf").string()), "%PDF");

    std::set<std::string> kept = {"r.pdf", fresh, link, folder, unlike};
    if (can_chown) kept.insert(foreign);
    EXPECT_EQ(names_in(dir.path()), kept);
    EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

TEST(ExportLeftovers, StartSweepsAbandonedScratchFoldersWithoutFollowingLinks) {
    vantrel::testing::TempDir temp;
    vantrel::testing::TempDir elsewhere;
    std::ofstream(elsewhere / "keep") << "not ours to remove";
    for (const char* name : {"vantrel-xlsx-old001", "vantrel-xlsx-new001", "vantrel-xlsx-toolong1",
                             "vantrel-test-old001"}) {
        fs::create_directory(temp / name);
        // A file inside means that the sweep has to remove a folder with its contents, not just an
        // empty one.
        std::ofstream(temp / name / "book.xlsx") << "partial";
    }
    std::ofstream(temp / "vantrel-xlsx-file01") << "a file, not a folder";
    fs::create_directory_symlink(elsewhere.path(), temp / "vantrel-xlsx-link01");
    // Ageing comes last because creating `book.xlsx` renews the time of its folder.
    // `vantrel-xlsx-new001` is left out, so its recent time is the one thing that keeps it.
    for (const char* name : {"vantrel-xlsx-old001", "vantrel-xlsx-toolong1", "vantrel-test-old001",
                             "vantrel-xlsx-file01", "vantrel-xlsx-link01"})
        age(temp / name, std::chrono::hours(3));

    sweep_scratch_folders(temp.path());

    EXPECT_EQ(names_in(temp.path()),
              (std::set<std::string>{"vantrel-xlsx-new001", "vantrel-xlsx-toolong1",
                                     "vantrel-test-old001", "vantrel-xlsx-file01",
                                     "vantrel-xlsx-link01"}));
    EXPECT_TRUE(fs::exists(elsewhere / "keep"));
}

// The limit is set in a child, so that neither it nor the ignored signal outlives the case;
// had the start not ignored SIGXFSZ, the child would die of it.
TEST(ExportLeftovers, AFileSizeLimitFailsTheExportWithAMessage) {
    // The parent owns the directory and inspects it after the child has ended; the child's outcome
    // travels back through the pipe.
    vantrel::testing::TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(pipe_fds[0]);
        prepare_for_exports();
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        // The export below writes 100000 bytes, so it passes this limit part of the way through.
        // The hard limit stays as it was read.
        small.rlim_cur = 4096;
        ::setrlimit(RLIMIT_FSIZE, &small);
        std::string message = "(written)";
        try {
            ExportRegistry registry;
            registry.write(registry.register_path((dir / "big.pdf").string()),
                           std::string(100000, 'x'));
        } catch (const Error& e) {
            message = e.what();
        }
        // The limit concerns regular files, so the pipe still takes the message. `_exit` then
        // skips destructors; a normal exit path through `dir` would remove the directory that the
        // parent still has to look at.
        [[maybe_unused]] const auto n = ::write(pipe_fds[1], message.data(), message.size());
        ::_exit(0);
    }
    ::close(pipe_fds[1]);
    std::string message;
    char buffer[256];
    // The loop ends at end of file, which can come just because the parent has closed its own
    // write end; with that end open, `read` would wait for ever.
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, static_cast<size_t>(n));
    ::close(pipe_fds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(message, "Failed to write export file: File too large");
    // Neither `big.pdf` nor its temporary file may remain.
    EXPECT_TRUE(names_in(dir.path()).empty()) << *names_in(dir.path()).begin();
}

} // namespace
