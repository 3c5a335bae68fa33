// CSV bytes through decoding, reading and mapping.
#include "core/error.h"
#include "core/ingest/csv_reader.h"
#include "core/ingest/mapping.h"
#include "core/ingest/text.h"

#include <cstdint>
#include <string_view>

// Only vantrel::Error counts as a proper refusal of bad input; an exception of another type
// escapes and ends the run as a finding, as does a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        vantrel::ingest::map_rows(vantrel::ingest::read_csv(vantrel::ingest::decode_text(bytes)));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
