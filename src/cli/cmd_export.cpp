// export: the project's documentation, migration assessment, migration analysis or inventory
// written to a file by the same use cases as the screens, through the host's registered
// write; exports list: the history of every export, searched as the Reports view does.
#include "cli/command.h"
#include "core/error.h"
#include "core/report/design_template.h"
#include "core/report/export_files.h"
#include "core/report/export_history.h"
#include "core/report/inventory_workbook.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <clocale>
#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>

namespace vantrel::cli {

namespace {

// The wording used in error messages; it must list the same names as the keys of kExtensions.
constexpr const char* kFormats = "pdf, simple-pdf, markdown, csv, xlsx or migration-pdf";
// The accepted --format names, each with the file extension it requires, without the dot. A name
// added here also needs a branch in export_file, which otherwise ends in its "Unknown format"
// error.
const std::map<std::string, std::string> kExtensions = {
    {"pdf", "pdf"}, {"simple-pdf", "pdf"}, {"markdown", "md"},
    {"csv", "csv"}, {"xlsx", "xlsx"},      {"migration-pdf", "pdf"}};

std::string template_ids() {
    std::string ids;
    for (const auto& t : report::design_templates())
        ids += (ids.empty() ? "" : ", ") + t.id;
    return ids;
}

// Accepts "#1A2b3C" but neither "#fff" nor a name such as "red". The cast matters because isxdigit
// is undefined for negative values, which a plain char can hold for non-ASCII bytes.
bool hex_colour(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') return false;
    for (std::size_t i = 1; i < 7; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}

// The look of a professional PDF as the command line names it.
void apply_look(const Args& args, report::ExportOptions& options) {
    // Looks not named on the command line keep the defaults of ExportOptions. An unknown template
    // is refused here, with the valid ids listed, before any file is written.
    if (const auto id = args.option("template")) {
        if (!report::find_template(*id))
            throw Error("Unknown template: " + *id + " (valid: " + template_ids() + ")");
        options.template_id = *id;
    }
    if (const auto accent = args.option("accent")) {
        if (!hex_colour(*accent))
            throw Error("Invalid accent colour: " + *accent + " (expected #RRGGBB)");
        options.accent_color = *accent;
    }
}

int list_templates(Context& c) {
    const auto& templates = report::design_templates();
    if (c.json) {
        // The ordered form keeps the keys in the order written here; the plain JSON type would
        // sort them by name.
        auto out = nlohmann::ordered_json::array();
        for (const auto& t : templates)
            out.push_back({{"id", t.id},
                           {"name", t.name},
                           {"group", t.group},
                           {"description", t.description},
                           {"swatches", t.swatch}});
        c.out << out.dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& t : templates)
        rows.push_back({t.id, t.name, t.group, t.description});
    print_table(c.out, {"ID", "NAME", "GROUP", "DESCRIPTION"}, rows);
    return 0;
}

// Today as the user's locale writes a date (LC_TIME).
std::string local_date() {
    std::setlocale(LC_TIME, ""); // the command line starts in the "C" locale
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[64];
    std::strftime(buf, sizeof buf, "%x", &local);
    return buf;
}

int list_exports(Context& c) {
    // Joins the remaining words with single spaces, so a search of several words needs no quotes:
    // "exports list north plan" searches for "north plan". With no further words the query is
    // empty.
    std::string query;
    for (std::size_t i = 2; i < c.args.positional.size(); ++i)
        query += (i > 2 ? " " : "") + c.args.positional[i];
    const auto entries = report::filter_exports(c.store.export_history(), query);
    if (c.json) {
        auto out = nlohmann::ordered_json::array();
        // A value that is absent in the history becomes JSON null, which keeps it apart from an
        // empty text.
        auto opt = [](const store::OptText& t) {
            return t ? nlohmann::ordered_json(*t) : nlohmann::ordered_json(nullptr);
        };
        for (const auto& e : entries) {
            // The name is derived from the stored path. When there is none, file_name is written
            // as null below.
            const std::string file = report::export_file_name(e.file_path);
            out.push_back({{"id", e.id},
                           {"project_id", e.project_id},
                           {"project_name", opt(e.project_name)},
                           {"client_name", opt(e.client_name)},
                           {"format", e.format},
                           {"file_path", opt(e.file_path)},
                           {"file_name", file.empty() ? nlohmann::ordered_json(nullptr)
                                                      : nlohmann::ordered_json(file)},
                           {"created_at", e.created_at}});
        }
        c.out << out.dump(2) << '\n';
        return 0;
    }
    // An empty result with a query means that nothing matched, and without one that there is no
    // history, so the two are worded apart. Both exit with 0.
    if (entries.empty()) {
        c.out << (query.empty() ? "No exports yet" : "No matching exports") << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& e : entries)
        rows.push_back({text::or_dash(report::export_file_name(e.file_path), "-"),
                        text::or_dash(e.project_name, "-"), text::or_dash(e.client_name, "-"),
                        report::export_format_label(e.format), e.created_at,
                        text::or_dash(e.file_path, "-")});
    print_table(c.out, {"FILE", "PROJECT", "CLIENT", "FORMAT", "EXPORTED", "PATH"}, rows);
    return 0;
}

// Checks the format, the output path, the project and the look in that order, and exports after
// all of them have passed, so a mistyped option leaves no file behind. The format then picks one
// of four export calls, and they all fill the same outcome for the shared report at the end.
int export_file(Context& c) {
    const std::string& project_id = c.args.word(1, "project id");
    const auto format = c.args.option("format");
    if (!format) throw Error(std::string("Missing --format (") + kFormats + ")");
    const auto extension = kExtensions.find(*format);
    if (extension == kExtensions.end())
        throw Error("Unknown format: " + *format + " (" + kFormats + ")");
    // The required extension comes from the format: "simple-pdf" needs a file name ending in .pdf,
    // and "markdown" one ending in .md.
    const std::string path = export_out_path(c.args, *format, extension->second);
    c.store.get_project(project_id); // "Project not found"

    report::ExportOptions options;
    // The cover page and the findings are on unless switched off, while the appendix and the
    // compact layout are off unless asked for.
    options.include_cover_page = !c.args.flag("no-cover");
    options.include_findings = !c.args.flag("no-findings");
    options.include_appendix = c.args.flag("appendix");
    options.compact_mode = c.args.flag("compact");
    // Runs for all formats, so a wrong --template or --accent stops a csv export too, although the
    // options are handed just to export_documentation below.
    apply_look(c.args, options);

    report::ExportOutcome outcome;
    // The date is passed in as text because its form depends on the user's locale, which
    // local_date applies.
    if (*format == "migration-pdf") {
        outcome =
            report::export_migration_pdf(c.store, c.host(), project_id, path, local_date(), {});
    } else if (*format == "csv") {
        outcome = report::export_migration_csv(c.store, c.host(), project_id, path, {});
    } else if (*format == "xlsx") {
        outcome = report::export_inventory_xlsx(c.store, c.host(), project_id, path, {});
    } else {
        // Reached by the three documentation formats. The final throw keeps f from being used
        // unset if kExtensions gains a name that has no branch here.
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
    // Warnings do not change the exit status: they become an array in the JSON form and lines
    // before the final message in the text form.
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

// Checks --out against the format and returns it as an absolute path. The extension is compared
// without regard to case, so "Plan.PDF" is accepted for pdf, while "plan" without an extension is
// refused. The file's own spelling is kept in the result.
std::string export_out_path(const Args& args, const std::string& format,
                            const std::string& extension) {
    const auto out = args.option("out");
    if (!out || out->empty()) throw Error("Missing --out FILE");
    // A file named for another format than it holds opens in the wrong program, or not at all.
    if (text::ascii_lower(std::filesystem::path(*out).extension().string()) != "." + extension)
        throw Error("--out " + *out + " does not match --format " + format +
                    ": use a file name ending in ." + extension);
    // Handed to the registry as written: a ".." after a link resolves through the link's
    // target, so folding it away here would vet and write another folder than the kernel
    // would open. Only "." parts go, which never change what a path resolves to.
    const std::filesystem::path written(*out);
    // An absolute path is rebuilt from its root and a relative one from the current folder. From
    // /home/u, "./out/../a.pdf" becomes /home/u/out/../a.pdf.
    std::filesystem::path path =
        written.is_absolute() ? written.root_path() : std::filesystem::current_path();
    // Goes through the path without its root, because appending an absolute part with /= would
    // replace what was built so far.
    for (const auto& part : written.relative_path())
        if (part != ".") path /= part;
    return path.string();
}

// The empty second field makes export a command of one word, so its project is word 1. The search
// words of "exports list" start at word 2.
void add_export_commands(std::vector<Command>& table) {
    table.push_back(
        {"export", "",
         "export PROJECT --format pdf|simple-pdf|markdown|csv|xlsx|migration-pdf --out FILE "
         "[--no-cover] "
         "[--no-findings] [--appendix] [--compact] [--template ID] [--accent #RRGGBB]",
         export_file});
    table.push_back({"exports", "list", "exports list [QUERY] [--json]", list_exports});
    table.push_back({"templates", "list", "templates list [--json]", list_templates});
}

} // namespace vantrel::cli
