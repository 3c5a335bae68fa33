#include "core/discovery/azure_type.h"

#include "core/ingest/text.h"
#include "core/store/records.h"

#include <nlohmann/json.hpp>

#include <array>
#include <string_view>
#include <unordered_map>

namespace vantrel::discovery {

namespace {

using Json = nlohmann::ordered_json; // document order decides which clashing member wins

// Member names compared lower-cased and trimmed; on a clash the first member wins.
std::unordered_map<std::string, const Json*> members_by_loose_name(const Json& object) {
    std::unordered_map<std::string, const Json*> members;
    for (auto it = object.begin(); it != object.end(); ++it)
        members.emplace(ingest::ascii_lower(ingest::trim(it.key())), &it.value());
    return members;
}

const std::string* text_member(const std::unordered_map<std::string, const Json*>& members,
                               std::string_view name) {
    const auto it = members.find(std::string(name));
    if (it == members.end() || !it->second->is_string()) return nullptr;
    return it->second->get_ptr<const std::string*>();
}

// "/subscriptions/s/resourceGroups/g/providers/Microsoft.Sql/servers/s1/databases/d1"
// gives "microsoft.sql/servers/databases": the namespace, then every other piece.
std::optional<std::string> type_of_id(const std::string& id) {
    const std::string lowered = ingest::ascii_lower(id);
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

std::optional<std::string> type_in(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    const Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!parsed.is_object()) return std::nullopt;
    const auto members = members_by_loose_name(parsed);
    for (std::string_view name : {"type", "resource_type", "resourcetype"}) {
        const auto* value = text_member(members, name);
        if (value && value->find('/') != std::string::npos)
            return ingest::ascii_lower(ingest::trim(*value));
    }
    for (std::string_view name :
         {"id", "azure_resource_id", "resourceid", "resource_id", "resource id"}) {
        const auto* value = text_member(members, name);
        if (!value) continue;
        if (auto type = type_of_id(*value)) return type;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> extract_azure_type(const std::optional<std::string>& raw_data,
                                              const std::optional<std::string>& properties) {
    if (auto type = type_in(raw_data)) return type;
    return type_in(properties);
}

std::optional<std::string> extract_azure_type(const store::Resource& row) {
    return extract_azure_type(row.raw_data, row.properties);
}

} // namespace vantrel::discovery
