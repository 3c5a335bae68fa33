// vantrel-xls-reader: reads one .xls workbook from standard input with FreeXL and writes
// its sheets as JSON to standard output. It runs as its own process so that a workbook
// that trips FreeXL cannot harm the application that asked.
#include "core/error.h"
#include "host/ingest/xls_workbook.h"

#include <cstdio>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    std::ios::sync_with_stdio(false);
    std::string bytes;
    char buffer[64 * 1024];
    std::size_t n;
    // One byte past the file limit is enough to know the input is too large.
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        bytes.append(buffer, n);
        if (bytes.size() > 10u * 1024 * 1024 + 1) break;
    }
    try {
        if (bytes.size() > 10u * 1024 * 1024)
            throw vantrel::Error("Excel file could not be read: the file is too large.");
        const auto book = vantrel::host::ingest::read_xls_in_process(bytes);
        std::string().swap(bytes);
        vantrel::host::ingest::write_workbook(std::cout, book);
    } catch (const vantrel::Error& e) {
        // The reason without the common lead-in and full stop, which the caller adds.
        std::string reason = e.what();
        const std::string lead = "Excel file could not be read: ";
        if (reason.rfind(lead, 0) == 0) reason.erase(0, lead.size());
        if (!reason.empty() && reason.back() == '.') reason.pop_back();
        vantrel::host::ingest::write_workbook_error(std::cout, reason);
    }
    std::cout.flush();
    return std::cout ? 0 : 1;
}
