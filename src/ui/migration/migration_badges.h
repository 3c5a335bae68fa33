// How move-support classifications and complexity ratings look on screen: badge looks for
// labels and colour families for badges painted in tables.
#pragma once

#include "ui/widgets/badges.h"

#include <QColor>
#include <string_view>

namespace vantrel::ui {

// Supported green, with prerequisites blue, conditional amber, not supported red,
// recreate light red, review grey.
BadgeLook classification_look(std::string_view classification);
QColor classification_colour(std::string_view classification);

// LOW green, MEDIUM yellow, HIGH orange, VERY_HIGH red.
BadgeLook complexity_look(std::string_view complexity);

// A badge with the classification's short label.
Badge* make_classification_badge(std::string_view classification, QWidget* parent = nullptr);

} // namespace vantrel::ui
