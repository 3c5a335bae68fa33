// The one-time move of the legacy secret file into the secret store.
#include "fixtures/file_bytes.h"
#include "fixtures/temp_dir.h"
#include "host/secrets/legacy_migration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace vantrel::host::secrets;
using vantrel::testing::TempDir;
namespace fs = std::filesystem;
using vantrel::testing::file_bytes;

namespace {

// Replaces whatever the path held. Binary mode keeps the bytes exactly as given, which the length
// checks on overwritten files rely on, and the temporary stream closes at the end of the
// statement, so the text is on disk before a migration runs.
void write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}
// One migration run's surroundings. The report in `err` accumulates over runs, so a test that runs
// twice clears it in between to see only what the second run says.
struct Fixture {
    TempDir dir;
    MemorySecretStore store;
    std::ostringstream err;
    fs::path legacy() const { return dir / kLegacyFileName; }
    fs::path corrupt() const { return dir / kLegacyCorruptName; }
    // The result says whether a legacy file holding a JSON object was processed, not whether
    // everything moved: it is true even when each member had to stay behind, and false for a
    // missing or unreadable file.
    bool run() { return migrate_legacy_secrets(dir.path(), store, err); }
};

TEST(LegacyMigration, MovesEveryTextMemberAndRemovesTheFiles) {
    Fixture f;
    write(f.legacy(), R"({"profile:p1:client_secret":"cs-1","ai_api_key":"sk-legacy"})");
    write(f.corrupt(), "old set-aside copy");
    f.store.set("ai_api_key", "older-value"); // the legacy value wins
    EXPECT_TRUE(f.run());
    // Compares the whole store, so a stray extra item would fail as surely as a missing one.
    EXPECT_EQ(f.store.items(),
              (std::map<std::string, std::string>{{"ai_api_key", "sk-legacy"},
                                                  {"profile:p1:client_secret", "cs-1"}}));
    EXPECT_FALSE(fs::exists(f.legacy()));
    EXPECT_FALSE(fs::exists(f.corrupt()));
    EXPECT_EQ(f.err.str(), "");
}

TEST(LegacyMigration, KeepsWhatCouldNotMoveRewrittenWithTwoSpaceIndent) {
    Fixture f;
    // The members are deliberately out of alphabetical order: both the rewritten file and the
    // report are expected with a_list before b_number.
    write(f.legacy(), R"({"b_number":42,"ai_api_key":"sk-1","a_list":["x"]})");
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.store.items().at("ai_api_key"), "sk-1");
    // The moved ai_api_key is gone from the file, the two other values keep their JSON types, and
    // no newline follows the closing brace.
    EXPECT_EQ(file_bytes(f.legacy()), "{\n  \"a_list\": [\n    \"x\"\n  ],\n  \"b_number\": 42\n}");
    EXPECT_EQ(f.err.str(), "Skipping legacy secret 'a_list': value is not a string\n"
                           "Skipping legacy secret 'b_number': value is not a string\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator{}), 1);
    // The next run retries exactly the remainder.
    f.err.str("");
    EXPECT_TRUE(f.run());
    EXPECT_TRUE(fs::exists(f.legacy()));
}

TEST(LegacyMigration, AKeychainRefusalKeepsThatMemberWithoutItsValueInTheReport) {
    Fixture f;
    write(f.legacy(), R"({"ai_api_key":"sk-should-stay-private"})");
    f.store.fail_writes = "The user declined";
    // A refused write still counts as a processed file.
    EXPECT_TRUE(f.run());
    EXPECT_EQ(f.err.str(), "Failed to migrate legacy secret 'ai_api_key': Failed to store secret "
                           "securely: The user declined\n");
    // The store took nothing, so the file holds the only copy of the value and must keep it, while
    // the report may name the member but not show its value.
    EXPECT_THAT(file_bytes(f.legacy()), ::testing::HasSubstr("sk-should-stay-private"));
    EXPECT_THAT(f.err.str(), ::testing::Not(::testing::HasSubstr("sk-should-stay-private")));
}

TEST(LegacyMigration, UnreadableFilesAreReportedOnceAndRemovedWithNothingStored) {
    // An array, an object cut off midway, a bare string and an empty file. The first and third are
    // valid JSON, so a successful parse is not enough: the top level must be an object.
    for (const char* content :
         {R"(["ai_api_key","sk-1"])", R"({"ai_api_key":"sk-cut-off)", "\"text\"", ""}) {
        Fixture f;
        write(f.legacy(), content);
        write(f.corrupt(), "an older set-aside copy");
        EXPECT_FALSE(f.run()) << content;
        EXPECT_FALSE(fs::exists(f.legacy())) << content;
        EXPECT_FALSE(fs::exists(f.corrupt())) << content;
        EXPECT_TRUE(f.store.items().empty());
        EXPECT_EQ(f.err.str(), "Legacy secret store is unreadable; removing it\n");
        // Told once: the next run finds nothing.
        f.err.str("");
        EXPECT_FALSE(f.run());
        EXPECT_EQ(f.err.str(), "");
    }
}

// A second name of the same file (a hard link) shows what is left in its blocks.
TEST(LegacyMigration, EveryRemovedOrReplacedCopyIsOverwrittenFirst) {
    const struct {
        const char* content;
        bool remainder; // the file is rewritten rather than removed
    } cases[] = {
        {R"({"ai_api_key":"sk-secret-1"})", false},
        {R"({"ai_api_key":"sk-secret-1","n":1})", true},
        {R"({"ai_api_key":"sk-secret-1")", false},
    };
    for (const auto& c : cases) {
        Fixture f;
        write(f.legacy(), c.content);
        const fs::path mirror = f.dir / "mirror";
        fs::create_hard_link(f.legacy(), mirror);
        // The result is ignored because it differs by case: the cut-off third content is
        // unreadable, the other two are processed.
        f.run();
        // The mirror keeps the old blocks reachable after the legacy name is gone. It must hold as
        // many zero bytes as the content had, 28 for the first case, so the file may not be
        // truncated before it is overwritten. In the remainder case this also shows that the new
        // text went into a separate file, not into the old blocks.
        EXPECT_EQ(file_bytes(mirror), std::string(std::strlen(c.content), '\0')) << c.content;
        EXPECT_EQ(fs::exists(f.legacy()), c.remainder) << c.content;
        if (c.remainder) {
            EXPECT_THAT(file_bytes(f.legacy()),
                        ::testing::Not(::testing::HasSubstr("sk-secret-1")));
        }
    }
}

TEST(LegacyMigration, AnOlderSetAsideCopyIsRemovedEvenWithoutALegacyFile) {
    Fixture f;
    const std::string old = R"({"ai_api_key":"sk-old)";
    write(f.corrupt(), old);
    const fs::path mirror = f.dir / "mirror";
    fs::create_hard_link(f.corrupt(), mirror);
    // A set-aside copy alone does not count as a processed legacy file. Its text is cut-off JSON,
    // yet nothing is reported about it.
    EXPECT_FALSE(f.run());
    EXPECT_FALSE(fs::exists(f.corrupt()));
    EXPECT_EQ(file_bytes(mirror), std::string(old.size(), '\0'));
    EXPECT_EQ(f.err.str(), "");
}

// A link in the legacy file's place is removed; the file it points to is not touched.
TEST(LegacyMigration, ALinkIsRemovedWithoutWritingThroughIt) {
    Fixture f;
    TempDir elsewhere;
    write(elsewhere / "target", "not json, and not ours");
    fs::create_symlink(elsewhere / "target", f.legacy());
    EXPECT_FALSE(f.run());
    // symlink_status looks at the link itself. A plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(f.legacy())));
    EXPECT_EQ(file_bytes(elsewhere / "target"), "not json, and not ours");
}

TEST(LegacyMigration, WithoutAFileOrDirectoryNothingHappens) {
    Fixture f;
    EXPECT_FALSE(f.run());
    EXPECT_FALSE(migrate_legacy_secrets(std::nullopt, f.store, f.err));
    EXPECT_TRUE(f.store.items().empty());
    EXPECT_EQ(f.err.str(), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(f.dir.path()), fs::directory_iterator{}), 0);
}

TEST(LegacyMigration, AnEmptyObjectCountsAsProcessed) {
    Fixture f;
    write(f.legacy(), "{}");
    // Unlike an empty file, an empty object is readable. It leaves no remainder, so the file is
    // removed and not rewritten.
    EXPECT_TRUE(f.run());
    EXPECT_FALSE(fs::exists(f.legacy()));
}

TEST(MemorySecretStore, BehavesLikeTheKeychainContract) {
    MemorySecretStore s;
    EXPECT_EQ(s.get("ai_api_key"), std::nullopt);
    EXPECT_NO_THROW(s.remove("never-stored"));
    s.set("k", "v1");
    s.set("k", "v2");
    EXPECT_EQ(s.get("k"), "v2");
    try {
        s.get("");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Failed to access secure storage: "));
    }
}

} // namespace
