// docs generate|show: the project's AI-written documentation, generated section by section
// with the provider, model and key the settings page stores, or shown as stored.
#include "cli/command.h"
#include "core/ai/documentation_generation.h"
#include "core/error.h"
#include "core/store/records_json.h"
#include "core/store/store.h"

#include <iostream>
#include <ostream>

namespace vantrel::cli {

namespace {

// A project without documentation gives an empty array and not null, so readers of the JSON can
// loop over it in both cases.
store::Json sections_json(const std::optional<store::DocumentationWithSections>& doc) {
    return doc ? store::to_json_array(doc->sections) : store::Json::array();
}

int generate(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    TaskControl control;
    // Progress goes to standard error, which keeps standard output for the result. A total of 0
    // marks a step without a section count, and just its phase is printed.
    control.progress = [](const TaskProgress& p) {
        if (p.total == 0)
            std::cerr << p.phase << '\n';
        else
            std::cerr << "Generating section " << p.done << " of " << p.total << ": " << p.phase
                      << "\u2026\n";
    };
    const ai::DocumentationRun run = ai::generate_documentation(
        c.store, c.host(), {project, c.args.option("template"), 0}, control);
    // Reported before the failure check, so that sections cut off in a run that then failed are
    // still named.
    if (!run.cut_off.empty()) std::cerr << ai::cut_off_message(run.cut_off) << '\n';
    if (run.failure) throw Error(ai::run_failure_message(run, run.failure->message));
    if (c.json)
        c.out << sections_json(c.store.get_documentation(project)).dump(2) << '\n';
    else
        c.out << "Documentation generated\n";
    return 0;
}

int show(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    c.store.get_project(project); // "Project not found"
    const auto doc = c.store.get_documentation(project);
    if (c.json) {
        c.out << sections_json(doc).dump(2) << '\n';
        return 0;
    }
    // Having no documentation yet is not an error here: the exit status stays 0.
    if (!doc) {
        c.out << "No documentation generated yet\n";
        return 0;
    }
    // Written to standard error so that the Markdown can be redirected to a file without this
    // notice in it.
    if (const std::string stale = ai::earlier_run_message(*doc); !stale.empty())
        std::cerr << stale << ". Run docs generate again to bring them up to date.\n";
    c.out << "# " << doc->documentation.title << "\n\n" << ai::documentation_markdown(*doc) << '\n';
    return 0;
}

} // namespace

void add_docs_commands(std::vector<Command>& table) {
    table.push_back(
        {"docs", "generate", "docs generate PROJECT [--template ID] [--json]", generate});
    table.push_back({"docs", "show", "docs show PROJECT [--json]", show});
}

} // namespace vantrel::cli
