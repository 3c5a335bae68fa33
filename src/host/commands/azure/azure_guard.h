// Checks on everything from outside that would steer where an Azure bearer token goes:
// paging links, resource ids and api-versions.
#pragma once

#include "host/http/http_client.h"

#include <string>

namespace vantrel::host::azure {

// The Resource Manager origin the token may be sent to, taken from the ARM base.
struct ArmTarget {
    std::string scheme; // "https"; "http" only for a loopback test peer
    std::string host;   // as the URL parser normalises it: lower-case, IPv4 dotted-quad
    int port = 0;       // the effective port: explicit, or the scheme's default

    // Throws vantrel::Error when the base is not an absolute http(s) address.
    static ArmTarget from_base(const std::string& arm_base);
};

// Parses the URL once and accepts it only on the target's whole origin (scheme, host and
// effective port), so another service on the same machine never sees the token; the returned
// URL is exactly what was checked. Throws vantrel::Error with the refusal text.
http::Url validated_arm_url(const std::string& text, const ArmTarget& target);

void validate_resource_id(const std::string& resource_id);
void validate_api_version(const std::string& api_version);

} // namespace vantrel::host::azure
