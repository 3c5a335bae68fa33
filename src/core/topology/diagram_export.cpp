/*
 * Maps diagram formats to and from their names and runs an export: pick the document, render it to
 * bytes, save them, then record the export. A given document is drawn as it stands; otherwise
 * open_topology supplies the saved or a newly built one.
 */
#include "core/topology/diagram_export.h"

#include "core/host/save_export.h"
#include "core/store/store.h"
#include "core/topology/draft.h"

namespace vantrel::topology {

namespace {

// One table serves both directions, so a new format needs just one row here.
constexpr std::pair<DiagramFormat, const char*> kNames[] = {{DiagramFormat::Png, "png"},
                                                            {DiagramFormat::Pdf, "pdf"},
                                                            {DiagramFormat::Svg, "svg"},
                                                            {DiagramFormat::Json, "json"},
                                                            {DiagramFormat::Drawio, "drawio"}};

} // namespace

// The match is exact and case-sensitive: "PNG" gives nullopt.
std::optional<DiagramFormat> parse_diagram_format(std::string_view text) {
    for (const auto& [format, name] : kNames)
        if (text == name) return format;
    return std::nullopt;
}

const char* diagram_format_name(DiagramFormat format) {
    for (const auto& [f, name] : kNames)
        if (f == format) return name;
    return "";
}

DiagramExport export_diagram(store::Store& store, host::Host& host, DiagramRenderer& renderer,
                             const std::string& project_id, DiagramFormat format,
                             const std::string& path, const std::optional<Document>& document,
                             bool dark, const TaskControl& control) {
    std::string project_name;
    std::string bytes;
    if (document) {
        project_name = store.get_project(project_id).name;
        control.report("Drawing the diagram...");
        bytes = renderer.render(format, *document, project_name, dark);
    } else {
        const auto opened = open_topology(store, project_id, control);
        control.throw_if_stopped();
        control.report("Drawing the diagram...");
        bytes = renderer.render(format, opened.topology.document, opened.project_name, dark);
    }
    // Last point at which a stop takes effect; after it the file is written and recorded.
    control.throw_if_stopped();
    // Saving precedes recording, so a write that throws leaves no history entry.
    host::save_export(host, path, bytes);
    store.record_export(project_id, diagram_format_name(format), path);
    return {path, bytes.size()};
}

} // namespace vantrel::topology
