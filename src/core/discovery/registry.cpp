#include "core/discovery/registry.h"

#include "core/text/numbers.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

namespace vantrel::discovery {

namespace {

const std::unordered_map<std::string, Inspector>& registry() {
    static const auto kRegistry = [] {
        std::unordered_map<std::string, Inspector> map;
        for (Inspector inspector :
             {virtual_network_inspector(), network_security_group_inspector(),
              network_interface_inspector(), public_ip_inspector(), route_table_inspector(),
              load_balancer_inspector(), virtual_machine_inspector(), managed_disk_inspector(),
              app_service_inspector(), storage_account_inspector(), key_vault_inspector(),
              sql_inspector()})
            for (const std::string& type : inspector.supportedTypes)
                map.emplace(text::ascii_lower(type), inspector);
        return map;
    }();
    return kRegistry;
}

// Keys must be written in lower case, or api_version_for cannot find them. This table and the
// inspectors are separate lists, so a new type needs an entry here before is_inspectable accepts
// it.
const std::unordered_map<std::string, std::string>& api_versions() {
    static const std::unordered_map<std::string, std::string> kVersions = {
        {"microsoft.network/virtualnetworks", "2023-09-01"},
        {"microsoft.network/networksecuritygroups", "2023-09-01"},
        {"microsoft.network/networkinterfaces", "2023-09-01"},
        {"microsoft.network/publicipaddresses", "2023-09-01"},
        {"microsoft.network/loadbalancers", "2023-09-01"},
        {"microsoft.network/routetables", "2023-09-01"},
        {"microsoft.network/applicationgateways", "2023-09-01"},
        {"microsoft.network/azurefirewalls", "2023-09-01"},
        {"microsoft.network/natgateways", "2023-09-01"},
        {"microsoft.network/privateendpoints", "2023-09-01"},
        {"microsoft.network/virtualnetworkgateways", "2023-09-01"},
        {"microsoft.compute/virtualmachines", "2023-09-01"},
        {"microsoft.compute/disks", "2023-10-02"},
        {"microsoft.compute/availabilitysets", "2023-09-01"},
        {"microsoft.compute/virtualmachinescalesets", "2023-09-01"},
        {"microsoft.web/sites", "2023-01-01"},
        {"microsoft.web/serverfarms", "2023-01-01"},
        {"microsoft.storage/storageaccounts", "2023-01-01"},
        {"microsoft.keyvault/vaults", "2023-07-01"},
        {"microsoft.sql/servers", "2023-05-01-preview"},
        {"microsoft.sql/servers/databases", "2023-05-01-preview"},
        {"microsoft.recoveryservices/vaults", "2023-06-01"},
        {"microsoft.containerregistry/registries", "2023-07-01"},
        {"microsoft.containerservice/managedclusters", "2023-10-01"},
    };
    return kVersions;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

const Inspector* find_inspector(std::string_view azure_type) {
    const auto it = registry().find(text::ascii_lower(azure_type));
    return it == registry().end() ? nullptr : &it->second;
}

bool has_inspector(std::string_view azure_type) {
    return find_inspector(azure_type) != nullptr;
}

std::vector<std::string> registered_types() {
    std::vector<std::string> out;
    for (const auto& [type, inspector] : registry())
        out.push_back(type);
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> api_version_for(std::string_view azure_type) {
    const auto it = api_versions().find(text::ascii_lower(azure_type));
    if (it == api_versions().end()) return std::nullopt;
    return it->second;
}

bool is_inspectable(std::string_view azure_type) {
    return api_version_for(azure_type) && has_inspector(azure_type);
}

std::string evidence_category(std::string_view azure_type) {
    const std::string t = text::ascii_lower(azure_type);
    if (contains(t, "network") || contains(t, "publicip") || contains(t, "loadbalancer"))
        return "networking";
    if (contains(t, "compute") || contains(t, "virtualmachine") || contains(t, "disk"))
        return "compute";
    if (contains(t, "storage")) return "storage";
    if (contains(t, "web") || contains(t, "sql") || contains(t, "keyvault")) return "platform";
    return "general";
}

std::optional<std::string> evidence_value(const Json& value) {
    if (value.is_string()) {
        const auto& s = value.get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        return s;
    }
    if (value.is_boolean()) return value.get<bool>() ? "true" : "false";
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole numbers read as integers ("2", not "2.0"); others in the shortest form
        // that reads back as the same double.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15) {
            return text::fixed(d, 0);
        }
        return value.dump();
    }
    if (value.is_number()) return value.dump();
    return std::nullopt;
}

Json to_json(const DiscoveredRelationship& r) {
    return {{"targetAzureId", r.targetAzureId},
            {"relationshipType", r.relationshipType},
            {"evidenceType", "direct"},
            {"confidence", 1},
            {"details", r.details}};
}

Json relationships_json(const std::vector<DiscoveredRelationship>& list) {
    // Starts as an array because a default Json is null: an empty list then gives [] and not null.
    Json out = Json::array();
    for (const DiscoveredRelationship& r : list)
        out.push_back(to_json(r));
    return out;
}

} // namespace vantrel::discovery
