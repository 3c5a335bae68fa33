// Exporting a project's diagram, for the topology screen and vantrel-cli alike: the file
// drawn by a renderer (the drawing lives outside core), saved through the host's vetted
// whole-or-nothing write, and recorded in the export history like every other export.
#pragma once

#include "core/task.h"
#include "core/topology/document.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::host {
class Host;
}
namespace vantrel::store {
class Store;
}

namespace vantrel::topology {

enum class DiagramFormat { Png, Pdf, Svg, Json, Drawio };

// "png", "pdf", "svg", "json", "drawio"; nullopt for anything else.
std::optional<DiagramFormat> parse_diagram_format(std::string_view text);
// The same names, which are also the formats the export history records.
const char* diagram_format_name(DiagramFormat format);

// Draws a diagram file's bytes.
class DiagramRenderer {
public:
    virtual ~DiagramRenderer() = default;
    virtual std::string render(DiagramFormat format, const Document& document,
                               const std::string& project_name, bool dark) = 0;
};

struct DiagramExport {
    std::string path;
    std::size_t bytes = 0;
};

// `document`: what the screen shows (saved or not); without one the project's saved
// diagram, or the first one it would open with. Throws "Project not found"; a failure
// writes and records nothing.
DiagramExport export_diagram(store::Store& store, host::Host& host, DiagramRenderer& renderer,
                             const std::string& project_id, DiagramFormat format,
                             const std::string& path, const std::optional<Document>& document,
                             bool dark, const TaskControl& control);

} // namespace vantrel::topology
