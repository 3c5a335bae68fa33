// import PROJECT FILE and resources list PROJECT: the file import pipeline and the
// inventory it produces, with the same texts the upload screen shows.
#include "cli/command.h"
#include "core/error.h"
#include "core/ingest/file_import.h"
#include "core/ingest/pipeline.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/records_json.h"
#include "core/store/store.h"
#include "host/ingest/input_file.h"
#include "host/ingest/xls_reader.h"

#include <filesystem>
#include <iostream>

namespace vantrel::cli {

namespace {

int import_command(Context& c) {
    const auto project = c.store.get_project(c.args.word(1, "project id"));
    const std::filesystem::path path = c.args.word(2, "file");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw Error("No such file: " + path.string());
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path, ec));
    if (ec) throw Error("Cannot read " + path.string());
    const std::string name = path.filename().string();

    const int max_mb = ingest::import_max_mb(c.store);
    const auto picked = ingest::check_offered_files({{name, size}}, max_mb);
    for (const std::string& rejection : picked.rejections)
        std::cerr << rejection << '\n';
    if (!picked.accepted) return 1;

    const std::string bytes = host::ingest::read_input_file(path, max_mb);
    const auto notify = [&](ingest::NoticeKind kind, const std::string& text) {
        (kind == ingest::NoticeKind::Warning ? std::cerr : c.out) << text << '\n';
    };
    const auto report =
        ingest::import_file(c.store, project.id, name, bytes, host::ingest::read_xls, notify);
    if (c.json) {
        store::Json out;
        out["imported"] = report.imported;
        out["message"] = report.message;
        out["data_source"] = store::to_json(report.data_source);
        c.out << out.dump(2) << '\n';
    } else {
        c.out << report.message << '\n';
    }
    return 0;
}

std::string or_dash(const store::OptText& s) {
    return s && !s->empty() ? *s : "-";
}

int list_resources(Context& c) {
    const auto project = c.store.get_project(c.args.word(2, "project id"));
    const auto resources = c.store.list_resources(project.id);
    if (c.json) {
        c.out << store::to_json_array(resources).dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(resources.size());
    for (const auto& r : resources) {
        rows.push_back({r.name, ingest::type_display_or_other(r.type).label,
                        or_dash(r.resource_group), or_dash(r.location), or_dash(r.sku)});
    }
    print_table(c.out, {"NAME", "TYPE", "RESOURCE GROUP", "LOCATION", "SKU"}, rows);
    return 0;
}

} // namespace

void add_ingest_commands(std::vector<Command>& table) {
    table.push_back({"import", "", "import PROJECT_ID FILE [--json]", import_command});
    table.push_back({"resources", "list", "resources list PROJECT_ID [--json]", list_resources});
}

} // namespace vantrel::cli
