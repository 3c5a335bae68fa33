// The export path registry: every refusal of a path, single-use and expiring tokens, and
// writes that replace a file whole or leave it as it was.
#include "core/error.h"
#include "fixtures/file_bytes.h"
#include "host/commands/export/export_registry.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::host::exports;
namespace fs = std::filesystem;
using vantrel::testing::file_bytes;

namespace {

// Gives each test its own directory, named after process and test so that parallel runs do not
// meet, and a registry whose clock the test moves by hand.
class ExportRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("vantrel-export-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run with the same process number may have left this directory behind, since its
        // `TearDown` did not run.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "sub");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string at(const std::string& rel) const { return (dir_ / rel).string(); }

    // Turns the outcome into text so that one table can hold refusals and acceptances. An
    // exception other than `Error` passes through and fails the test.
    std::string refusal(ExportRegistry& r, const std::string& path) {
        try {
            r.register_path(path);
        } catch (const Error& e) {
            return e.what();
        }
        return "(accepted)";
    }

    fs::path dir_;
    // Declared before `registry_`, whose clock reads it through `this`; a change to it takes
    // effect the next time the registry asks for the time.
    std::chrono::steady_clock::time_point now_{std::chrono::hours(1)};
    ExportRegistry registry_{[this] { return now_; }};
};

TEST_F(ExportRegistryTest, VetsPathsInOrder) {
    std::ofstream(dir_ / "file.txt") << "x";
    std::ofstream(dir_ / "real.pdf") << "x";
    fs::create_symlink(dir_ / "real.pdf", dir_ / "link.pdf");
    // A check that followed links would find nothing here and take the path for a new file, so the
    // link itself has to be examined.
    fs::create_symlink(dir_ / "nowhere.pdf", dir_ / "dangling.pdf");
    fs::create_directory(dir_ / "folder.pdf");
    std::ofstream(dir_ / "locked.pdf") << "x";
    fs::permissions(dir_ / "locked.pdf", fs::perms(0444));
    const std::string missing_dir = "Export directory must exist: No such file or directory";
    // The last extension decides, so `report.pdf.txt` is refused, and its case does not matter, so
    // `Report.PDF` passes. A `..` is refused even where the path would resolve to an acceptable
    // file. An existing regular file such as `real.pdf` is a valid target.
    const struct {
        std::string path;
        std::string expected;
    } cases[] = {
        {"report.pdf", "Export path must be absolute"},
        {"sub/report.pdf", "Export path must be absolute"},
        {at("README"), "Export file extension is not allowed"},
        {at("report.pdf.txt"), "Export file extension is not allowed"},
        {at("report.html"), "Export file extension is not allowed"},
        {at("report.\xff"), "Export file extension is not allowed"},
        {at("sub/../report.pdf"), "Export path must not contain . or .. parts"},
        {at("./report.pdf"), "Export path must not contain . or .. parts"},
        {at("link.pdf"), "Symlink export targets are not allowed"},
        {at("dangling.pdf"), "Symlink export targets are not allowed"},
        {at("folder.pdf"), "Export target must be a regular file"},
        {at("locked.pdf"), "Export target is read-only"},
        {at("none/report.pdf"), missing_dir},
        {at("file.txt/report.pdf"), "Export path parent must be a directory"},
        {at("Report.PDF"), "(accepted)"},
        {at("real.pdf"), "(accepted)"},
        {at("sub/inventory.xlsx"), "(accepted)"},
        {at("a.md"), "(accepted)"},
        {at("a.json"), "(accepted)"},
        {at("a.csv"), "(accepted)"},
        {at("a.png"), "(accepted)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(refusal(registry_, c.path), c.expected) << c.path;
}

TEST_F(ExportRegistryTest, BindsTheTokenToTheResolvedDirectory) {
    // `via` is a link in the directory part of the path, which is allowed; a link as the final
    // name is what registration refuses.
    fs::create_directory_symlink(dir_ / "sub", dir_ / "via");
    const std::string token = registry_.register_path(at("via/report.pdf"));
    EXPECT_EQ(token.rfind("export-", 0), 0u);
    // Seven characters for `export-` and 32 for the random part.
    EXPECT_EQ(token.size(), 7u + 32u);
    registry_.write(token, "%PDF");
    EXPECT_EQ(file_bytes(dir_ / "sub" / "report.pdf"), "%PDF");
    EXPECT_FALSE(fs::is_symlink(dir_ / "via" / "report.pdf"));
    // Tokens are random, so two registrations of one path never share one.
    EXPECT_NE(registry_.register_path(at("a.md")), registry_.register_path(at("a.md")));
}

TEST_F(ExportRegistryTest, TokensAreSingleUseAndExpire) {
    auto error_of = [&](const std::string& token) -> std::string {
        try {
            registry_.write(token, "x");
        } catch (const Error& e) {
            return e.what();
        }
        return "(written)";
    };
    const std::string gone = "Export token is missing, expired, or already used";
    const std::string once = registry_.register_path(at("once.md"));
    EXPECT_EQ(error_of(once), "(written)");
    EXPECT_EQ(error_of(once), gone);
    // An invented token gets the same answer as a used one, so the message does not tell whether a
    // token ever existed.
    EXPECT_EQ(error_of("export-made-up"), gone);

    const std::string late = registry_.register_path(at("late.md"));
    const std::string edge = registry_.register_path(at("edge.md"));
    // Both tokens were issued at the same instant. At exactly 300 seconds `edge` still works; one
    // second later, at 301, `late` is refused and no file appears.
    now_ += std::chrono::seconds(300);
    EXPECT_EQ(error_of(edge), "(written)");
    now_ += std::chrono::seconds(1);
    EXPECT_EQ(error_of(late), gone);
    EXPECT_FALSE(fs::exists(dir_ / "late.md"));

    // A write that fails still uses the token up.
    const std::string failing = registry_.register_path(at("sub/gone.md"));
    // The directory was there at registration and disappears before the write, so the failure
    // comes from the write itself.
    fs::remove_all(dir_ / "sub");
    EXPECT_EQ(error_of(failing).rfind("Failed to write export file: ", 0), 0u);
    EXPECT_EQ(error_of(failing), gone);
}

TEST_F(ExportRegistryTest, ReplacesWholeFilesAndRefusesALinkPlacedAfterVetting) {
    std::ofstream(dir_ / "keep.csv") << "previous";
    // Empty content is a real export: the old text goes and an empty file remains.
    registry_.write(registry_.register_path(at("keep.csv")), "");
    EXPECT_TRUE(fs::exists(dir_ / "keep.csv"));
    EXPECT_EQ(file_bytes(dir_ / "keep.csv"), "");
    // The explicit length keeps the zero byte and the `b` after it; built from the literal alone,
    // the string would end after `a`.
    registry_.write(registry_.register_path(at("keep.csv")), std::string("a\0b", 3));
    EXPECT_EQ(file_bytes(dir_ / "keep.csv"), std::string("a\0b", 3));

    std::ofstream(dir_ / "secret.txt") << "do not touch";
    // Nothing exists at `swap.csv` yet, so registration succeeds. The link made next can be caught
    // just at write time, and its target must keep its text.
    const std::string token = registry_.register_path(at("swap.csv"));
    fs::create_symlink(dir_ / "secret.txt", dir_ / "swap.csv");
    EXPECT_THROW(registry_.write(token, "overwrite"), Error);
    EXPECT_EQ(file_bytes(dir_ / "secret.txt"), "do not touch");
}

TEST_F(ExportRegistryTest, AReplacedFileKeepsItsModeAndOneMadeReadOnlyIsKept) {
    std::ofstream(dir_ / "private.md") << "previous";
    // The replacement must take over this mode; a newly created file with default permissions
    // would open a private report to other users.
    fs::permissions(dir_ / "private.md", fs::perms(0600));
    registry_.write(registry_.register_path(at("private.md")), "new");
    EXPECT_EQ(file_bytes(dir_ / "private.md"), "new");
    EXPECT_EQ(fs::status(dir_ / "private.md").permissions(), fs::perms(0600));

    // Made read-only between the choice of the path and the write.
    const std::string token = registry_.register_path(at("private.md"));
    fs::permissions(dir_ / "private.md", fs::perms(0444));
    std::string error;
    try {
        registry_.write(token, "replaced");
    } catch (const Error& e) {
        error = e.what();
    }
    // The write repeats the read-only check made at registration and puts its own prefix before
    // the same message.
    EXPECT_EQ(error, "Failed to write export file: Export target is read-only");
    EXPECT_EQ(file_bytes(dir_ / "private.md"), "new");
    EXPECT_EQ(fs::status(dir_ / "private.md").permissions(), fs::perms(0444));
}

TEST_F(ExportRegistryTest, AFailedWriteLeavesThePreviousFileIntact) {
    std::ofstream(dir_ / "report.pdf") << "previous report";
    const std::string token = registry_.register_path(at("report.pdf"));
    // A file size limit makes the write fail half way, as a full disk would.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the registry can report.
    auto* previous_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Lowering just the soft limit allows the old value to be restored without privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    try {
        registry_.write(token, std::string(100000, 'x'));
    } catch (const Error& e) {
        error = e.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are put back before the checks, so that a failed expectation cannot carry
    // them into other tests.
    std::signal(SIGXFSZ, previous_handler);
    EXPECT_EQ(error, "Failed to write export file: File too large");
    EXPECT_EQ(file_bytes(dir_ / "report.pdf"), "previous report");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_))
        ++entries;
    // The two entries are `report.pdf` and the `sub` folder made by `SetUp`.
    EXPECT_EQ(entries, 2u) << "the temporary file is removed";
}

} // namespace
