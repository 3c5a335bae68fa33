// Legacy .xls workbooks through FreeXL and the sheet conversion.
#include "core/error.h"
#include "core/ingest/mapping.h"
#include "host/ingest/xls_reader.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        for (auto& sheet : vantrel::host::ingest::read_xls(bytes))
            vantrel::ingest::map_rows(vantrel::ingest::rowset_from_sheet(std::move(sheet)));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
