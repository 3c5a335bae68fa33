// Update packages (.tar.gz) installed into a scratch bundle folder: whatever the bytes, the
// installer either swaps in a bundle or leaves the old one, and never writes beside it.
// Run: fuzz_update_package -max_total_time=60
#include "host/commands/updater/bundle_install.h"

#include "core/error.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir =
        fs::temp_directory_path() / ("vantrel-fuzz-update-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "Vantrel/bin");
    std::ofstream(dir / "Vantrel/bin/vantrel") << "old";
    const fs::path package = dir / "package.tar.gz";
    std::ofstream(package, std::ios::binary).write(reinterpret_cast<const char*>(data), size);
    try {
        vantrel::host::updater::install_bundle(package, {dir / "Vantrel"});
    } catch (const vantrel::Error&) {
    }
    // Only the bundle, its previous version, the package and the lock may lie there.
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        if (n != "Vantrel" && n != "Vantrel.previous" && n != "package.tar.gz" &&
            n != ".Vantrel.update-lock")
            __builtin_trap();
    }
    if (!fs::exists(dir / "Vantrel/bin/vantrel")) __builtin_trap();
    return 0;
}
