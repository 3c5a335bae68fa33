// The diagram's export files: PNG (fitted into at most 2048 by 2048 at scale 2, at least
// 256 by 256), the one-page A3 PDF with its title lines, SVG, the JSON document and the
// draw.io file. The screen and vantrel-cli produce their bytes here alike.
#pragma once

#include "core/topology/diagram_export.h"
#include "core/topology/document.h"

#include <QByteArray>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QTransform>

#include <optional>
#include <string_view>

namespace vantrel::render {

using ExportFormat = topology::DiagramFormat;

struct ExportTarget {
    QString default_name; // "topology-draft.png"
    QString filter;       // "PNG Image (*.png)"
    QString done_toast;   // "PNG exported"
};
ExportTarget export_target(ExportFormat format);

// Where the diagram lands in the captured image: the nodes' bounds fitted into `size`
// (before the scale of 2) with padding 0.02 and a zoom between 0.05 and 2.
struct Capture {
    QSize size;
    QTransform transform; // canvas units -> image pixels at scale 1
    double zoom = 1;
};
Capture capture_geometry(const topology::Document& doc);

QImage render_image(const topology::Document& doc, bool dark);
QByteArray render_png(const topology::Document& doc, bool dark);
// `generated` is the date line's date, as the user's locale writes it.
QByteArray render_pdf(const topology::Document& doc, const QString& project_name,
                      const QString& generated, bool dark);
QByteArray render_svg(const topology::Document& doc, bool dark);
QByteArray render_json(const topology::Document& doc);

struct ExportInput {
    QString project_name;
    bool dark = false;
};
QByteArray export_bytes(ExportFormat format, const topology::Document& doc,
                        const ExportInput& input);

// The renderer the diagram export use case draws its files with.
class DiagramFiles final : public topology::DiagramRenderer {
public:
    std::string render(topology::DiagramFormat format, const topology::Document& document,
                       const std::string& project_name, bool dark) override;
};

} // namespace vantrel::render
