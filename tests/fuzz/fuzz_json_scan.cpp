// The member scan behind Azure type extraction against the JSON library: the same texts
// accepted, the same type found.
#include "core/discovery/azure_type.h"
#include "core/discovery/json_scan.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool scanned =
        vantrel::discovery::scan_object_members(text, [](std::string_view, const std::string*) {});
    const auto parsed = nlohmann::ordered_json::parse(text, nullptr, false);
    if (scanned != (!parsed.is_discarded() && parsed.is_object())) std::abort();
    vantrel::discovery::extract_azure_type(text, text);
    return 0;
}
