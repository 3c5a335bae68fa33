// Emptying a layout that a screen refills with fresh rows or cards, and keeping a page as tall
// as its wrapped content needs.
#pragma once

class QLayout;
class QWidget;

namespace vantrel::ui {

// Takes every item out of `layout`, nested layouts included; their widgets are hidden at
// once (so nobody reads them any more) and deleted once control returns to the event loop,
// which keeps a widget safe whose own signal started the refill.
void clear_layout(QLayout* layout);

// Wrapped texts need more height as a page narrows: sets `page`'s minimum height to what its
// layout needs at its current width, so the shell's scroll area does not squeeze them. Call
// it from the page's resizeEvent and after its content changes.
void fit_height_to_width(QWidget* page);

} // namespace vantrel::ui
