// Legacy .xls workbooks through the isolated reader program and the sheet conversion.
// Slow (one process per input) but it covers what the application really runs.
#include "core/error.h"
#include "core/ingest/mapping.h"
#include "host/ingest/xls_reader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        vantrel::ingest::map_rows(
            vantrel::ingest::rowset_from_workbook(vantrel::host::ingest::read_xls(bytes)));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
