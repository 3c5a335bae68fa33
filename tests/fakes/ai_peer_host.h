// Options for the program's own host that send every AI call, whatever the provider, to one
// fake peer and skip the waits between retries.
#pragma once

#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"

#include <chrono>
#include <ostream>
#include <stop_token>

namespace vantrel::testing {

inline host::NativeHostOptions ai_peer_host_options(const FakeAiPeer& peer,
                                                    std::ostream* diagnostics = nullptr) {
    host::NativeHostOptions o;
    o.ai_endpoints = [base = peer.base()] { return settings::AiEndpoints{base, base, ""}; };
    o.ai_sleeper = [](std::chrono::milliseconds, std::stop_token) {};
    o.diagnostics = diagnostics;
    return o;
}

} // namespace vantrel::testing
