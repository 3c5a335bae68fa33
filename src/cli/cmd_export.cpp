// export: the project's documentation, migration assessment or inventory written to a file
// by the same use cases as the screens, through the host's registered write.
#include "cli/command.h"
#include "core/error.h"
#include "core/report/export_files.h"
#include "core/report/inventory_workbook.h"
#include "core/store/store.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <ostream>

namespace vantrel::cli {

namespace {

constexpr const char* kFormats = "pdf, simple-pdf, markdown, csv or xlsx";

int export_file(Context& c) {
    const std::string& project_id = c.args.word(1, "project id");
    const auto format = c.args.option("format");
    if (!format) throw Error(std::string("Missing --format (") + kFormats + ")");
    const std::string path = export_out_path(c.args);
    c.store.get_project(project_id); // "Project not found"

    report::ExportOptions options;
    options.include_cover_page = !c.args.flag("no-cover");
    options.include_findings = !c.args.flag("no-findings");
    options.include_appendix = c.args.flag("appendix");
    options.compact_mode = c.args.flag("compact");

    report::ExportOutcome outcome;
    if (*format == "csv") {
        outcome = report::export_migration_csv(c.store, c.host(), project_id, path, {});
    } else if (*format == "xlsx") {
        outcome = report::export_inventory_xlsx(c.store, c.host(), project_id, path, {});
    } else {
        report::DocumentFormat f;
        if (*format == "pdf")
            f = report::DocumentFormat::ReportPdf;
        else if (*format == "simple-pdf")
            f = report::DocumentFormat::SimplePdf;
        else if (*format == "markdown")
            f = report::DocumentFormat::Markdown;
        else
            throw Error("Unknown format: " + *format + " (" + kFormats + ")");
        outcome = report::export_documentation(c.store, c.host(), project_id, f, path, options, {});
    }
    if (c.json) {
        c.out << nlohmann::ordered_json{{"format", *format},
                                        {"path", outcome.path},
                                        {"bytes", outcome.bytes},
                                        {"warnings", outcome.warnings}}
                     .dump(2)
              << '\n';
        return 0;
    }
    for (const auto& w : outcome.warnings)
        c.out << "Warning: " << w << '\n';
    c.out << "Exported " << *format << " to " << outcome.path << '\n';
    return 0;
}

} // namespace

std::string export_out_path(const Args& args) {
    const auto out = args.option("out");
    if (!out || out->empty()) throw Error("Missing --out FILE");
    // Handed to the registry as written: a ".." after a link resolves through the link's
    // target, so folding it away here would vet and write another folder than the kernel
    // would open. Only "." parts go, which never change what a path resolves to.
    const std::filesystem::path written(*out);
    std::filesystem::path path =
        written.is_absolute() ? written.root_path() : std::filesystem::current_path();
    for (const auto& part : written.relative_path())
        if (part != ".") path /= part;
    return path.string();
}

void add_export_commands(std::vector<Command>& table) {
    table.push_back(
        {"export", "",
         "export PROJECT --format pdf|simple-pdf|markdown|csv|xlsx --out FILE [--no-cover] "
         "[--no-findings] [--appendix] [--compact]",
         export_file});
}

} // namespace vantrel::cli
