/*
 * Turns normalised topology names into what a diagram shows: a full icon path, a line style, a
 * caption or a border colour. The functions don't depend on call order and keep no changing state;
 * the two icon functions share one constant lookup table. Names are matched exactly, case
 * included, and a name without a match gets a fallback value rather than an error.
 */
#include "core/topology/style.h"

#include <unordered_map>

namespace vantrel::topology {

namespace {

// Keys and values are views of string literals, which live as long as the program; an entry made
// from a temporary std::string would dangle. As a function-local static the table is built once,
// on the first call, and the language makes that hold for concurrent first calls too.
const std::unordered_map<std::string_view, std::string_view>& icon_table() {
    static const std::unordered_map<std::string_view, std::string_view> table = {
        {"subscription", "general/10002-icon-service-Subscriptions.svg"},
        {"resource-group", "general/10007-icon-service-Resource-Groups.svg"},
        {"virtual-machine", "compute/10021-icon-service-Virtual-Machine.svg"},
        {"availability-set", "compute/10025-icon-service-Availability-Sets.svg"},
        {"vm-scale-set", "compute/10034-icon-service-VM-Scale-Sets.svg"},
        {"disk", "compute/10032-icon-service-Disks.svg"},
        {"function-app", "compute/10029-icon-service-Function-Apps.svg"},
        {"app-service", "compute/10035-icon-service-App-Services.svg"},
        {"vnet", "networking/10061-icon-service-Virtual-Networks.svg"},
        {"subnet", "networking/02742-icon-service-Subnet.svg"},
        {"nsg", "networking/10067-icon-service-Network-Security-Groups.svg"},
        {"load-balancer", "networking/10062-icon-service-Load-Balancers.svg"},
        {"network-interface", "networking/10080-icon-service-Network-Interfaces.svg"},
        {"public-ip", "networking/10069-icon-service-Public-IP-Addresses.svg"},
        {"application-gateway", "networking/10076-icon-service-Application-Gateways.svg"},
        {"firewall", "networking/10084-icon-service-Firewalls.svg"},
        {"route-table", "networking/10082-icon-service-Route-Tables.svg"},
        {"dns-zone", "networking/10064-icon-service-DNS-Zones.svg"},
        {"nat-gateway", "networking/10310-icon-service-NAT.svg"},
        {"private-endpoint", "networking/00427-icon-service-Private-Link.svg"},
        {"virtual-network-gateway", "networking/10063-icon-service-Virtual-Network-Gateways.svg"},
        {"storage-account", "storage/10086-icon-service-Storage-Accounts.svg"},
        {"recovery-vault", "storage/00017-icon-service-Recovery-Services-Vaults.svg"},
        {"database", "databases/10130-icon-service-SQL-Database.svg"},
        {"data-factory", "databases/10126-icon-service-Data-Factories.svg"},
        {"cache-redis", "databases/10137-icon-service-Cache-Redis.svg"},
        {"kubernetes-cluster", "containers/10023-icon-service-Kubernetes-Services.svg"},
        {"container-registry", "containers/10105-icon-service-Container-Registries.svg"},
        {"container-instance", "containers/10104-icon-service-Container-Instances.svg"},
        {"key-vault", "security/10245-icon-service-Key-Vaults.svg"},
        {"managed-identity", "identity/10227-icon-service-Managed-Identities.svg"},
        {"log-analytics", "monitor/00009-icon-service-Log-Analytics-Workspaces.svg"},
        {"application-insights", "monitor/00012-icon-service-Application-Insights.svg"},
        {"automation-account",
         "management + governance/00022-icon-service-Automation-Accounts.svg"},
        {"service-bus", "integration/10836-icon-service-Azure-Service-Bus.svg"},
        {"event-hub", "analytics/00039-icon-service-Event-Hubs.svg"},
        {"logic-app", "integration/02631-icon-service-Logic-Apps.svg"},
        {"api-management", "web/10042-icon-service-API-Management-Services.svg"},
        {"cognitive-services", "web/10162-icon-service-Cognitive-Services.svg"},
    };
    return table;
}

} // namespace

// kIconRoot ends with a slash and the table's paths start without one, so the parts join directly:
// "disk" gives "/icons/azure/Icons/compute/10032-icon-service-Disks.svg". New entries have to keep
// that form.
std::string icon_path(std::string_view normalised_type) {
    auto it = icon_table().find(normalised_type);
    return std::string(kIconRoot) +
           std::string(it == icon_table().end() ? kGenericIcon : it->second);
}

// Looks in the same table as icon_path, so false means icon_path answers with the generic icon.
bool has_own_icon(std::string_view normalised_type) {
    return icon_table().count(normalised_type) > 0;
}

EdgeStyle edge_style(std::string_view evidence_type, double confidence) {
    // The bound is inclusive: direct evidence at 0.8 is a solid green line of width 2, at 0.6 it
    // drops to the dashed amber below, and at 0.3 to red.
    if (evidence_type == "direct" && confidence >= 0.8) return {"#10b981", 2, std::nullopt};
    // Inferred evidence is amber whatever its confidence, so 0.95 and 0.1 both end here. Other
    // evidence gets here only with a confidence from 0.5 up to, but not including, 0.8.
    if (evidence_type == "inferred" || (confidence >= 0.5 && confidence < 0.8))
        return {"#f59e0b", 1.5, "6 4"};
    return {"#ef4444", 1, "3 3"};
}

std::string relationship_caption(std::string_view type) {
    if (type == "connects_to") return "connects to";
    if (type == "depends_on") return "depends on";
    if (type == "backs_up") return "backs up";
    // Nothing here replaces characters, so a type without a line above keeps its underscores in
    // the caption.
    return std::string(type);
}

std::string container_caption(std::string_view container_type) {
    if (container_type == "subscription") return "Subscription";
    if (container_type == "resource-group") return "Resource Group";
    if (container_type == "vnet") return "Virtual Network";
    if (container_type == "subnet") return "Subnet";
    return std::string(container_type);
}

// The three colours are the ones edge_style uses, so a palette change has to touch both functions
// to keep nodes and edges alike.
std::string confidence_colour(std::string_view confidence) {
    if (confidence == "confirmed") return "#10b981";
    if (confidence == "inferred") return "#f59e0b";
    return "#ef4444";
}

} // namespace vantrel::topology
