// Tag values as text and as JSON cells.
#include "core/ingest/tags.h"

#include <cstdint>
#include <string>

// Feeds the same bytes to the tag parsers twice, as plain text and as a JSON cell. Nothing is
// caught, so an exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto tags = vantrel::ingest::parse_tags_text(text)) vantrel::ingest::tags_json(*tags);
    vantrel::ingest::parse_tags(vantrel::ingest::Cell{vantrel::ingest::CellKind::Json, text});
    return 0;
}
