// The failure an analysis run reports when its caller asked it to stop; nothing was
// written by then.
#pragma once

#include "core/error.h"

namespace vantrel::analysis {

class Cancelled : public Error {
public:
    Cancelled() : Error("Analysis cancelled") {}
};

} // namespace vantrel::analysis
