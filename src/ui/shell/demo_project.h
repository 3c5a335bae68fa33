// Loading the demo project, for every place that offers it (the settings page, the empty
// dashboard and projects list, Getting Started): one behaviour, wherever the button is.
#pragma once

class QPushButton;

namespace vantrel::ui {

class AppContext;

// Loads it off the UI thread with `button` disabled and reading "Loading..." meanwhile, then
// toasts the outcome and, once loaded, announces the new project so open screens reload.
void load_demo_project(AppContext& context, QPushButton* button);

} // namespace vantrel::ui
