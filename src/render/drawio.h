// The diagram as a draw.io file (uncompressed mxGraph XML) that diagrams.net opens and
// edits: containers as swimlane groups holding their nodes, nodes with their icon embedded
// as an SVG image, edges with the diagram's colours and dashes.
#pragma once

#include "core/topology/document.h"

#include <QByteArray>

namespace vantrel::render {

QByteArray render_drawio(const topology::Document& doc);

} // namespace vantrel::render
