// topology build, design and export: the project's diagram from the command line, built or
// designed by the same use cases as the topology screen and rendered headlessly.
#include "cli/command.h"
#include "core/ai/agent/step_labels.h"
#include "core/ai/architect.h"
#include "core/error.h"
#include "core/store/store.h"
#include "core/topology/diagram_export.h"
#include "core/topology/draft.h"
#include "render/diagram_export.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>
#include <string_view>

namespace vantrel::cli {

namespace {

// Builds a project's topology draft, or renders its diagram to a file in a chosen format. Building
// goes through build_draft, which reports whether it made a new draft or kept the saved one.
// Exporting opens the topology, renders it to bytes in memory and passes them to the host to
// write, so a rendering that throws never reaches the write. This list is only message text;
// render::parse_export_format decides what is accepted, so the two must agree.
constexpr const char* kFormats = "png, pdf, svg, json or drawio";

int build(Context& c) {
    const std::string& project_id = c.args.word(2, "project id");
    const auto outcome = topology::build_draft(c.store, project_id, c.args.flag("rebuild"), {});
    const auto& t = outcome.topology;
    if (c.json) {
        nlohmann::ordered_json out = {{"built", outcome.built},
                                      {"nodes", t.document.nodes.size()},
                                      {"edges", t.document.edges.size()},
                                      {"warnings", t.warnings},
                                      {"assumptions", topology::notes_to_json(t.assumptions)}};
        c.out << out.dump(2) << '\n';
        return 0;
    }
    c.out << (outcome.built ? "Built and saved the topology draft: "
                            : "Kept the saved topology draft (use --rebuild to replace it): ")
          << t.document.nodes.size() << " nodes, " << t.document.edges.size() << " edges.\n";
    for (const auto& w : t.warnings)
        c.out << "Warning: " << w << '\n';
    // A large estate has a note per resource group: the first ones show what they are,
    // the rest are counted so the terminal is not flooded.
    constexpr std::size_t kNotesShown = 20;
    for (std::size_t i = 0; i < t.assumptions.size() && i < kNotesShown; ++i)
        c.out << "Note: " << t.assumptions[i].message << '\n';
    if (t.assumptions.size() > kNotesShown)
        c.out << "Note: " << t.assumptions.size() - kNotesShown << " more notes (topology build "
              << project_id << " --json lists them all).\n";
    return 0;
}

// The AI architect's draft, saved as the active draft only once it is complete: any failure
// leaves the previous draft as it was.
int design(Context& c) {
    const std::string& project_id = c.args.word(2, "project id");
    c.store.get_project(project_id); // "Project not found"
    const ai::AgentCall call =
        ai::agent_call(c.store.get_settings(), c.host(), ai::kArchitectNoKey);
    ai::ArchitectOptions options;
    options.on_step = [](const ai::agent::Step& s) {
        std::cerr << s.name << ": " << ai::agent::step_label(s.name, s.args) << std::endl;
    };
    const auto draft = ai::design_draft(c.store, c.host(), project_id, call,
                                        topology::Direction::TopBottom, {}, options);
    topology::save_draft(c.store, project_id, draft.topology, draft.generation);
    if (c.json) {
        const auto saved = topology::load_draft(c.store, project_id);
        if (!saved) throw Error("The designed draft was not stored");
        c.out << render::render_json(saved->document).toStdString() << '\n';
        return 0;
    }
    for (const auto& w : draft.topology.warnings)
        c.out << w << '\n';
    return 0;
}

int export_diagram(Context& c) {
    const std::string& project_id = c.args.word(2, "project id");
    const auto format_text = c.args.option("format");
    if (!format_text) throw Error(std::string("Missing --format (") + kFormats + ")");
    const auto format = topology::parse_diagram_format(*format_text);
    if (!format) throw Error("Unknown format: " + *format_text + " (" + kFormats + ")");
    // Each diagram format's file extension is its name.
    const std::string path = export_out_path(c.args, *format_text, *format_text);
    const std::string out = *c.args.option("out");
    // The saved draft, or the first draft the screen would show, unsaved.
    render::DiagramFiles files;
    const auto done = topology::export_diagram(c.store, c.host(), files, project_id, *format, path,
                                               std::nullopt, c.args.flag("dark"), {});
    if (c.json) {
        c.out << nlohmann::ordered_json{{"format", *format_text},
                                        {"path", out},
                                        {"bytes", done.bytes}}
                     .dump(2)
              << '\n';
        return 0;
    }
    c.out << "Exported " << *format_text << " to " << out << '\n';
    return 0;
}

} // namespace

void add_topology_commands(std::vector<Command>& table) {
    table.push_back({"topology", "build", "topology build PROJECT [--rebuild] [--json]", build});
    table.push_back({"topology", "design", "topology design PROJECT [--json]", design});
    table.push_back({"topology", "export",
                     "topology export PROJECT --format png|pdf|svg|json|drawio --out FILE [--dark]",
                     export_diagram});
}

} // namespace vantrel::cli
