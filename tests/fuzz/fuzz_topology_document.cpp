// A stored or hand-edited topology document and its notes: parsing must fail cleanly, and
// what parses must lay out, measure and write back to the same document.
#include "core/error.h"
#include "core/topology/document.h"
#include "core/topology/layout.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    namespace topology = vantrel::topology;
    try {
        topology::parse_notes(text);
    } catch (const vantrel::Error&) {
    }
    try {
        topology::parse_warnings(text);
    } catch (const vantrel::Error&) {
    }
    try {
        auto doc = topology::parse_document(text);
        const auto json = topology::to_json(doc);
        // Writing back and reading again gives the same document.
        if (topology::to_json(topology::document_from_json(json)) != json) std::abort();
        topology::bounds(topology::canvas_rects(doc.nodes));
        topology::layout(doc.nodes);
    } catch (const vantrel::Error&) {
    }
    return 0;
}
