// JSON bytes through decoding, row extraction and mapping.
#include "core/error.h"
#include "core/ingest/json_rows.h"
#include "core/ingest/mapping.h"
#include "core/ingest/text.h"

#include <cstdint>
#include <string_view>

// Runs untrusted bytes through the whole JSON import chain and accepts vantrel::Error as a
// refusal; any other exception leaves the function and counts as a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        vantrel::ingest::map_rows(
            vantrel::ingest::read_json_rows(vantrel::ingest::decode_text(bytes)));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
