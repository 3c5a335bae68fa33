// The desktop program's start: database first, window only once it is ready.
#pragma once

#include "host/commands/updater/updater.h"

#include <functional>
#include <string>

class QWidget;

namespace vantrel::app {

using WindowHook = std::function<void(QWidget&)>;
// Changes the build's update settings before the host is made (trials against a local
// update host); the desktop program passes none.
using UpdaterHook = std::function<void(host::updater::UpdaterOptions&)>;

// Runs the program and returns its exit status. A database that cannot be opened or
// migrated ends the start with the error on standard error, before any window exists.
// `on_window` sees the main window right after it is shown (start-up measurements).
int run(int argc, char** argv, const WindowHook& on_window = {},
        const UpdaterHook& adjust_updater = {});

// run(), then, when the user asked for a restart, the program at restart_program() in
// place of this process with the arguments this one was given. Returns only when there is
// no restart or it failed.
int run_and_restart(int argc, char** argv, const WindowHook& on_window = {},
                    const UpdaterHook& adjust_updater = {});

// The program to start again once run() has returned, set by restart_app; empty when the
// user did not ask for a restart.
std::string& restart_program();

} // namespace vantrel::app
