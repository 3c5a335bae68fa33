// What a resource inspector makes of one full Resource Manager document: a few named
// configuration values, the references it names to other resources, and warnings.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace vantrel::discovery {

using Json = nlohmann::ordered_json; // member order is what the evidence rows follow

struct DiscoveredRelationship {
    std::string targetAzureId, relationshipType, details;
};

struct InspectionResult {
    Json normalizedProperties = Json::object();
    std::vector<DiscoveredRelationship> discoveredRelationships;
    std::vector<std::string> warnings;
    std::vector<std::string> confidenceNotes; // no inspector fills it yet
};

// One relationship as stored: the evidence is always direct and certain.
Json to_json(const DiscoveredRelationship& r);
Json relationships_json(const std::vector<DiscoveredRelationship>& list);

using InspectFn = InspectionResult (*)(const Json& document);

struct Inspector {
    const char* name;
    std::vector<std::string> supportedTypes; // lower-case Azure types
    InspectFn inspect;
};

// The eleven inspectors, one per file group.
Inspector virtual_network_inspector();
Inspector network_security_group_inspector();
Inspector network_interface_inspector();
Inspector public_ip_inspector();
Inspector route_table_inspector();
Inspector load_balancer_inspector();
Inspector virtual_machine_inspector();
Inspector managed_disk_inspector();
Inspector app_service_inspector();
Inspector storage_account_inspector();
Inspector key_vault_inspector();
Inspector sql_inspector();

} // namespace vantrel::discovery
