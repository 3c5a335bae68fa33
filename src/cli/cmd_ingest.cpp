// import PROJECT FILE and resources list PROJECT: the file import pipeline and the
// inventory it produces, with the same texts the upload screen shows.
#include "cli/command.h"
#include "core/error.h"
#include "core/ingest/import_inventory.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/records_json.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <iostream>

namespace vantrel::cli {

namespace {

int import_command(Context& c) {
    const auto project = c.store.get_project(c.args.word(1, "project id"));
    const std::string path = c.args.word(2, "file");
    const auto notify = [&](ingest::NoticeKind kind, const std::string& text) {
        // With --json, standard output carries the JSON document alone.
        (kind == ingest::NoticeKind::Info && !c.json ? c.out : std::cerr) << text << '\n';
    };
    const auto report = ingest::import_offered_files(c.store, c.host(), project.id, {path}, notify);
    if (!report) return 1;
    if (c.json) {
        store::Json out;
        out["imported"] = report->imported;
        out["replaced"] = report->replaced;
        out["message"] = report->message;
        out["data_source"] = store::to_json(report->data_source);
        c.out << out.dump(2) << '\n';
    } else {
        // The import replaces what the project held; say so rather than drop it silently.
        if (report->replaced > 0) c.out << "Replaced " << report->replaced << " resources\n";
        c.out << report->message << '\n';
    }
    return 0;
}

int list_resources(Context& c) {
    const auto project = c.store.get_project(c.args.word(2, "project id"));
    const auto resources = c.store.list_resources(project.id);
    if (c.json) {
        c.out << store::to_json_array(resources).dump(2) << '\n';
        return 0;
    }
    if (resources.empty()) {
        c.out << "No resources yet. Import an inventory with: vantrel-cli import " << project.id
              << " FILE\n";
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    rows.reserve(resources.size());
    for (const auto& r : resources) {
        rows.push_back({r.name, ingest::effective_display(r.type).label,
                        text::or_dash(r.resource_group, "-"), text::or_dash(r.location, "-"),
                        text::or_dash(r.sku, "-")});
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
