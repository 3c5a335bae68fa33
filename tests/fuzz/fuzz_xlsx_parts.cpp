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
        namespace vi = vantrel::ingest;
        vi::CellBudget budget(size);
        vi::TextArena texts;
        std::vector<std::string_view> shared;
        if (split != std::string::npos)
            shared = vi::read_shared_strings_xml(std::string_view(input).substr(0, split), texts,
                                                 budget);
        auto sheet = vi::read_sheet_xml(split == std::string::npos
                                            ? std::string_view(input)
                                            : std::string_view(input).substr(split + 1),
                                        shared, texts, budget);
        vi::map_rows(vi::rowset_from_sheet(std::move(sheet), texts));
    } catch (const vantrel::Error&) {
    }
    return 0;
}
