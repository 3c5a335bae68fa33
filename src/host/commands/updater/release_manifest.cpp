/*
 * Reads a release manifest in JSON, parses its version, and orders versions by the rules of
 * semantic versioning. parse_manifest checks the types of the members it uses and picks the
 * platform entry for the target it is given; running_target builds such a target name from the
 * platform compiled for. compare relies on parse_semver having rejected malformed identifiers,
 * above all numbers with leading zeros.
 */
#include "host/commands/updater/release_manifest.h"

#include "core/error.h"

#include <algorithm>
#include <cctype>

namespace vantrel::host::updater {

namespace {

bool all_digits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

// At most 18 digits always fit in 64 bits, so stoull cannot overflow and throw here.
std::optional<unsigned long long> number(const std::string& s) {
    // A leading zero is not a version number, and a huge one is not a release.
    if (!all_digits(s) || (s.size() > 1 && s[0] == '0') || s.size() > 18) return std::nullopt;
    return std::stoull(s);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const auto at = s.find(sep, start);
        // On the last part, at is npos and the count runs past the end, which substr cuts to the
        // rest. Empty parts are kept: "1..2" gives three, so callers can refuse them.
        parts.push_back(s.substr(start, at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

bool identifier_ok(const std::string& id) {
    return !id.empty() && std::all_of(id.begin(), id.end(),
                                      [](unsigned char c) { return std::isalnum(c) || c == '-'; });
}

// A null member counts as missing. An optional one then gives an empty text, but a member of
// another type is an error even when optional.
std::string text_member(const Json& object, const char* name, bool required) {
    const auto it = object.find(name);
    if (it == object.end() || it->is_null()) {
        if (required) throw Error(std::string("The release manifest has no ") + name + ".");
        return {};
    }
    if (!it->is_string())
        throw Error(std::string("The release manifest's ") + name + " is not a text.");
    return it->get<std::string>();
}

} // namespace

// "v1.4.0-rc.1+build.7" loses the "v", then "+build.7", then "-rc.1", which becomes the
// identifiers "rc" and "1", and leaves 1, 4 and 0.
std::optional<SemVer> parse_semver(const std::string& input) {
    std::string text = input;
    if (!text.empty() && (text[0] == 'v' || text[0] == 'V')) text.erase(0, 1);
    // Taken off before the dash is looked for, since build metadata may contain one: "1.4.0+a-b"
    // is no pre-release. It is checked and then dropped, so it plays no part in compare.
    if (const auto plus = text.find('+'); plus != std::string::npos) {
        for (const auto& id : split(text.substr(plus + 1), '.'))
            if (!identifier_ok(id)) return std::nullopt;
        text.resize(plus);
    }
    SemVer v;
    if (const auto dash = text.find('-'); dash != std::string::npos) {
        // A dash with nothing after it gives one empty identifier, which is refused.
        v.pre = split(text.substr(dash + 1), '.');
        for (const auto& id : v.pre)
            if (!identifier_ok(id) || (all_digits(id) && id.size() > 1 && id[0] == '0'))
                return std::nullopt;
        text.resize(dash);
    }
    const auto core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    v.major = *major;
    v.minor = *minor;
    v.patch = *patch;
    return v;
}

// Returns -1, 0 or 1 as a is lower than, equal to or higher than b.
int compare(const SemVer& a, const SemVer& b) {
    if (a.major != b.major) return a.major < b.major ? -1 : 1;
    if (a.minor != b.minor) return a.minor < b.minor ? -1 : 1;
    if (a.patch != b.patch) return a.patch < b.patch ? -1 : 1;
    // A pre-release comes before its release.
    if (a.pre.empty() || b.pre.empty())
        return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
    for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i) {
        const std::string &x = a.pre[i], &y = b.pre[i];
        if (x == y) continue;
        const bool xn = all_digits(x), yn = all_digits(y);
        // Without leading zeros the longer number is the larger, so 9 is below 10 by length, and
        // equal lengths compare as text. Numbers of any length work, as nothing is converted.
        if (xn && yn)
            return x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : (x < y ? -1 : 1);
        if (xn != yn) return xn ? -1 : 1; // numeric identifiers rank lower
        return x < y ? -1 : 1;
    }
    // All shared identifiers are equal, so the shorter list ranks lower: 1.0.0-rc comes before
    // 1.0.0-rc.1.
    if (a.pre.size() == b.pre.size()) return 0;
    return a.pre.size() < b.pre.size() ? -1 : 1;
}

ReleaseManifest parse_manifest(const std::string& body, const std::string& target) {
    Json json;
    try {
        json = Json::parse(body);
    } catch (const std::exception&) {
        throw Error("The release manifest is not JSON.");
    }
    if (!json.is_object()) throw Error("The release manifest is not a JSON object.");
    ReleaseManifest m;
    m.version = text_member(json, "version", true);
    const auto semver = parse_semver(m.version);
    if (!semver)
        throw Error("The release manifest's version \"" + m.version +
                    "\" is not a semantic version.");
    m.semver = *semver;
    m.notes = text_member(json, "notes", false);
    m.pub_date = text_member(json, "pub_date", false);
    const auto platforms = json.find("platforms");
    if (platforms != json.end() && !platforms->is_null()) {
        if (!platforms->is_object())
            throw Error("The release manifest's platforms is not a JSON object.");
        // A manifest without this target is no error; entry is then simply not assigned.
        if (const auto it = platforms->find(target); it != platforms->end()) {
            if (!it->is_object())
                throw Error("The release manifest's entry for " + target +
                            " is not a JSON object.");
            m.entry =
                PlatformEntry{text_member(*it, "url", true), text_member(*it, "signature", true)};
        }
    }
    // Moved last, because the iterators above point into json.
    m.raw = std::move(json);
    return m;
}

// Joins system and processor as in "linux-x86_64". Both are fixed at compile time, so an x86_64
// build names x86_64 whatever machine runs it.
std::string running_target() {
#if defined(__APPLE__)
    std::string os = "darwin";
#elif defined(_WIN32)
    std::string os = "windows";
#else
    std::string os = "linux";
#endif
#if defined(__x86_64__) || defined(_M_X64)
    return os + "-x86_64";
#elif defined(__aarch64__) || defined(_M_ARM64)
    return os + "-aarch64";
#elif defined(__i386__)
    return os + "-i686";
#else
    return os + "-unknown";
#endif
}

} // namespace vantrel::host::updater
