// The update host's answers: release manifests, semantic versions and minisign texts. The
// first byte picks the parser. Run: fuzz_update_manifest -max_total_time=60
#include "host/commands/updater/minisign.h"
#include "host/commands/updater/release_manifest.h"

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Spends the first byte on choosing a parser and hands it the rest as text, so an empty input
// returns at once. A vantrel::Error is an accepted refusal; other exceptions and broken comparison
// rules end the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    using namespace vantrel::host::updater;
    try {
        switch (data[0] % 4) {
        case 0: {
            const auto m = parse_manifest(text, "linux-x86_64");
            // A parsed version must equal itself.
            if (compare(m.semver, m.semver) != 0) __builtin_trap();
            break;
        }
        case 1:
            if (const auto v = parse_semver(text)) {
                const auto one = parse_semver("1.0.1");
                // Swapping the operands must flip the sign and keep the size of the result.
                if (compare(*v, *one) != -compare(*one, *v)) __builtin_trap();
            }
            break;
        case 2:
            parse_signature(text);
            break;
        default:
            parse_public_key(text);
            break;
        }
    } catch (const vantrel::Error&) {
    }
    return 0;
}
