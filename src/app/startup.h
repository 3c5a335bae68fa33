// The desktop program's start: database first, window only once it is ready.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace vantrel::app {

// Runs the program and returns its exit status. A database that cannot be opened or
// migrated ends the start with the error on standard error, before any window exists.
// `on_window` sees the main window right after it is shown (start-up measurements).
int run(int argc, char** argv, const std::function<void(QWidget&)>& on_window = {});

// The program to start again once run() has returned, set by restart_app; empty when the
// user did not ask for a restart.
std::string& restart_program();

} // namespace vantrel::app
