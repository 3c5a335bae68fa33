// Type texts through normalisation, humanising and the display lookup.
#include "core/ingest/type_vocabulary.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string key = vantrel::ingest::normalise_type(text);
    vantrel::ingest::type_display_or_other(key);
    vantrel::ingest::humanise_type(text);
    return 0;
}
