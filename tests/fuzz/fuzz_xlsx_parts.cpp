// The sheet and shared-strings XML of a workbook, without the package layer whose checksums
// keep most mutated inputs away from the XML. Input: shared strings, a NUL byte, the sheet.
#include "core/error.h"
#include "core/ingest/mapping.h"
#include "core/ingest/xlsx_reader.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\0');
    try {
        vantrel::ingest::CellBudget budget;
        std::vector<std::string> shared;
        if (split != std::string::npos)
            shared = vantrel::ingest::read_shared_strings_xml(input.substr(0, split), budget);
        auto sheet = vantrel::ingest::read_sheet_xml(
            split == std::string::npos ? input : input.substr(split + 1), shared, budget);
        vantrel::ingest::map_rows(vantrel::ingest::rowset_from_sheet(std::move(sheet)));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
