// Emptying a layout that a screen refills with fresh rows or cards.
#pragma once

class QLayout;

namespace vantrel::ui {

// Takes every item out of `layout`, nested layouts included; their widgets are hidden at
// once (so nobody reads them any more) and deleted once control returns to the event loop,
// which keeps a widget safe whose own signal started the refill.
void clear_layout(QLayout* layout);

} // namespace vantrel::ui
