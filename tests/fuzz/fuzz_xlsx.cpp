// .xlsx packages through the workbook reader and mapping.
#include "core/error.h"
#include "core/ingest/mapping.h"
#include "core/ingest/xlsx_reader.h"

#include <cstdint>
#include <string_view>

// Reads the bytes as a workbook package and maps its rows. A vantrel::Error is an accepted
// refusal; another exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        vantrel::ingest::map_rows(vantrel::ingest::read_xlsx(bytes));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
