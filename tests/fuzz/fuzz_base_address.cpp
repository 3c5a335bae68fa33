// The endpoint settings' strict address parser, held against the HTTP client's URL parser:
// whatever the strict one accepts, the client must read as the same scheme, host and port.
#include "core/error.h"
#include "core/settings/endpoints.h"
#include "host/http/http_client.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    vantrel::settings::BaseAddress ours;
    try {
        ours = vantrel::settings::parse_base_address(text, "k");
    } catch (const vantrel::Error&) {
        return 0;
    }
    const auto theirs = vantrel::host::http::Url::parse(text); // throwing is a finding too
    if (ours.scheme != theirs.scheme() || ours.host != theirs.host() || ours.port != theirs.port())
        __builtin_trap();
    return 0;
}
