// The desktop program's start: database first, window only once it is ready.
#pragma once

namespace vantrel::app {

// Runs the program and returns its exit status. A database that cannot be opened or
// migrated ends the start with the error on standard error, before any window exists.
int run(int argc, char** argv);

} // namespace vantrel::app
