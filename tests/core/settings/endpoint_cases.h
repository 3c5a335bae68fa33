// Addresses for the endpoint settings, each with what the strict parser makes of it: shared
// by the parser's own test and the test that holds it against the HTTP client's parser.
#pragma once

namespace vantrel::testing {

struct EndpointCase {
    const char* text;
    // For an accepted address "scheme host port path"; otherwise the refusal after the key.
    const char* expected;
    bool accepted;
};

inline constexpr const char* kUserInfo =
    "must not contain user info (a name or password before \"@\").";
inline constexpr const char* kLinkLocal = "must not be a link-local or cloud metadata address.";
inline constexpr const char* kNotHttps =
    "must be an https:// address (plain http:// only for this computer).";

inline constexpr EndpointCase kEndpointCases[] = {
    {"https://management.azure.com", "https management.azure.com 443 ", true},
    {"HTTPS://Arm.Example:9443/", "https arm.example 9443 /", true},
    {"https://gateway.example/openai/v1", "https gateway.example 443 /openai/v1", true},
    {"http://127.0.0.1:8080", "http 127.0.0.1 8080 ", true},
    {"http://localhost:3000/x", "http localhost 3000 /x", true},
    {"http://[::1]:9000", "http [::1] 9000 ", true},
    {"https://10.1.2.3", "https 10.1.2.3 443 ", true},
    {"https://gw.example:8443/a%20b", "https gw.example 8443 /a%20b", true},
    // What the fault let through: the real host is the one after "@".
    {"http://127.0.0.1:1@evil.example", kUserInfo, false},
    {"https://user:pass@management.azure.com", kUserInfo, false},
    {"https://@management.azure.com", kUserInfo, false},
    {"https://management.azure.com?x=1", "must not contain a query (\"?\").", false},
    {"https://management.azure.com/#frag", "must not contain a fragment (\"#\").", false},
    {"https://evil.example#@management.azure.com", "must not contain a fragment (\"#\").", false},
    {"http://evil.example", kNotHttps, false},
    {"http://127.0.0.1.evil.example", kNotHttps, false},
    {"ftp://management.azure.com", kNotHttps, false},
    {"file:///etc/passwd", "is not a valid address: the host is missing.", false},
    // Spellings of 127.0.0.1 that only some parsers read as loopback.
    {"http://127.1:80",
     "is not a valid address: a numeric host must be written as four "
     "numbers from 0 to 255.",
     false},
    {"http://2130706433",
     "is not a valid address: a numeric host must be written as four "
     "numbers from 0 to 255.",
     false},
    {"http://0x7f.0.0.1",
     "is not a valid address: a numeric host must be written as four "
     "numbers from 0 to 255.",
     false},
    {"http://127.000.0.1",
     "is not a valid address: a numeric host must be written as four "
     "numbers from 0 to 255.",
     false},
    {"https://management.azure.com:0",
     "is not a valid address: the port must be a number "
     "from 1 to 65535.",
     false},
    {"https://management.azure.com:",
     "is not a valid address: the port must be a number "
     "from 1 to 65535.",
     false},
    {"https://a:443:1", "is not a valid address: the port must be a number from 1 to 65535.",
     false},
    {"https://exa mple.com",
     "is not a valid address: it has spaces, control characters or "
     "characters outside ASCII.",
     false},
    {"https://management.azure.com\\@evil.example",
     "is not a valid address: it has a "
     "backslash.",
     false},
    {"https://a..b",
     "is not a valid address: the host name has characters or dots a host "
     "name cannot have.",
     false},
    {"https://[::1", "is not a valid address: an IPv6 address is accepted only as [::1].", false},
    // Found by fuzzing: the HTTP client writes this address as [fe80::].
    {"https://[fe80::0]:8443",
     "is not a valid address: an IPv6 address is accepted only as "
     "[::1].",
     false},
    {"http://[::ffff:127.0.0.1]",
     "is not a valid address: an IPv6 address is accepted only "
     "as [::1].",
     false},
    // Link-local and cloud metadata addresses hand out the machine's own credentials.
    {"https://169.254.169.254", kLinkLocal, false},
    {"http://169.254.1.1:8080/v1", kLinkLocal, false},
    {"https://169.254.0.0", kLinkLocal, false},
    {"https://169.253.255.255", "https 169.253.255.255 443 ", true},
    {"https://169.255.0.1", "https 169.255.0.1 443 ", true},
    {"https://[fe80::1]", "is not a valid address: an IPv6 address is accepted only as [::1].",
     false},
    {"https://[fd00:ec2::254]",
     "is not a valid address: an IPv6 address is accepted only as [::1].", false},
    {"https://a/%zz", "is not a valid address: the path has a broken percent escape.", false},
    {"https://a/<x>", "is not a valid address: the path has characters an address cannot have.",
     false},
    {"management.azure.com", "is not a valid address: it must start with https://.", false},
    {"", "is not a valid address: it must start with https://.", false},
};

} // namespace vantrel::testing
