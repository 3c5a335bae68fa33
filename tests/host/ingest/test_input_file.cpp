// Reading the file the user picked: what a path that is not a regular file says, and that
// neither a pipe nor a device is ever read from.
#include "core/error.h"
#include "fixtures/error_of.h"
#include "fixtures/temp_dir.h"
#include "host/ingest/input_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace vantrel;
using vantrel::testing::error_of;
using vantrel::testing::TempDir;
namespace fs = std::filesystem;

namespace {

TEST(InputFile, SaysWhatAPathIsWhenItIsNoFile) {
    TempDir t;
    fs::create_directory(t / "inventory.csv");
    ASSERT_EQ(::mkfifo((t / "pipe.csv").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", t / "zero.csv");
    fs::create_symlink(t / "inventory.csv", t / "folder-link.csv");
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"inventory.csv", "\"inventory.csv\" is a folder, not a file."},
        {"folder-link.csv", "\"folder-link.csv\" is a folder, not a file."},
        // Reading would block for a writer, or never end: both must be refused unread.
        {"pipe.csv", "\"pipe.csv\" is a pipe, not a file."},
        {"zero.csv", "\"zero.csv\" is a device, not a file."},
    };
    for (const auto& c : cases) {
        const fs::path path = t / c.name;
        EXPECT_EQ(error_of([&] { host::ingest::check_input_file(path); }), c.expected) << c.name;
        EXPECT_EQ(error_of([&] { host::ingest::read_input_file(path, 10 * 1024 * 1024); }),
                  c.expected)
            << c.name;
    }
}

TEST(InputFile, ReadsRegularFilesAndLinksToThemUpToTheLimit) {
    TempDir t;
    std::ofstream(t / "a.csv") << "Name,Type\nvm1,vm\n";
    fs::create_symlink(t / "a.csv", t / "link.csv");
    EXPECT_NO_THROW(host::ingest::check_input_file(t / "a.csv"));
    EXPECT_NO_THROW(host::ingest::check_input_file(t / "missing.csv"));
    EXPECT_EQ(host::ingest::read_input_file(t / "link.csv", 100), "Name,Type\nvm1,vm\n");
    std::ofstream(t / "big.csv") << std::string((1 << 20) + 1, 'x');
    EXPECT_EQ(error_of([&] { host::ingest::read_input_file(t / "big.csv", 1 << 20); }),
              "\"big.csv\" exceeds the 1 MB size limit.");
    EXPECT_EQ(error_of([&] { host::ingest::read_input_file(t / "missing.csv", 5); }),
              "Cannot read \"missing.csv\".");
}

} // namespace
