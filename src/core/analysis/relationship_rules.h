// The relationship vocabulary: the ten pairwise rules in evaluation order, the canonical
// type that recognises two links as the same one, and the confidence bands.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantrel::analysis {

struct RuleInfo {
    std::string_view name;
    std::string_view relationship_type;
    std::string_view direction;
    std::string_view evidence_type;
    double confidence;
    std::string_view text; // empty for the name-pattern rule, whose text is built per match
};

enum RuleIndex : std::uint8_t {
    kRgContainsResource,
    kSubscriptionContainsRg,
    kVmToNic,
    kVnetContainsSubnet,
    kNsgToSubnet,
    kAppserviceToPlan,
    kDiskToVm,
    kVaultToVmInferred,
    kNamePatternMatch,
    kKeyvaultSecuresRg,
    kRuleCount
};

inline constexpr std::array<RuleInfo, kRuleCount> kRules = {{
    {"rg_contains_resource", "contains", "forward", "direct", 1.0,
     "resource_group field matches RG name"},
    {"subscription_contains_rg", "contains", "forward", "direct", 1.0,
     "subscription field matches subscription name"},
    {"vm_to_nic", "connects_to", "forward", "direct", 1.0, "VM networkProfile references NIC"},
    {"vnet_contains_subnet", "contains", "forward", "direct", 1.0,
     "Subnet resource ID is child of VNet resource ID"},
    {"nsg_to_subnet", "secures", "forward", "direct", 1.0, "NSG subnets reference target"},
    {"appservice_to_plan", "depends_on", "forward", "direct", 1.0,
     "App Service serverFarmId references plan"},
    {"disk_to_vm", "depends_on", "forward", "direct", 1.0, "Disk managedBy references VM"},
    {"vault_to_vm_inferred", "backs_up", "forward", "inferred", 0.6,
     "Recovery vault in same resource group as VM"},
    {"name_pattern_match", "connects_to", "bidirectional", "name_pattern", 0.5, ""},
    {"keyvault_secures_rg", "secures", "forward", "inferred", 0.5,
     "Key Vault in same resource group"},
}};

inline constexpr std::string_view kNamePatternPrefix = "Shared name segments: ";

// Links whose types share a canonical type describe the same connection.
inline std::string_view canonical_type(std::string_view type) {
    if (type == "uses" || type == "connects_to") return "uses";
    if (type == "attached_to" || type == "depends_on" || type == "hosted_on") return "depends_on";
    if (type == "secures" || type == "secured_by") return "secures";
    return type;
}

enum class ConfidenceBand { High, Medium, Low };

inline ConfidenceBand confidence_band(double confidence) {
    if (confidence >= 0.8) return ConfidenceBand::High;
    if (confidence >= 0.5) return ConfidenceBand::Medium;
    return ConfidenceBand::Low;
}

} // namespace vantrel::analysis
