/*
 * Turns the text of a base address setting into scheme, host, port and path, or throws on the
 * first rule it breaks. parse_base_address cuts the text apart from left to right and hands the
 * pieces to the host, port and path checks; check_endpoint_setting adds the per-setting path rule
 * on top. No state is kept between calls, and the setting's key travels along only to name it in
 * the error. The order matters: later steps rely on earlier ones having thrown.
 */
#include "core/settings/endpoints.h"

#include "core/error.h"
#include "core/text/strings.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace vantrel::settings {

namespace {

// Callers finish the sentence themselves, full stop included. Because it never returns, code after
// a refusal may count on the rule being met.
[[noreturn]] void refuse(std::string_view key, const std::string& why) {
    throw Error("\"" + std::string(key) + "\" " + why);
}

// Takes a bare clause: the lead-in and the full stop are added here.
[[noreturn]] void invalid(std::string_view key, const std::string& why) {
    refuse(key, "is not a valid address: " + why + ".");
}

bool is_alpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}
bool is_hex(char c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Empty parts are kept, so "a..b" gives "a", "" and "b", and an empty text gives one empty part.
// The result therefore has at least one element, and its views point into the caller's text.
std::vector<std::string_view> split(std::string_view s, char by) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = s.find(by, start);
        out.push_back(s.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return out;
        start = end + 1;
    }
}

// A decimal number 0-255 without leading zeros.
bool is_octet(std::string_view s) {
    // At most three digits reach from_chars below, so the number cannot overflow and its result
    // needs no check.
    if (s.empty() || s.size() > 3 || !std::all_of(s.begin(), s.end(), is_digit)) return false;
    if (s.size() > 1 && s[0] == '0') return false;
    int v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v <= 255;
}

bool is_dotted_quad(std::string_view host) {
    const auto parts = split(host, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), is_octet);
}

// 169.254.0.0/16 holds the cloud metadata services (169.254.169.254), which hand out the
// machine's own credentials to whoever asks; no service base of ours lives there. The IPv6
// link-local and metadata addresses (fe80::/10, fd00:ec2::254) are already refused as
// IPv6 addresses other than [::1].
bool is_link_local(std::string_view host) {
    return is_dotted_quad(host) && host.substr(0, 8) == "169.254.";
}

// Expects a lower-cased host without its port. The emptiness test must stay first, since front()
// needs a character.
void check_host(std::string_view host, std::string_view key) {
    if (host.empty()) invalid(key, "the host is missing");
    // An IPv6 address has many spellings that URL parsers rewrite each their own way; none
    // is needed but the loopback one.
    if (host.front() == '[') {
        if (host != "[::1]") invalid(key, "an IPv6 address is accepted only as [::1]");
        return;
    }
    const auto labels = split(host, '.');
    for (std::string_view label : labels) {
        // An empty label fails too, which refuses a leading, doubled or trailing dot and leaves
        // the last label non-empty for the numeric test below.
        const bool ok = !label.empty() && std::all_of(label.begin(), label.end(), [](char c) {
            return is_alpha(c) || is_digit(c) || c == '-' || c == '_';
        });
        if (!ok) invalid(key, "the host name has characters or dots a host name cannot have");
    }
    // A name whose last label is a number, or with a hexadecimal part, is read as an IPv4
    // address by URL parsers in several spellings; only the plain dotted quad is taken.
    const std::string_view last = labels.back();
    // "127.1" and "0x7f.example" count as numeric and are refused, as neither is a dotted quad;
    // "1.example" passes because its last label is a name.
    const bool numeric = std::all_of(last.begin(), last.end(), is_digit) ||
                         std::any_of(labels.begin(), labels.end(), [](std::string_view l) {
                             return l.size() > 1 && l[0] == '0' && (l[1] == 'x' || l[1] == 'X');
                         });
    if (numeric && !is_dotted_quad(host))
        invalid(key, "a numeric host must be written as four numbers from 0 to 255");
    if (is_link_local(host)) refuse(key, "must not be a link-local or cloud metadata address.");
}

int parse_port(std::string_view digits, std::string_view key) {
    int port = 0;
    // Five digits at most fit an int, so "99999" is read and then fails the range. Leading zeros
    // are accepted: "00443" gives 443.
    const bool ok =
        !digits.empty() && digits.size() <= 5 &&
        std::all_of(digits.begin(), digits.end(), is_digit) &&
        std::from_chars(digits.data(), digits.data() + digits.size(), port).ec == std::errc() &&
        port >= 1 && port <= 65535;
    if (!ok) invalid(key, "the port must be a number from 1 to 65535");
    return port;
}

void check_path(std::string_view path, std::string_view key) {
    static constexpr std::string_view kAllowed = "-._~!$&'()*+,;=:/";
    for (std::size_t i = 0; i < path.size(); ++i) {
        const char c = path[i];
        if (c == '%') {
            // Both hex digits must lie inside the path: "%2F" at the very end passes, "%2" does
            // not.
            if (i + 2 >= path.size() || !is_hex(path[i + 1]) || !is_hex(path[i + 2]))
                invalid(key, "the path has a broken percent escape");
            // Steps over the two hex digits; the loop's own increment steps past the last of them.
            i += 2;
        } else if (!is_alpha(c) && !is_digit(c) && kAllowed.find(c) == std::string_view::npos) {
            invalid(key, "the path has characters an address cannot have");
        }
    }
}

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run; null means the
// key is no endpoint setting.
const EndpointSetting* find_endpoint_setting(std::string_view key) {
    for (const EndpointSetting& s : kEndpointSettings)
        if (key == s.key) return &s;
    return nullptr;
}

bool is_loopback_host(std::string_view host) {
    if (host == "localhost" || host == "[::1]") return true;
    // The prefix alone would also match a name such as "127.example.com", hence the dotted quad
    // test first.
    return is_dotted_quad(host) && host.substr(0, 4) == "127.";
}

BaseAddress parse_base_address(std::string_view text, std::string_view key) {
    for (char c : text) {
        const auto b = static_cast<unsigned char>(c);
        // Leaves 0x21 to 0x7E, so the steps below deal only with visible ASCII.
        if (b <= 0x20 || b >= 0x7F)
            invalid(key, "it has spaces, control characters or characters outside ASCII");
        if (c == '\\') invalid(key, "it has a backslash");
    }
    const std::size_t sep = text.find("://");
    const std::string scheme = text::ascii_lower(text.substr(0, sep));
    // A missing "://" has to be refused before the next step, where sep + 3 would wrap round to a
    // wrong position.
    if (sep == std::string_view::npos || scheme.empty() ||
        !std::all_of(scheme.begin(), scheme.end(), [](char c) {
            return is_alpha(c) || is_digit(c) || c == '+' || c == '-' || c == '.';
        }))
        invalid(key, "it must start with https://");
    const std::string_view rest = text.substr(sep + 3);
    // The authority ends at the first "/", "?" or "#", or at the end of the text. An "@" further
    // on belongs to the path and is allowed.
    const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, authority_end);
    if (authority.find('@') != std::string_view::npos)
        refuse(key, "must not contain user info (a name or password before \"@\").");
    const std::size_t query = rest.find('?'), fragment = rest.find('#');
    // A "?" after "#" is part of the fragment, so the earlier mark decides the message. An absent
    // mark is npos, the largest value, and loses the comparison.
    if (fragment < query) refuse(key, "must not contain a fragment (\"#\").");
    if (query != std::string_view::npos) refuse(key, "must not contain a query (\"?\").");

    BaseAddress out;
    out.scheme = scheme;
    std::string_view host = authority, port;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        // Without a closing bracket the whole authority becomes the host, which check_host then
        // refuses. "[::1]:8443" splits into "[::1]" and "8443".
        host = authority.substr(0, close == std::string_view::npos ? close : close + 1);
        const std::string_view after = authority.substr(host.size());
        if (!after.empty() && after.front() != ':')
            invalid(key, "an IPv6 address is accepted only as [::1]");
        if (!after.empty()) port = after.substr(1);
        // An empty port later means the scheme's default, so a colon with nothing behind it must
        // be caught here.
        if (after == ":") invalid(key, "the port must be a number from 1 to 65535");
    } else if (const std::size_t colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty()) invalid(key, "the port must be a number from 1 to 65535");
    }
    out.host = text::ascii_lower(host);
    check_host(out.host, key);
    // Needs the lowered host, since is_loopback_host compares lower-case text. Schemes other than
    // these two end here as well.
    if (scheme != "https" && !(scheme == "http" && is_loopback_host(out.host)))
        refuse(key, "must be an https:// address (plain http:// only for this computer).");
    out.port = port.empty() ? (scheme == "https" ? 443 : 80) : parse_port(port, key);
    // Query and fragment are already ruled out, so this is empty or starts with "/".
    out.path = std::string(rest.substr(authority_end));
    check_path(out.path, key);
    return out;
}

void check_endpoint_setting(const EndpointSetting& setting, std::string_view value) {
    if (value.empty()) return;
    const BaseAddress address = parse_base_address(value, setting.key);
    if (!setting.allows_path && address.path.find_first_not_of('/') != std::string::npos)
        refuse(setting.key, "must be a bare address such as https://host:port, without a path.");
}

} // namespace vantrel::settings
