// The badge colour families of the resource type display table as colours.
#pragma once

#include <QColor>
#include <string_view>

namespace vantrel::ui {

QColor type_colour(std::string_view family);

} // namespace vantrel::ui
