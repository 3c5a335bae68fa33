// The badge colour families of the resource type display table as colours.
#pragma once

#include <QColor>
#include <string_view>

namespace vantrel::ui {

QColor type_colour(std::string_view family);

// White or near-black, whichever reads better on `fill` (by WCAG relative luminance):
// white counts vanish on the yellow and light-blue bars.
QColor text_colour_on(const QColor& fill);

} // namespace vantrel::ui
