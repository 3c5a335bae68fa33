// The failure an analysis run reports when its caller asked it to stop; nothing was
// written by then.
#pragma once

#include "core/task.h"

namespace vantrel::analysis {

// A stop like any other action's, so every front end shows it as stopped.
class Cancelled : public Stopped {
public:
    Cancelled() : Stopped("Analysis cancelled") {}
};

} // namespace vantrel::analysis
