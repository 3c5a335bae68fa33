// libFuzzer target for Resource Manager documents as the deep scan reads them: every
// inspector, the evidence values it yields and the Azure type extraction, over any JSON.
#include "core/discovery/azure_type.h"
#include "core/discovery/registry.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace vantrel::discovery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Json document = Json::parse(text, nullptr, false);
    if (!document.is_discarded()) {
        static const auto kTypes = registered_types();
        for (const std::string& type : kTypes) {
            const InspectionResult r = find_inspector(type)->inspect(document);
            // Every stored form must serialise: the scan dumps all three.
            (void)r.normalizedProperties.dump();
            (void)relationships_json(r.discoveredRelationships).dump();
            for (auto it = r.normalizedProperties.begin(); it != r.normalizedProperties.end(); ++it)
                (void)evidence_value(*it);
            for (const auto& rel : r.discoveredRelationships)
                if (rel.targetAzureId.empty()) __builtin_trap();
        }
    }
    const auto type = extract_azure_type(text, text);
    if (type && type->find('/') == std::string::npos) __builtin_trap();
    return 0;
}
