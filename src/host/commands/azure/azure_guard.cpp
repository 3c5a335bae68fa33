#include "host/commands/azure/azure_guard.h"

#include "core/error.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace vantrel::host::azure {

namespace {

constexpr std::uint32_t kInvalid = 0xFFFFFFFF;

// Decodes one UTF-8 scalar at i and advances i; a malformed sequence yields kInvalid.
std::uint32_t next_scalar(const std::string& s, size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    const int extra = b < 0x80             ? 0
                      : (b & 0xE0) == 0xC0 ? 1
                      : (b & 0xF0) == 0xE0 ? 2
                      : (b & 0xF8) == 0xF0 ? 3
                                           : -1;
    // A stray continuation byte or a sequence cut off by the end counts as malformed; i still
    // moves one byte, so the caller's loop ends.
    if (extra < 0 || i + extra >= s.size()) {
        ++i;
        return extra == 0 ? b : kInvalid;
    }
    // The shift keeps the lead byte's payload bits: masks 0x1F, 0x0F and 0x07 for one, two and
    // three following bytes. C3 A9 starts as 3 and becomes (3 << 6) | 0x29 = 0xE9.
    std::uint32_t cp = extra == 0 ? b : b & (0x7F >> (extra + 1));
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            ++i;
            return kInvalid;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    i += extra + 1;
    return cp;
}

// The character in single quotes with the usual escapes: '#', '\n', '\u{7f}'.
std::string quoted(std::uint32_t cp) {
    switch (cp) {
    case '\t':
        return "'\\t'";
    case '\r':
        return "'\\r'";
    case '\n':
        return "'\\n'";
    case '\\':
        return "'\\\\'";
    case '\0':
        return "'\\0'";
    default:
        break;
    }
    if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "'\\u{%x}'", cp);
        return buf;
    }
    // The cast suits ASCII only, which holds because the characters refused beyond the control
    // ranges are ASCII.
    return "'" + std::string(1, static_cast<char>(cp)) + "'";
}

} // namespace

ArmTarget ArmTarget::from_base(const std::string& arm_base) {
    try {
        http::Url url = http::Url::parse(arm_base);
        // Joins the parser's own failure path, so both give the same message.
        if ((url.scheme() != "https" && url.scheme() != "http") || url.host().empty())
            throw std::invalid_argument("scheme");
        return {url.scheme(), url.host(), url.port()};
    } catch (const std::invalid_argument&) {
        throw Error("The Azure Resource Manager address \"" + arm_base + "\" is not valid");
    }
}

http::Url validated_arm_url(const std::string& text, const ArmTarget& target) {
    std::optional<http::Url> url;
    try {
        url.emplace(http::Url::parse(text));
    } catch (const std::invalid_argument&) {
        throw Error("Refusing to call a malformed Azure URL");
    }
    // The host first: a link to another machine is refused as that, whatever its scheme, so
    // the user reads where the credential would have gone.
    if (url->host() != target.host) {
        throw Error("Refusing to send an Azure credential to an unexpected host: " +
                    (url->host().empty() ? std::string("(none)") : url->host()));
    }
    if (url->scheme() != target.scheme)
        throw Error("Refusing to send an Azure credential over an unexpected scheme: " +
                    url->scheme());
    // The host alone would not tell the user why a link to the right machine was refused.
    if (url->port() != target.port) {
        throw Error("Refusing to send an Azure credential to an unexpected host: " + url->host() +
                    ":" + std::to_string(url->port()));
    }
    return std::move(*url);
}

void validate_resource_id(const std::string& id) {
    // The id directly follows the host in the URL, so without the leading slash ".other/x" would
    // extend the host name.
    if (id.empty() || id[0] != '/') throw Error("Invalid Azure resource id: must start with '/'");
    if (id.size() >= 2 && id[1] == '/')
        throw Error("Invalid Azure resource id: protocol-relative ids are not allowed");
    for (size_t i = 0; i < id.size();) {
        const std::uint32_t cp = next_scalar(id, i);
        // Bytes that are not UTF-8 cannot be a resource id's characters.
        if (cp == kInvalid)
            throw Error("Invalid Azure resource id: unexpected character '\\u{fffd}'");
        // A '?' or '#' would end the path early and displace the api-version; characters above
        // U+009F pass.
        const bool bad = cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == ' ' || cp == '#' ||
                         cp == '?' || cp == '@' || cp == '\\';
        if (bad) {
            throw Error("Invalid Azure resource id: unexpected character " + quoted(cp));
        }
    }
}

// Letters, digits, '.' and '-' pass, as in "1.0-preview"; an '&' could add a second query
// parameter.
void validate_api_version(const std::string& v) {
    bool ok = !v.empty();
    for (char c : v) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-';
        ok = ok && allowed;
    }
    if (!ok) throw Error("Invalid Azure api-version");
}

} // namespace vantrel::host::azure
