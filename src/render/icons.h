// The Azure service icons embedded in the resources, looked up by a node's icon path; a
// path that names no embedded icon gives the generic one. Safe from any thread.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRectF>

#include <string>

class QPainter;

namespace vantrel::render {

// ":/icons/azure/Icons/..." for "/icons/azure/Icons/..."; the generic icon's resource when
// the path names nothing embedded.
QString icon_resource(const std::string& icon_path);

// The icon's SVG text (for files that embed it).
QByteArray icon_svg(const std::string& icon_path);

// Draws the icon as vectors into `box`.
void paint_icon(QPainter& painter, const std::string& icon_path, const QRectF& box);

// The icon rasterised at `pixels` square, cached per path and size.
QImage icon_image(const std::string& icon_path, int pixels);

} // namespace vantrel::render
