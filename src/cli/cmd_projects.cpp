// projects list|show|create|delete|reset|duplicate and demo load.
#include "cli/command.h"
#include "core/error.h"
#include "core/ingest/pipeline.h"
#include "core/store/demo_seed.h"
#include "core/store/records_json.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <array>
#include <ostream>

namespace vantrel::cli {

namespace {

// The values --type accepts. The error text in create lists the same four by hand, so the two must
// be changed together.
constexpr std::array<const char*, 4> kProjectTypes = {"inherited", "documentation", "onboarding",
                                                      "assessment"};

// With --json an empty store still gives a valid document; the hint about creating a project
// belongs to the text form alone.
int list(Context& c) {
    const auto projects = c.store.list_projects();
    if (c.json) {
        c.out << store::to_json_array(projects).dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> rows;
    for (const auto& p : projects) {
        rows.push_back({p.name, p.status, std::to_string(p.resource_count),
                        std::to_string(p.datasource_count), p.updated_at, p.id});
    }
    // The last argument is the text for a table without rows. The ID column matters to the user
    // because show, delete, reset and duplicate take the id, not the name.
    print_table(c.out, {"NAME", "STATUS", "RESOURCES", "DATA SOURCES", "UPDATED (UTC)", "ID"}, rows,
                "No projects yet. Create one with: vantrel-cli projects create --name NAME "
                "(or load the demo: vantrel-cli demo load)");
    return 0;
}

// Client and notes may be absent and then appear as "-". Summary and documentation are reported
// only as present or not.
int show(Context& c) {
    const auto p = c.store.get_project(c.args.word(2, "project id"));
    if (c.json) {
        c.out << store::to_json(p).dump(2) << '\n';
        return 0;
    }
    c.out << "Name:          " << p.name << '\n'
          << "Client:        " << text::or_dash(p.client_name, "-") << '\n'
          << "Type:          " << p.project_type << '\n'
          << "Cloud:         " << p.cloud_provider << '\n'
          << "Status:        " << p.status << '\n'
          << "Resources:     " << p.resource_count << '\n'
          << "Data sources:  " << p.datasource_count << '\n'
          << "Summary:       " << (p.has_summary ? "yes" : "no") << '\n'
          << "Documentation: " << (p.has_documentation ? "yes" : "no") << '\n'
          << "Notes:         " << text::or_dash(p.notes, "-") << '\n'
          << "Created (UTC): " << p.created_at << '\n'
          << "Updated (UTC): " << p.updated_at << '\n'
          << "ID:            " << p.id << '\n';
    return 0;
}

// Name and type are checked before the store is touched, so a refused call creates nothing.
int create(Context& c) {
    store::NewProject input;
    // A missing --name and one of blanks alone both end up empty here, so the single check below
    // covers them. The std::string is built within the same expression, while the temporary from
    // value_or still exists.
    input.name = std::string(text::trim(c.args.option("name").value_or("")));
    if (input.name.empty()) throw Error("Project name is required (--name)");
    input.project_type = c.args.option("type").value_or("inherited");
    // The default "inherited" passes through this check as well, so it has to stay in
    // kProjectTypes. The comparison is by content and case-sensitive: "Onboarding" is refused.
    if (std::find(kProjectTypes.begin(), kProjectTypes.end(), input.project_type) ==
        kProjectTypes.end()) {
        throw Error("Unknown project type \"" + input.project_type +
                    "\": use inherited, documentation, onboarding or assessment");
    }
    // Client and notes are handed on as optionals and, unlike the name, are not trimmed; leaving
    // an option out is thus distinct from giving an empty text.
    input.client_name = c.args.option("client");
    input.notes = c.args.option("notes");
    const auto p = c.store.create_project(input);
    if (c.json)
        c.out << store::to_json(p).dump(2) << '\n';
    else
        c.out << "Project created: " << p.name << " (" << p.id << ")\n";
    return 0;
}

// Since delete is a C++ keyword, the handler for "projects delete" is called remove. The project
// is fetched first so that an unknown id fails there, before the delete call. There is no
// confirmation prompt.
int remove(Context& c) {
    const auto p = c.store.get_project(c.args.word(2, "project id"));
    c.store.delete_project(p.id);
    c.out << "Project deleted\n";
    return 0;
}

// Fetching the project first rejects an unknown id before anything is cleared, and supplies the
// name for the message.
int reset(Context& c) {
    const auto p = c.store.get_project(c.args.word(2, "project id"));
    ingest::clear_project_data(c.store, p.id);
    c.out << "Project data cleared: " << p.name << '\n';
    return 0;
}

// The source id goes straight to duplicate_project without a lookup here; the new name and the
// mode are checked before that call.
int duplicate(Context& c) {
    const std::string& source = c.args.word(2, "project id");
    const std::string name(text::trim(c.args.option("name").value_or("")));
    if (name.empty()) throw Error("A name for the new project is required (--name NAME)");
    const std::string mode_text = c.args.option("mode").value_or("full");
    // Declared without a value because each branch below either assigns it or throws. A new mode
    // needs a branch, a mention in the error text and one in the usage line.
    store::DuplicateMode mode;
    if (mode_text == "full")
        mode = store::DuplicateMode::Full;
    else if (mode_text == "structure_only")
        mode = store::DuplicateMode::StructureOnly;
    else if (mode_text == "template_only")
        mode = store::DuplicateMode::TemplateOnly;
    else
        throw Error("Unknown mode \"" + mode_text +
                    "\": use full, structure_only or template_only");
    const auto r = c.store.duplicate_project(source, name, mode);
    if (c.json) {
        c.out << store::to_json(r).dump(2) << '\n';
    } else {
        // The new project's id is printed on a line of its own, ready for use in the next command.
        c.out << "Duplicated: " << r.resources_copied << " resources, " << r.relationships_copied
              << " relationships, " << r.sections_copied << " doc sections\n"
              << "New project: " << r.new_project_id << '\n';
    }
    return 0;
}

// Loading the demo twice is no mistake worth failing a script for: it is there to use.
int demo_load(Context& c) {
    // The lookup uses the fixed demo id, so a renamed demo is still recognised and shown under its
    // current name. The exit code is 0 whether or not anything was loaded.
    if (const auto demo = c.store.find_project(store::kDemoProjectId)) {
        c.out << "The demo project is already loaded: " << demo->name << " (" << demo->id << ")\n";
        return 0;
    }
    const auto n = store::load_demo_data(c.store);
    c.out << "Loaded " << n << " demo resources\n";
    return 0;
}

} // namespace

// Every entry here has a subcommand, which is why the handlers above that take an id read it at
// position 2.
void add_project_commands(std::vector<Command>& table) {
    table.push_back({"projects", "list", "projects list [--json]", list});
    table.push_back({"projects", "show", "projects show ID [--json]", show});
    table.push_back({"projects", "create",
                     "projects create --name NAME [--type TYPE] [--client NAME] [--notes TEXT] "
                     "[--json]",
                     create});
    table.push_back({"projects", "delete", "projects delete ID", remove});
    table.push_back({"projects", "reset", "projects reset ID", reset});
    table.push_back({"projects", "duplicate",
                     "projects duplicate ID --name NAME [--mode full|structure_only|template_only] "
                     "[--json]",
                     duplicate});
    table.push_back({"demo", "load", "demo load", demo_load});
}

} // namespace vantrel::cli
