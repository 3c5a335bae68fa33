// How a long user action (import, mapping, scan, assessment, generation, export) reports
// its progress and learns that the user asked it to stop. The screen drives it from a
// worker thread, the CLI from its main thread; both hand the same control to the same
// use case.
#pragma once

#include "core/error.h"

#include <any>
#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

namespace vantrel {

struct TaskProgress {
    std::string phase;               // the text the user reads ("Listing subscriptions...")
    std::size_t done = 0, total = 0; // 0 of 0 when the step has no count
    // What an action tells beyond the phase and the count, for a front end that shows it
    // (a scan's running counters); empty for most actions.
    std::any detail;
};

// The failure of an action the user stopped; `what()` is the text the user reads.
class Stopped : public Error {
public:
    explicit Stopped(const std::string& message = "Stopped.")
        : Error(message, ErrorCode::Stopped) {}
};

struct TaskControl {
    std::stop_token stop;
    std::function<void(const TaskProgress&)> progress; // called on the running thread

    bool stop_requested() const { return stop.stop_requested(); }
    void report(std::string phase, std::size_t done = 0, std::size_t total = 0,
                std::any detail = {}) const {
        if (progress) progress(TaskProgress{std::move(phase), done, total, std::move(detail)});
    }
    // Throws Stopped(message) when a stop was requested.
    void throw_if_stopped(const std::string& message = "Stopped.") const {
        if (stop_requested()) throw Stopped(message);
    }
};

} // namespace vantrel
