// Verifying and installing a 60 MB update package: the minisign check over the whole file
// and the unpack, read-back and swap of the bundle folder.
#include "host/commands/updater/bundle_install.h"
#include "host/commands/updater/minisign.h"

#include "fixtures/update_package.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace vantrel::host::updater;
using vantrel::testing::PackageEntry;

namespace {

constexpr size_t kPackageBytes = 60'000'000;

// A bundle shaped like the real one: a few large binaries and many small files, with
// contents that compress about as well as machine code does (so the package is ~60 MB).
struct Fixture {
    // Members are initialised in the order they are declared, so dir has to stay ahead of package,
    // which is built from it.
    fs::path dir = fs::temp_directory_path() / "vantrel-bench-update";
    fs::path package = dir / "package.tar.gz";
    std::string signature;
    vantrel::testing::MinisignKey key;

    Fixture() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The fixed seed yields the same file contents on every run, which keeps results
        // comparable.
        std::mt19937_64 random(60);
        auto entries = vantrel::testing::bundle_entries("1.0.2");
        entries.push_back({PackageEntry::Type::Dir, "Vantrel-Linux/share"});
        size_t total = 0;
        // Four files of 12,000,000 bytes make 48,000,000; 300 more of 40,000 bring the total to
        // 60,000,000, and the loop ends with 304 files.
        for (int i = 0; total < kPackageBytes; ++i) {
            const size_t size = i < 4 ? 12'000'000 : 40'000;
            std::string content(size, '\0');
            // Fills eight bytes at a time. Both sizes are multiples of 8, so no zero bytes remain
            // at the end.
            for (size_t at = 0; at + 8 <= size; at += 8) {
                const std::uint64_t v = random();
                std::memcpy(content.data() + at, &v, 8);
            }
            entries.push_back(
                {PackageEntry::Type::File, "Vantrel-Linux/share/f" + std::to_string(i), content});
            total += size; // random bytes do not compress: the package is as large
        }
        const std::string tgz = vantrel::testing::make_package(entries);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a benchmark opens it. The signature below covers the same bytes.
        std::ofstream(package, std::ios::binary) << tgz;
        signature = key.sign(tgz);
    }
    ~Fixture() { fs::remove_all(dir); }
};

// Built on the first call and shared by both benchmarks and their repetitions, so the package is
// made once. Its destructor removes the folder at program exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The package read in 1 MiB pieces through the signature check, as the updater reads it.
void verify(const Fixture& f, const PublicKey& key) {
    Verifier v(key, parse_signature(f.signature));
    std::ifstream in(f.package, std::ios::binary);
    std::vector<char> buffer(1 << 20);
    while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0)
        v.update(std::string_view(buffer.data(), static_cast<size_t>(in.gcount())));
    v.finish();
}

void BM_VerifyPackage(benchmark::State& state) {
    Fixture& f = fixture();
    const PublicKey key = parse_public_key(f.key.public_key_file());
    for (auto _ : state) {
        verify(f, key);
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(f.package)) / 1e6;
}

void BM_VerifyAndInstall(benchmark::State& state) {
    Fixture& f = fixture();
    const PublicKey key = parse_public_key(f.key.public_key_file());
    const fs::path root = f.dir / "Vantrel";
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root);
        fs::remove_all(previous_bundle(root));
        vantrel::testing::write_bundle(root, "1.0.1");
        state.ResumeTiming();
        verify(f, key);
        install_bundle(f.package, BundleLayout{root});
    }
}

} // namespace

BENCHMARK(BM_VerifyPackage)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
// One install per repetition, with the spread taken over five. Wall time is used because waiting
// for the disk does not show up as CPU time.
BENCHMARK(BM_VerifyAndInstall)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly()
    ->UseRealTime();

BENCHMARK_MAIN();
