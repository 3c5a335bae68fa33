/*
 * Gets one reply from the model provider, sending the same prepared input again when a call fails
 * for a passing reason. model_turn loops over attempts: wait, call the host, then either parse the
 * reply and return or judge the failure by its message text. The judging works on a lowercased
 * copy, so the helpers search for lowercase words alone. Failures that are not transient, and the
 * failure of the last attempt, leave as they were thrown.
 */
#include "core/ai/agent/model_turn.h"

#include "core/ai/agent/provider_format.h"
#include "core/task.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <string_view>

namespace vantrel::ai::agent {

void real_turn_sleep(std::chrono::milliseconds wait, std::stop_token stop) {
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate stays false, so a spurious wakeup resumes the wait; the timeout or the stop
    // token ends it.
    cv.wait_for(lock, stop, wait, [] { return false; });
}

namespace {

bool word_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// "error " then a status as a whole word: 429 or any 5xx.
bool throttled_or_server_status(const std::string& t) {
    constexpr std::string_view kLead = "error ";
    for (auto at = t.find(kLead); at != std::string::npos; at = t.find(kLead, at + 1)) {
        const std::size_t d = at + kLead.size();
        if (d + 3 > t.size()) break;
        const std::string_view code(t.data() + d, 3);
        const bool digits = std::all_of(code.begin(), code.end(), [](char c) {
            return std::isdigit(static_cast<unsigned char>(c));
        });
        // "error 503:" passes, while "error 5031" fails here because the digit after the code
        // makes it a longer word.
        if (!digits || (d + 3 < t.size() && word_char(t[d + 3]))) continue;
        if (code == "429" || code[0] == '5') return true;
    }
    return false;
}

// "timeout", "time out", "timed out", "timedout".
bool timed_out(const std::string& t) {
    for (auto at = t.find("time"); at != std::string::npos; at = t.find("time", at + 1)) {
        std::size_t i = at + 4;
        if (i < t.size() && t[i] == 'd') ++i;
        if (i < t.size() && t[i] == ' ') ++i;
        if (t.compare(i, 3, "out") == 0) return true;
    }
    return false;
}

} // namespace

bool is_transient_failure(const std::string& message) {
    const std::string t = text::ascii_lower(message);
    return throttled_or_server_status(t) ||
           t.find("insufficient permissions") != std::string::npos ||
           t.find("rate limit") != std::string::npos || t.find("overloaded") != std::string::npos ||
           timed_out(t);
}

TurnResult model_turn(const TurnContext& c, const TurnRequest& request) {
    host::ProviderRequest input{request.provider, request.api_key, request_body(request)};
    std::ostream& diagnostics = c.diagnostics ? *c.diagnostics : std::cerr;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0) {
            // Waits 1200 ms before the second attempt and 2400 ms before the third. The sleeper
            // returns nothing, so an early return shows only in the stop check below.
            c.sleeper(kTurnRetryStep * attempt, c.stop);
            if (c.stop.stop_requested()) throw Stopped();
        }
        Json reply;
        try {
            reply = c.host.call_ai_provider(input, c.stop);
        } catch (const Stopped&) {
            throw;
        } catch (const std::exception& e) {
            const std::string message = e.what();
            if (attempt + 1 >= kTurnAttempts || !is_transient_failure(message)) throw;
            diagnostics << "Transient provider error (attempt " << attempt + 1 << "/"
                        << kTurnAttempts << "), retrying: " << message << '\n';
            continue;
        }
        // Parsing sits outside the try, so an EmptyCompletionError is not retried.
        return parse_reply(request.provider, reply, request.model);
    }
}

} // namespace vantrel::ai::agent
