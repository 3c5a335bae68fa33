// The embedded assets: fonts and images compiled into the program.
#pragma once

namespace vantrel::ui {

// Registers the resources and the Inter font family; call once after QApplication.
void load_assets();

} // namespace vantrel::ui
