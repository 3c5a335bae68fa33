// Options for the program's own host that send every AI call, whatever the provider, to one
// fake peer and skip the waits between retries; and such a host with its peer, keychain and
// diagnostics, for the fixtures of the AI runs.
#pragma once

#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <chrono>
#include <ostream>
#include <sstream>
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

// Declared in the order they are needed: the peer outlives the host that calls it.
struct AiPeerHost {
    FakeAiPeer peer;
    host::secrets::MemorySecretStore secrets;
    std::ostringstream diagnostics; // what the host wrote about its calls
    host::NativeHost native{secrets, ai_peer_host_options(peer, &diagnostics)};
};

} // namespace vantrel::testing
