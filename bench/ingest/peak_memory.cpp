// Peak resident memory of reading one inventory file, for the hostile files that once took
// gigabytes and for an ordinary large inventory. Each case runs in a fresh process of this
// program (the file is generated first, then read by the child), and the parent reports
// the child's peak resident size next to the bound of 64 MB plus twenty times the file.
//   peak_memory            generate every case and measure each
//   peak_memory FILE       (internal) read FILE as the import does and exit
#include "core/error.h"
#include "core/ingest/file_import.h"
#include "estate/estate_generator.h"
#include "fixtures/temp_dir.h"
#include "fixtures/xlsx_package.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using vantrel::testing::sheet_of_rows;
using vantrel::testing::xlsx_package;

int read_one(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    try {
        const auto result = vantrel::ingest::parse_inventory_file(path, bytes, {});
        std::printf("%zu resources", result.resources.size());
    } catch (const vantrel::Error& e) {
        std::printf("refused: %s", e.what());
    }
    return 0;
}

struct Case {
    std::string name, file;
    std::string (*make)();
};

std::string huge_shared_string() {
    const std::string sst =
        "<sst><si><t>Name</t></si><si><t>" + std::string(32u << 20, 'a') + "</t></si></sst>";
    return xlsx_package(
        sst, sheet_of_rows(R"(<c t="s"><v>0</v></c>)", R"(<c t="s"><v>1</v></c>)", 2000));
}

std::string tiny_cells() {
    return xlsx_package(
        "<sst/>",
        sheet_of_rows("<c><v>1</v></c>", "<c><v>1</v></c><c><v>2</v></c><c><v>3</v></c>", 800'000));
}

std::string empty_objects() {
    std::string json = "[";
    while (json.size() < (10u << 20) - 3)
        json += "{},";
    return json + "{}]";
}

std::string large_csv() {
    // About 10 MB: the largest file the default import limit lets through.
    return vantrel::bench::estate_csv(vantrel::bench::generate_estate(29'000));
}

// 30,000 resources in eight columns: unique names and ids, repeated types and locations
// through the shared-strings table, as spreadsheet programs write them.
std::string ordinary_workbook() {
    constexpr int kRows = 30'000;
    std::string sst = "<sst><si><t>Name</t></si><si><t>Type</t></si><si><t>Location</t></si>"
                      "<si><t>Resource Group</t></si><si><t>Microsoft.Compute/virtualMachines"
                      "</t></si><si><t>westeurope</t></si>";
    std::string rows = "<worksheet><sheetData><row><c t=\"s\"><v>0</v></c><c t=\"s\"><v>1</v>"
                       "</c><c t=\"s\"><v>2</v></c><c t=\"s\"><v>3</v></c></row>";
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i);
        sst += "<si><t>vm-payroll" + n + "-web-01</t></si><si><t>rg-payroll" + n + "</t></si>";
        rows += "<row><c t=\"s\"><v>" + std::to_string(6 + 2 * i) +
                "</v></c><c t=\"s\"><v>4</v></c><c t=\"s\"><v>5</v></c><c t=\"s\"><v>" +
                std::to_string(7 + 2 * i) + "</v></c></row>";
    }
    return xlsx_package(sst + "</sst>", rows + "</sheetData></worksheet>");
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) return read_one(argv[1]);
    const Case cases[] = {
        {"32 MB shared string x 2,000 cells", "shared.xlsx", huge_shared_string},
        {"2.4 million tiny cells", "tiny.xlsx", tiny_cells},
        {"10 MB of {} in JSON", "empty.json", empty_objects},
        {"ordinary CSV, 29,000 resources", "inventory.csv", large_csv},
        {"ordinary workbook, 30,000 resources", "inventory.xlsx", ordinary_workbook},
    };
    vantrel::testing::TempDir dir;
    std::cout << "| Input | File | Peak RSS | Bound | Outcome |\n|---|---|---|---|---|\n";
    for (const Case& c : cases) {
        const auto path = dir / c.file;
        std::size_t size = 0;
        {
            const std::string bytes = c.make();
            size = bytes.size();
            std::ofstream(path, std::ios::binary) << bytes;
        }
        int fds[2];
        if (pipe(fds) != 0) return 1;
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], 1);
            execl("/proc/self/exe", argv[0], path.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string outcome;
        char buffer[512];
        ssize_t n;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0)
            outcome.append(buffer, static_cast<std::size_t>(n));
        close(fds[0]);
        int status = 0;
        rusage usage{};
        wait4(pid, &status, 0, &usage);
        const double mb = 1024.0 * 1024.0;
        std::printf("| %s | %.0f KB | %.1f MB | %.0f MB | %s |\n", c.name.c_str(), size / 1024.0,
                    static_cast<double>(usage.ru_maxrss) * 1024.0 / mb,
                    (64.0 * mb + 20.0 * static_cast<double>(size)) / mb, outcome.c_str());
    }
    return 0;
}
