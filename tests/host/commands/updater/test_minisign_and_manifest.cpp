/*
 * Checks the three decisions an update rests on: whether a signature belongs to the key and the
 * bytes, which of two versions is newer, and what a release manifest offers for one platform.
 * Signature cases run through `verify`, which feeds the data to a `Verifier` piece by piece and
 * turns a thrown `Error` into text, so that successes and refusals fit in one table. Most
 * signatures come from the test's own key fixture; one test uses the installed minisign tool, so
 * that fixture and verifier cannot merely agree with each other. Manifest refusals are compared by
 * their full message.
 */
#include "host/commands/updater/minisign.h"
#include "host/commands/updater/release_manifest.h"

#include "core/error.h"
#include "fixtures/process.h"
#include "fixtures/update_package.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::host::updater;
using vantrel::testing::MinisignKey;

namespace {

// Parsing, construction, updates and `finish` share one `try`, so the result is the first error
// from any of them. Empty data causes no update at all, and `finish` still has to give the
// verdict.
std::string verify(const std::string& key_text, const std::string& sig_text,
                   const std::string& data, size_t chunk = 7) {
    try {
        Verifier v(parse_public_key(key_text), parse_signature(sig_text));
        // `substr` shortens the last piece: 25 bytes in steps of 7 go in as 7, 7, 7 and 4. The
        // uneven pieces show that the result does not depend on how the data is cut.
        for (size_t at = 0; at < data.size(); at += chunk)
            v.update(std::string_view(data).substr(at, chunk));
        v.finish();
        return "ok";
    } catch (const Error& e) {
        return e.what();
    }
}

std::string b64(const std::string& s) {
    return vantrel::testing::to_base64(s.data(), s.size());
}

TEST(Minisign, AcceptsOnlyTheSignersKeyOverTheExactBytes) {
    const MinisignKey key, other;
    const std::string data = "package bytes \x01\x02 and more";
    const std::string sig = key.sign(data);
    std::string tampered_comment = sig;
    // The file's bytes and their signature stay right here; just the comment line differs, which
    // minisign covers with a second signature. The search must succeed, or `replace` throws.
    tampered_comment.replace(tampered_comment.find("file:"), 5, "FILE:");
    // Drops the first line of the key file, its comment, and keeps the line with the key.
    const std::string key_line = key.public_key_file().substr(key.public_key_file().find('\n') + 1);
    // `manifest forms` wraps the whole key file and signature file in base64 once more, and both
    // forms must be read. The changed byte leaves the length alone, while `cut short` removes one
    // byte, so content and length are tested apart.
    struct Case {
        const char* name;
        std::string key, sig, data, want;
    } cases[] = {
        {"prehashed", key.public_key_file(), sig, data, "ok"},
        // Ed25519 over the file itself cannot be checked in pieces: refused, not held whole.
        {"legacy", key.public_key_file(), key.sign(data, false), data, kLegacySignature},
        {"manifest forms", b64(key.public_key_file()), b64(sig), data, "ok"},
        {"bare key line", key_line, sig, data, "ok"},
        {"empty file", key.public_key_file(), key.sign(""), "", "ok"},
        {"one byte changed", key.public_key_file(), sig, "package bytes \x01\x03 and more",
         kBadSignature},
        {"cut short", key.public_key_file(), sig, data.substr(0, data.size() - 1), kBadSignature},
        {"trusted comment changed", key.public_key_file(), tampered_comment, data, kBadSignature},
        {"other key", other.public_key_file(), sig, data,
         "The update was signed with a key this build does not trust."},
        {"not a signature", key.public_key_file(), "hello", data,
         "The update's signature could not be read."},
        {"not a key", "untrusted comment: x\nAAAA\n", sig, data,
         "The update key of this build is not a minisign public key."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verify(c.key, c.sig, c.data), c.want) << c.name;
}

// The release maker signs with the standard tool; what it writes must verify here.
TEST(Minisign, VerifiesWhatTheMinisignToolSigns) {
    if (!std::filesystem::exists("/usr/bin/minisign")) GTEST_SKIP() << "minisign is not installed";
    const auto dir =
        std::filesystem::temp_directory_path() / ("vantrel-minisign-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // With pieces of 65536 bytes this makes four full ones and a last one of 37856.
    const std::string data(300000, 'x');
    std::ofstream(dir / "package.tar.gz", std::ios::binary) << data;
    const auto run = [&](std::vector<std::string> args) {
        return vantrel::testing::run_process("/usr/bin/minisign", args, {}, "");
    };
    // `-W` makes a key without a password, so the tool does not stop to ask for one.
    ASSERT_EQ(
        run({"-G", "-W", "-f", "-p", (dir / "key.pub").string(), "-s", (dir / "key.sec").string()})
            .exit_code,
        0);
    ASSERT_EQ(run({"-S", "-s", (dir / "key.sec").string(), "-m", (dir / "package.tar.gz").string(),
                   "-t", "vantrel 1.0.2"})
                  .exit_code,
              0);
    const auto read = [](const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    };
    const std::string pub = read(dir / "key.pub");
    const std::string sig = read(dir / "package.tar.gz.minisig");
    EXPECT_EQ(verify(pub, sig, data, 65536), "ok");
    EXPECT_EQ(verify(pub, sig, data + "!", 65536), kBadSignature);
    std::filesystem::remove_all(dir);
}

TEST(SemVer, OrdersBySemanticVersionPrecedence) {
    // Neighbours are compared, so each step shows a rule: a number sorts below a word (`alpha.1`,
    // `alpha.beta`), numbers compare by value (`beta.2`, `beta.11`), and a pre-release sorts below
    // its release.
    const char* ascending[] = {"0.9.9",      "1.0.0-alpha",  "1.0.0-alpha.1", "1.0.0-alpha.beta",
                               "1.0.0-beta", "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
                               "1.0.0",      "1.0.1",        "1.0.10",        "1.2.0",
                               "2.0.0"};
    for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
        // Has to stop the test, because the next lines dereference both results.
        ASSERT_TRUE(a && b) << ascending[i] << " " << ascending[i + 1];
        EXPECT_LT(compare(*a, *b), 0) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_GT(compare(*b, *a), 0) << ascending[i + 1] << " > " << ascending[i];
    }
    // A leading `v` is accepted, and build metadata does not count in the comparison.
    EXPECT_EQ(compare(*parse_semver("v1.0.1+build.7"), *parse_semver("1.0.1")), 0);
    for (const char* bad : {"", "1", "1.0", "1.0.0.0", "01.0.0", "1.0.x", "1.0.0-", "1.0.0-a..b",
                            "1.0.0-01", "latest", "1.0.0+"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(ReleaseManifest, PicksTheTargetEntryAndRejectsWhatIsNotAManifest) {
    const auto m = parse_manifest(
        R"({"version":"1.0.2","notes":"Fixes","pub_date":"2026-12-01T10:00:00Z",
            "platforms":{"linux-x86_64":{"url":"https://d/x.tar.gz","signature":"sig"},
                         "darwin-x86_64":{"url":"https://d/y","signature":"s2"}}})",
        "linux-x86_64");
    EXPECT_EQ(m.version, "1.0.2");
    EXPECT_EQ(m.notes, "Fixes");
    ASSERT_TRUE(m.entry);
    EXPECT_EQ(m.entry->url, "https://d/x.tar.gz");
    // A missing platform is not an error but an empty entry, so the caller can tell a release
    // without our package from a broken manifest.
    EXPECT_FALSE(parse_manifest(R"({"version":"1.0.2","platforms":{}})", "linux-x86_64").entry);
    // The cases with a bad version also lack `platforms`, yet the message is about the version: it
    // is checked first.
    const std::pair<const char*, const char*> bad[] = {
        {"not json", "The release manifest is not JSON."},
        {"[1]", "The release manifest is not a JSON object."},
        {R"({"platforms":{}})", "The release manifest has no version."},
        {R"({"version":2})", "The release manifest's version is not a text."},
        {R"({"version":"soon"})",
         "The release manifest's version \"soon\" is not a semantic version."},
        {R"({"version":"1.0.2","platforms":{"linux-x86_64":{"url":"u"}}})",
         "The release manifest has no signature."},
    };
    for (const auto& [body, want] : bad) {
        try {
            parse_manifest(body, "linux-x86_64");
            // Without this, a body that is wrongly accepted would pass unnoticed.
            ADD_FAILURE() << body;
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), want) << body;
        }
    }
}

} // namespace
