#include "core/discovery/azure_type.h"

#include "core/discovery/json_scan.h"
#include "core/ingest/portal_types.h"
#include "core/store/records.h"
#include "core/text/strings.h"

#include <array>
#include <string_view>
#include <vector>

namespace vantrel::discovery {

namespace {

// "resource type" as the id names have "resource id": inventories kept by hand head the
// column so, and without it a network watcher would be judged as a Log Analytics workspace.
constexpr std::string_view kTypeNames[] = {"type", "resource_type", "resourcetype",
                                           "resource type"};
constexpr std::string_view kIdNames[] = {"id", "azure_resource_id", "resourceid", "resource_id",
                                         "resource id"};

// `name` (lower case) against a trimmed key in any case, without building the key's copy:
// a row's every member is looked at, few are wanted.
bool same_loosely(std::string_view name, std::string_view trimmed) {
    if (name.size() != trimmed.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (text::ascii_lower(trimmed[i]) != name[i]) return false;
    return true;
}

bool is_wanted(std::string_view trimmed) {
    for (auto n : kTypeNames)
        if (same_loosely(n, trimmed)) return true;
    for (auto n : kIdNames)
        if (same_loosely(n, trimmed)) return true;
    return false;
}

// The members looked at, compared by their lower-cased, trimmed names. A name repeated
// exactly keeps its first place and its last value; among names equal only loosely the
// first wins, so "Type" before "type " decides.
struct Member {
    std::string exact, loose;
    bool is_text = false;
    std::string value;
};

const std::string* text_member(const std::vector<Member>& members, std::string_view name) {
    for (const auto& m : members)
        if (m.loose == name) return m.is_text ? &m.value : nullptr;
    return nullptr;
}

// "/subscriptions/s/resourceGroups/g/providers/Microsoft.Sql/servers/s1/databases/d1"
// gives "microsoft.sql/servers/databases": the namespace, then every other piece.
std::optional<std::string> type_of_id(const std::string& id) {
    const std::string lowered = text::ascii_lower(id);
    constexpr std::string_view kProviders = "/providers/";
    const auto at = lowered.rfind(kProviders);
    if (at == std::string::npos) return std::nullopt;
    std::vector<std::string_view> pieces;
    std::string_view rest = std::string_view(lowered).substr(at + kProviders.size());
    while (!rest.empty()) {
        const auto slash = rest.find('/');
        const auto piece = rest.substr(0, slash);
        if (!piece.empty()) pieces.push_back(piece);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (pieces.size() < 2) return std::nullopt;
    std::string type(pieces[0]);
    for (std::size_t i = 1; i < pieces.size(); i += 2) {
        type += '/';
        type += pieces[i];
    }
    return type;
}

// The members of `text` that may name a type or an id; nothing when it is not a JSON object.
std::optional<std::vector<Member>> wanted_members(std::optional<std::string_view> text) {
    if (!text) return std::nullopt;
    // Scanned rather than parsed into a document: a run reads every row of an inventory.
    std::vector<Member> members;
    const bool valid =
        scan_object_members(*text, [&](std::string_view key, const std::string* value) {
            const std::string_view trimmed = text::trim(key);
            if (!is_wanted(trimmed)) return;
            std::string loose = text::ascii_lower(trimmed);
            for (auto& m : members) {
                if (m.exact != key) continue;
                m.is_text = value != nullptr;
                m.value = value ? *value : std::string();
                return;
            }
            members.push_back(
                {std::string(key), std::move(loose), value != nullptr, value ? *value : ""});
        });
    if (!valid) return std::nullopt;
    return members;
}

std::optional<std::string> type_in(std::optional<std::string_view> text) {
    const auto members = wanted_members(text);
    if (!members) return std::nullopt;
    for (std::string_view name : kTypeNames) {
        const auto* value = text_member(*members, name);
        if (value && value->find('/') != std::string::npos)
            return text::ascii_lower(text::trim(*value));
    }
    for (std::string_view name : kIdNames) {
        const auto* value = text_member(*members, name);
        if (!value) continue;
        if (auto type = type_of_id(*value)) return type;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> extract_azure_type_of(std::optional<std::string_view> raw_data,
                                                 std::optional<std::string_view> properties) {
    if (auto type = type_in(raw_data)) return type;
    return type_in(properties);
}

std::optional<std::string> type_of_resource_id(const std::string& id) {
    return type_of_id(id);
}

std::optional<std::string> type_text_of(std::optional<std::string_view> raw_data) {
    const auto members = wanted_members(raw_data);
    if (!members) return std::nullopt;
    for (std::string_view name : kTypeNames)
        if (const auto* value = text_member(*members, name)) return std::string(text::trim(*value));
    return std::nullopt;
}

std::optional<std::string> named_azure_type(std::string_view type,
                                            std::optional<std::string_view> raw_data,
                                            std::optional<std::string_view> properties) {
    if (auto extracted = extract_azure_type_of(raw_data, properties)) return extracted;
    // A portal export says "SQL server" where the short type says only "database".
    auto named = ingest::azure_type_of_portal_name(type);
    if (!named) {
        if (const auto written = type_text_of(raw_data))
            named = ingest::azure_type_of_portal_name(*written);
    }
    if (named) return std::string(*named);
    return std::nullopt;
}

std::optional<std::string> extract_azure_type(const std::optional<std::string>& raw_data,
                                              const std::optional<std::string>& properties) {
    return extract_azure_type_of(raw_data, properties);
}

std::optional<std::string> extract_azure_type(const store::Resource& row) {
    return extract_azure_type(row.raw_data, row.properties);
}

} // namespace vantrel::discovery
