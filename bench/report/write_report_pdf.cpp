// Writes the benchmark's large report as a PDF file, so that another PDF writer can be fed
// the very lines it draws, or looked at in another look: write_report_pdf FILE.pdf [TEMPLATE]
#include "core/report/report_pdf.h"
#include "report/report_generator.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: write_report_pdf FILE.pdf [TEMPLATE]\n";
        return 1;
    }
    auto options = vantrel::bench::large_report_options();
    if (argc > 2) options.template_id = argv[2];
    const auto out = vantrel::report::render_report_pdf(vantrel::bench::large_report(), options);
    std::ofstream file(argv[1], std::ios::binary);
    file.write(out.bytes.data(), static_cast<std::streamsize>(out.bytes.size()));
    file.close();
    std::cout << out.pages << " pages, " << out.bytes.size() << " bytes\n";
    return file ? 0 : 1;
}
