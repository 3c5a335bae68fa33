// Inspectors of the networking types: virtual networks, security groups, interfaces,
// public addresses, route tables and load balancers.
#include "core/discovery/document_reader.h"
#include "core/discovery/inspector.h"

namespace vantrel::discovery {

using namespace doc;

namespace {

// The id up to `marker` (case as written), or nothing when the id does not contain it.
std::optional<std::string> before(const std::string& id, const char* marker) {
    // Matches the first occurrence. A marker at the very start gives an empty text rather than
    // nothing, so callers check for that before they pass the result to relate().
    const auto at_marker = id.find(marker);
    if (at_marker == std::string::npos) return std::nullopt;
    return id.substr(0, at_marker);
}

// A rule counts only when all four conditions hold: inbound, allowing, an unrestricted source and
// the full port range. Source "*" with ports "0-65535" matches; the same source with port "443"
// does not. The texts are compared exactly, and a missing member fails its condition.
bool opens_everything(const Json& rule) {
    const Json& p = properties(rule);
    const auto source = text(p, {"sourceAddressPrefix"});
    const auto ports = text(p, {"destinationPortRange"});
    return is(p, {"direction"}, "Inbound") && is(p, {"access"}, "Allow") && source &&
           (*source == "*" || *source == "0.0.0.0/0" || *source == "Internet") && ports &&
           (*ports == "*" || *ports == "0-65535");
}

// One pass over the subnets collects three things: relationships to their security groups and
// route tables, the names for the warning, and the entries of the output. Peerings are then read
// from their own list.
InspectionResult inspect_virtual_network(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    Json subnets = Json::array();
    std::vector<std::string> unprotected;
    for (const Json& subnet : list(p, {"subnets"})) {
        const std::string name = name_of(subnet);
        const Json& sp = properties(subnet);
        const auto nsg = text(sp, {"networkSecurityGroup", "id"});
        const auto routes = text(sp, {"routeTable", "id"});
        relate(r, nsg, "secures", "NSG associated with subnet " + name);
        relate(r, routes, "routes", "Route table associated with subnet " + name);
        // GatewaySubnet is the name Azure reserves for gateway subnets, so one without a security
        // group is not reported. Its entry below still shows hasNsg as false.
        if (!nsg && name != "GatewaySubnet") unprotected.push_back(name);
        Json entry = Json::object();
        copy(entry, "name", subnet, {"name"});
        copy(entry, "addressPrefix", sp, {"addressPrefix"});
        entry["hasNsg"] = nsg.has_value();
        entry["hasRouteTable"] = routes.has_value();
        subnets.push_back(std::move(entry));
    }
    const Json& peerings = list(p, {"virtualNetworkPeerings"});
    for (const Json& peering : peerings)
        relate(r, text(properties(peering), {"remoteVirtualNetwork", "id"}), "peers_with",
               "VNet peering: " + name_of(peering));
    // All unprotected subnets share one warning: "a" and "b" give "2 subnet(s) without NSG: a, b".
    if (!unprotected.empty())
        r.warnings.push_back(std::to_string(unprotected.size()) +
                             " subnet(s) without NSG: " + join(unprotected));
    Json& out = r.normalizedProperties;
    copy_or(out, "addressPrefixes", p, {"addressSpace", "addressPrefixes"}, Json::array());
    // The count has to be read before the next line moves the array away; afterwards `subnets` no
    // longer holds the entries.
    out["subnetCount"] = subnets.size();
    out["subnets"] = std::move(subnets);
    out["peeringCount"] = peerings.size();
    copy_or(out, "enableDdosProtection", p, {"enableDdosProtection"}, false);
    return r;
}

// Relationships come from the subnets and interfaces the group lists, and the rule entries and the
// warning from its custom rules. Default rules are only counted, so they never appear in the rules
// or the warning.
InspectionResult inspect_network_security_group(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    const Json& subnets = list(p, {"subnets"});
    const Json& nics = list(p, {"networkInterfaces"});
    for (const Json& s : subnets)
        relate(r, text(s, {"id"}), "secures", "NSG associated with subnet");
    for (const Json& n : nics)
        relate(r, text(n, {"id"}), "secures", "NSG associated with NIC");
    Json rules = Json::array();
    std::vector<std::string> permissive;
    const Json& custom = list(p, {"securityRules"});
    for (const Json& rule : custom) {
        const Json& rp = properties(rule);
        Json entry = Json::object();
        copy(entry, "name", rule, {"name"});
        // Each name serves both as the path inside the rule's properties and as the key in the
        // entry, so a member added to this list is copied under its own name. Those the rule lacks
        // are left out of its entry.
        for (const char* member :
             {"priority", "direction", "access", "protocol", "sourceAddressPrefix",
              "destinationAddressPrefix", "sourcePortRange", "destinationPortRange"})
            copy(entry, member, rp, {member});
        rules.push_back(std::move(entry));
        // Tests the rule as the document has it, since opens_everything() looks for the nested
        // properties object that the flattened entry no longer has.
        if (opens_everything(rule)) permissive.push_back(name_of(rule));
    }
    if (!permissive.empty())
        r.warnings.push_back(
            std::to_string(permissive.size()) +
            " overly permissive inbound rule(s) allowing all traffic: " + join(permissive));
    Json& out = r.normalizedProperties;
    out["customRuleCount"] = custom.size();
    out["defaultRuleCount"] = list(p, {"defaultSecurityRules"}).size();
    out["rules"] = std::move(rules);
    out["associatedSubnetCount"] = subnets.size();
    out["associatedNicCount"] = nics.size();
    return r;
}

// The security group and machine are read once for the interface as a whole, the subnet and public
// address once for each IP configuration. An interface with two configurations on the same subnet
// therefore gives two relationships to it, told apart by the configuration name in their details.
InspectionResult inspect_network_interface(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    const auto nsg = text(p, {"networkSecurityGroup", "id"});
    const auto vm = text(p, {"virtualMachine", "id"});
    relate(r, nsg, "secured_by", "NIC has NSG association");
    relate(r, vm, "attached_to", "NIC attached to VM");
    const Json& configs = list(p, {"ipConfigurations"});
    Json entries = Json::array();
    for (const Json& config : configs) {
        const std::string name = name_of(config);
        const Json& cp = properties(config);
        const auto subnet = text(cp, {"subnet", "id"});
        const auto public_ip = text(cp, {"publicIPAddress", "id"});
        relate(r, subnet, "connected_to", "NIC IP config " + name + " on subnet");
        relate(r, public_ip, "uses", "NIC IP config " + name + " has public IP");
        Json entry = Json::object();
        copy(entry, "name", config, {"name"});
        copy(entry, "privateIpAddress", cp, {"privateIPAddress"});
        copy(entry, "privateIpAllocationMethod", cp, {"privateIPAllocationMethod"});
        copy(entry, "primary", cp, {"primary"});
        entry["hasPublicIp"] = public_ip.has_value();
        // Both branches are made Json so that the conditional has one type. The key is present
        // either way, with null when the configuration names no subnet.
        entry["subnetId"] = subnet ? Json(*subnet) : Json(nullptr);
        entries.push_back(std::move(entry));
    }
    Json& out = r.normalizedProperties;
    out["ipConfigurationCount"] = configs.size();
    out["ipConfigurations"] = std::move(entries);
    out["hasNsg"] = nsg.has_value();
    out["hasVm"] = vm.has_value();
    copy_or(out, "enableAcceleratedNetworking", p, {"enableAcceleratedNetworking"}, false);
    copy_or(out, "enableIPForwarding", p, {"enableIPForwarding"}, false);
    return r;
}

// The address names the IP configuration that uses it, not the resource owning that configuration,
// so the owner's id is cut out of the configuration's id.
InspectionResult inspect_public_ip(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    const auto config = text(p, {"ipConfiguration", "id"});
    if (config) {
        // An id ending in "/networkInterfaces/n1/ipConfigurations/c1" gives the interface's id, up
        // to "n1". The second marker covers front ends, as in
        // "/loadBalancers/lb1/frontendIPConfigurations/f1", which gives the id up to "lb1". The
        // first marker does not match inside the second, because its slash comes directly before
        // "ip".
        auto owner = before(*config, "/ipConfigurations/");
        if (!owner) owner = before(*config, "/frontendIPConfigurations/");
        // relate() tests only for presence, so an empty owner is turned into an absent one here.
        if (owner && owner->empty()) owner.reset();
        relate(r, owner, "attached_to", "Public IP attached to resource");
    }
    relate(r, text(p, {"natGateway", "id"}), "used_by", "Public IP used by NAT Gateway");
    Json& out = r.normalizedProperties;
    copy(out, "ipAddress", p, {"ipAddress"});
    copy(out, "publicIPAllocationMethod", p, {"publicIPAllocationMethod"});
    copy(out, "publicIPAddressVersion", p, {"publicIPAddressVersion"});
    copy(out, "skuName", document, {"sku", "name"});
    copy(out, "skuTier", document, {"sku", "tier"});
    copy(out, "idleTimeoutInMinutes", p, {"idleTimeoutInMinutes"});
    copy_or(out, "dnsLabel", p, {"dnsSettings", "domainNameLabel"}, nullptr);
    copy_or(out, "fqdn", p, {"dnsSettings", "fqdn"}, nullptr);
    // Follows the configuration reference and not the owner: an address whose configuration id has
    // neither marker is still shown as attached, without a relationship. A NAT gateway reference
    // alone does not set it.
    out["isAttached"] = config.has_value();
    return r;
}

// Subnets give the relationships and routes give the entries; the two lists are independent, so a
// table with no subnets still has its routes written out.
InspectionResult inspect_route_table(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    const Json& subnets = list(p, {"subnets"});
    for (const Json& s : subnets)
        relate(r, text(s, {"id"}), "routes", "Route table associated with subnet");
    const Json& routes = list(p, {"routes"});
    Json entries = Json::array();
    for (const Json& route : routes) {
        const Json& rp = properties(route);
        Json entry = Json::object();
        copy(entry, "name", route, {"name"});
        copy(entry, "addressPrefix", rp, {"addressPrefix"});
        copy(entry, "nextHopType", rp, {"nextHopType"});
        // Written as null when the route has no next hop address, so that every route entry has
        // this key while the members above may be missing.
        copy_or(entry, "nextHopIpAddress", rp, {"nextHopIpAddress"}, nullptr);
        entries.push_back(std::move(entry));
    }
    Json& out = r.normalizedProperties;
    out["routeCount"] = routes.size();
    out["routes"] = std::move(entries);
    out["associatedSubnetCount"] = subnets.size();
    copy_or(out, "disableBgpRoutePropagation", p, {"disableBgpRoutePropagation"}, false);
    return r;
}

// References are read at two depths: front ends name their public address and subnet directly,
// while backend pools hold members whose ids lead to interfaces. Rules, probes and NAT rules give
// output only, no relationships.
InspectionResult inspect_load_balancer(const Json& document) {
    InspectionResult r;
    const Json& p = properties(document);
    const Json& frontends = list(p, {"frontendIPConfigurations"});
    for (const Json& frontend : frontends) {
        const std::string name = name_of(frontend);
        const Json& fp = properties(frontend);
        relate(r, text(fp, {"publicIPAddress", "id"}), "uses",
               "LB frontend " + name + " uses public IP");
        relate(r, text(fp, {"subnet", "id"}), "connected_to", "LB frontend " + name + " on subnet");
    }
    const Json& pools = list(p, {"backendAddressPools"});
    for (const Json& pool : pools) {
        const std::string pool_name = name_of(pool);
        for (const Json& member : list(properties(pool), {"backendIPConfigurations"})) {
            const auto id = text(member, {"id"});
            // Skipped before the cut, since before() needs an actual text and the optional would
            // otherwise be dereferenced while empty.
            if (!id) continue;
            // A pool member is an IP configuration of an interface, so its id is cut back to the
            // interface: ".../networkInterfaces/n1/ipConfigurations/c1" gives
            // ".../networkInterfaces/n1". Members whose id lacks the marker add nothing. Two
            // configurations of one interface in a pool add the same relationship twice, as
            // nothing is merged here.
            const auto nic = before(*id, "/ipConfigurations/");
            if (nic && !nic->empty())
                relate(r, nic, "load_balances", "LB backend pool " + pool_name + " includes NIC");
        }
    }
    const Json& lb_rules = list(p, {"loadBalancingRules"});
    Json rules = Json::array();
    for (const Json& rule : lb_rules) {
        const Json& rp = properties(rule);
        Json entry = Json::object();
        copy(entry, "name", rule, {"name"});
        copy(entry, "frontendPort", rp, {"frontendPort"});
        copy(entry, "backendPort", rp, {"backendPort"});
        copy(entry, "protocol", rp, {"protocol"});
        rules.push_back(std::move(entry));
    }
    Json& out = r.normalizedProperties;
    copy(out, "skuName", document, {"sku", "name"});
    copy(out, "skuTier", document, {"sku", "tier"});
    // The counts are taken from the document's lists, so a front end or pool that gave no
    // relationship is still counted, and a missing list counts as 0.
    out["frontendIPCount"] = frontends.size();
    out["backendPoolCount"] = pools.size();
    out["loadBalancingRuleCount"] = lb_rules.size();
    out["probeCount"] = list(p, {"probes"}).size();
    out["inboundNatRuleCount"] = list(p, {"inboundNatRules"}).size();
    out["rules"] = std::move(rules);
    return r;
}

} // namespace

// These factories are the way in from outside, since the inspect functions have internal linkage.
// Each pairs a display name and a lower-case Azure type with its function.
Inspector virtual_network_inspector() {
    return {"virtual network", {"microsoft.network/virtualnetworks"}, inspect_virtual_network};
}
Inspector network_security_group_inspector() {
    return {"network security group",
            {"microsoft.network/networksecuritygroups"},
            inspect_network_security_group};
}
Inspector network_interface_inspector() {
    return {
        "network interface", {"microsoft.network/networkinterfaces"}, inspect_network_interface};
}
Inspector public_ip_inspector() {
    return {"public IP", {"microsoft.network/publicipaddresses"}, inspect_public_ip};
}
Inspector route_table_inspector() {
    return {"route table", {"microsoft.network/routetables"}, inspect_route_table};
}
Inspector load_balancer_inspector() {
    return {"load balancer", {"microsoft.network/loadbalancers"}, inspect_load_balancer};
}

} // namespace vantrel::discovery
