// The hand-curated move rules, with the prose the move-support table lacks.
#include "core/migration/catalogue.h"
#include "core/migration/classification.h"

namespace vantrel::migration {

namespace {

using Texts = std::vector<std::string>;

// Fills one curated rule from literals. The two classifications are both string views, so swapping
// them compiles silently: resource group comes first, subscription second. The three lists are
// positional, so a rule with only limitations must pass an empty pair of braces for the
// prerequisites.
MoveRule rule(const char* type, const char* name, std::string_view resource_group,
              std::string_view subscription, Texts prerequisites = {}, Texts limitations = {},
              Texts dependency_notes = {}) {
    MoveRule r;
    r.azure_type = type;
    r.display_name = name;
    // The views are copied into owned strings, so the rule does not depend on what the arguments
    // point at.
    r.move_support = {std::string(resource_group), std::string(subscription)};
    r.prerequisites = std::move(prerequisites);
    r.limitations = std::move(limitations);
    r.dependency_notes = std::move(dependency_notes);
    // Needs azure_type set first. "microsoft.compute/disks" gives "microsoftcompute", the same
    // section as virtual machines and availability sets.
    r.anchor = anchor_of(r.azure_type);
    r.confidence_level = "documented";
    // One review date is shared by every rule made here, while snapshot rows take theirs from the
    // snapshot's own timestamp. Changing it therefore restates the date for the whole curated set.
    r.last_reviewed = "2026-03-01";
    r.source = std::string(kSourceCurated);
    return r;
}

// Short names keep the calls below readable as a table. They cover four of the six
// classifications; the curated rules use neither manual recreation nor unknown.
constexpr auto S = kSupported;
constexpr auto P = kSupportedWithPrerequisites;
constexpr auto C = kConditionallySupported;
constexpr auto N = kNotSupported;

} // namespace

// The order of the calls is the display order, because the catalogue lists curated rules as it
// receives them. Each type must appear once, since the catalogue keeps one slot per type. Every
// rule here gives the same classification for both kinds of move, but the two values remain
// separate arguments.
std::vector<MoveRule> curated_rules() {
    std::vector<MoveRule> rules;
    // Only a capacity hint: a further rule would still be added correctly, but the count should
    // follow the list.
    rules.reserve(34);
    // Adjacent string literals without a comma join into one item, so the identity text that spans
    // two lines is a single entry and this rule has three limitations. A comma lost between two
    // entries would merge them just as silently.
    rules.push_back(
        rule("microsoft.compute/virtualmachines", "Virtual Machine", P, P,
             {"All managed disks attached to the VM must move together",
              "All NICs must move with the VM", "VM must be deallocated or in running state",
              "Availability set (if any) must move with all its VMs"},
             {"VMs with Azure Disk Encryption may require additional steps",
              "VMs with managed identities: system-assigned identity is recreated, user-assigned "
              "must be reassigned",
              "VMs in availability zones cannot be moved to a different zone"},
             {"Must move NICs, managed disks, and availability set together"}));
    // The classification is stated, not derived from the lists: this rule is plainly supported
    // although it carries a prerequisite for attached disks.
    rules.push_back(rule("microsoft.compute/disks", "Managed Disk", S, S,
                         {"If attached to a VM, the VM must also move"},
                         {"Disk snapshots should be moved together"},
                         {"Must move with parent VM if attached"}));
    // The empty braces stand for the limitations; without them the dependency note would be stored
    // as a limitation.
    rules.push_back(rule("microsoft.compute/availabilitysets", "Availability Set", P, P,
                         {"All VMs in the availability set must move together"}, {},
                         {"All member VMs must move together"}));
    // The gateway limitation has its counterpart in the virtual network gateway rule below, which
    // notes that it blocks the VNet move. Keep the two texts in agreement.
    rules.push_back(rule("microsoft.network/virtualnetworks", "Virtual Network", P, P,
                         {"All subnets must move with the VNet",
                          "VNet peerings must be deleted before move and recreated after",
                          "NSGs associated with subnets should be moved together"},
                         {"VNet peerings are not moved and must be recreated",
                          "Cannot move a VNet that has a VPN Gateway or ExpressRoute Gateway"},
                         {"Must move with subnets, NSGs, and route tables"}));
    // Two empty lists come first, so the advice lands in the dependency notes and not among the
    // prerequisites.
    rules.push_back(rule("microsoft.network/networksecuritygroups", "Network Security Group", S, S,
                         {}, {}, {"Consider moving with associated VNet/subnets"}));
    // Ties the NIC to two other types, the virtual machine and the virtual network. These ties are
    // prose only; nothing in this rule links to the other entries.
    rules.push_back(
        rule("microsoft.network/networkinterfaces", "Network Interface", P, P,
             {"NIC must move with its parent VM", "The target VNet must exist in the destination"},
             {}, {"Must move with parent VM and target VNet must exist"}));
    rules.push_back(
        rule("microsoft.network/publicipaddresses", "Public IP Address", S, S, {},
             {"Standard SKU public IPs with availability zones cannot change zones during move"}));
    rules.push_back(rule("microsoft.network/loadbalancers", "Load Balancer", P, P,
                         {"Public IPs associated with the LB must move together",
                          "Backend pool members (NICs) should be considered"},
                         {"Internal LB requires the VNet to be in the destination"},
                         {"Move with associated public IPs and consider backend pool NICs"}));
    rules.push_back(rule("microsoft.network/routetables", "Route Table", S, S, {}, {},
                         {"Consider moving with associated subnets"}));
    // The text speaks of recreation, yet the value is NOT_SUPPORTED. is_blocker() treats both
    // classifications as blocking, so the choice affects the label and filter chip: "Not
    // Supported" rather than "Recreate".
    rules.push_back(rule("microsoft.network/applicationgateways", "Application Gateway", N, N, {},
                         {"Application Gateway does not support move. Must be recreated."}));
    // The dependency note matters beyond the gateway itself: its presence also holds back the
    // virtual network that contains it.
    rules.push_back(rule("microsoft.network/virtualnetworkgateways", "Virtual Network Gateway", N,
                         N, {}, {"VPN/ExpressRoute Gateways cannot be moved. Must be recreated."},
                         {"Blocks VNet move if present"}));
    rules.push_back(rule("microsoft.network/azurefirewalls", "Azure Firewall", N, N, {},
                         {"Azure Firewall cannot be moved. Must be recreated."}));
    rules.push_back(rule("microsoft.network/privateendpoints", "Private Endpoint", N, N, {},
                         {"Private Endpoints cannot be moved. Must be recreated."}));
    rules.push_back(rule("microsoft.storage/storageaccounts", "Storage Account", S, S, {},
                         {"Storage account name must remain globally unique",
                          "Azure File Sync may need reconfiguration"}));
    // This rule and the App Service Plan rule that follows describe one constraint from both
    // sides: the plan and all its apps move as a unit. A change to one usually needs the matching
    // change in the other.
    rules.push_back(
        rule("microsoft.web/sites", "App Service", P, P,
             {"App Service Plan must move with the app", "All apps in the plan must move together",
              "SSL certificates must be handled (delete unmanaged certs before move)"},
             {"Cannot move across regions", "Deployment slots move with the app",
              "VNet integration may need reconfiguration"},
             {"Must move with App Service Plan and all sibling apps on the same plan"}));
    rules.push_back(rule("microsoft.web/serverfarms", "App Service Plan", P, P,
                         {"All apps on the plan must move together"},
                         {"Cannot move across regions"},
                         {"All hosted App Services must move together"}));
    rules.push_back(rule("microsoft.sql/servers", "SQL Server", P, P,
                         {"All databases on the server must move together",
                          "Elastic pools must move with the server"},
                         {}, {"Must move with all child databases and elastic pools"}));
    // Child types need a rule of their own because find() compares the full type and never falls
    // back to the parent. Without this entry, a database would get the snapshot row of its type,
    // if there is one, and not the server's rule.
    rules.push_back(rule("microsoft.sql/servers/databases", "SQL Database", P, P,
                         {"Must move with parent SQL Server"}, {},
                         {"Must move with parent server"}));
    // With no lists given, the three text lists stay empty, and the rule says only that both moves
    // are supported.
    rules.push_back(rule("microsoft.documentdb/databaseaccounts", "Cosmos DB", S, S));
    rules.push_back(rule("microsoft.cache/redis", "Azure Cache for Redis", S, S, {},
                         {"VNet-injected Redis may require VNet setup in destination"}));
    rules.push_back(rule("microsoft.keyvault/vaults", "Key Vault", P, P,
                         {"Key Vault with soft delete must have purge protection disabled OR "
                          "wait for retention period"},
                         {"Key Vault used for Azure Disk Encryption: disable encryption before "
                          "move",
                          "Access policies referencing service principals may need update"}));
    // The sole curated rule with the conditional classification, and so the only one here that the
    // "Conditional" filter finds. Its last list is the limitations; it has no dependency notes.
    rules.push_back(
        rule("microsoft.recoveryservices/vaults", "Recovery Services Vault", C, C,
             {"Stop backup protection before moving",
              "Cannot move vaults with active backup items across subscriptions easily"},
             {"Moving Recovery Vaults with active backups is complex and may require recreation"}));
    rules.push_back(rule("microsoft.managedidentity/userassignedidentities",
                         "User Assigned Managed Identity", S, S, {},
                         {"Role assignments referencing the identity may need to be recreated"}));
    rules.push_back(rule("microsoft.operationalinsights/workspaces", "Log Analytics Workspace", S,
                         S, {}, {"Linked automation accounts may need reconfiguration"}));
    rules.push_back(rule("microsoft.insights/components", "Application Insights", S, S));
    rules.push_back(rule("microsoft.containerregistry/registries", "Container Registry", S, S));
    // Both texts are limitations, as the empty first list shows, so the cluster counts as
    // supported without prerequisites.
    rules.push_back(rule("microsoft.containerservice/managedclusters", "AKS Cluster", S, S, {},
                         {"The infrastructure resource group (MC_*) is moved automatically",
                          "VNet-integrated AKS requires VNet setup in destination"}));
    rules.push_back(rule("microsoft.servicebus/namespaces", "Service Bus Namespace", S, S));
    rules.push_back(rule("microsoft.eventhub/namespaces", "Event Hubs Namespace", S, S));
    rules.push_back(rule("microsoft.logic/workflows", "Logic App", S, S, {},
                         {"API connections may need to be reauthorized"}));
    // The VNet text is a prerequisite here, in line with the classification, whereas similar
    // reconfiguration advice for App Service is a limitation.
    rules.push_back(rule("microsoft.apimanagement/service", "API Management", P, P,
                         {"VNet integration may need reconfiguration"}));
    rules.push_back(rule("microsoft.datafactory/factories", "Data Factory", S, S, {},
                         {"Integration runtimes may need reconfiguration"}));
    rules.push_back(rule("microsoft.cognitiveservices/accounts", "Cognitive Services", S, S));
    rules.push_back(rule("microsoft.automation/automationaccounts", "Automation Account", S, S));
    return rules;
}

} // namespace vantrel::migration
