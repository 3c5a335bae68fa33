// The inspectors, the registry, the api-version table and the evidence rules, on small
// documents shaped like Resource Manager's replies.
#include "core/discovery/registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

using discovery::Json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs the inspector registered for a type on a document. An unknown type throws with its name,
// which fails the test with a readable message instead of following a null pointer.
discovery::InspectionResult inspect(const char* type, const char* document) {
    const discovery::Inspector* inspector = discovery::find_inspector(type);
    if (!inspector) throw std::runtime_error(std::string("no inspector for ") + type);
    return inspector->inspect(Json::parse(document));
}

// Flattens the relationships to one line each, in the order found, so that a whole list compares
// at once and a mismatch prints readably. Evidence type and confidence are left out;
// relationships_json adds those.
std::vector<std::string> relationships(const discovery::InspectionResult& r) {
    std::vector<std::string> out;
    for (const auto& rel : r.discoveredRelationships)
        out.push_back(rel.relationshipType + " " + rel.targetAzureId + " | " + rel.details);
    return out;
}

// Expected warnings and chosen normalised members for one small document.
struct Case {
    const char* label;
    const char* type;
    const char* document;
    // Compared as a whole and in order, so an empty list demands that the inspector stays silent.
    std::vector<std::string> warnings;
    // A nullptr asks for a member that is present with the value null, which an absent member does
    // not satisfy. The database size 2147483648 is one more than a signed 32-bit integer can hold,
    // so it must be carried in 64 bits.
    Json expected; // members that must read exactly so; others are not compared
};

// A default and a warning are separate decisions: a site without httpsOnly normalises to false and
// does not warn, while an explicit false does. By contrast, a vault that says nothing of purge
// protection does warn. The VM's status list is read from the front: ProvisioningState/succeeded
// is passed over, PowerState/deallocated decides, and the later running is ignored.
TEST(Inspectors, ReadTheirMembersWarningsAndDefaults) {
    // In the first NSG case five rules give two names in the warning. all and star are inbound,
    // allow traffic from Internet or * and cover the whole port range; rdp opens one port, out is
    // outbound and deny does not allow. The gateway subnet case has four subnets and names two:
    // GatewaySubnet is exempt and web has an NSG, which leaves app and data.
    const Case cases[] = {
        {"VM without instance view is unknown and warns without NICs",
         "microsoft.compute/virtualmachines",
         R"({"properties":{"hardwareProfile":{"vmSize":"Standard_B2s"}}})",
         {"VM has no network interfaces attached"},
         {{"vmSize", "Standard_B2s"},
          {"powerState", "unknown"},
          {"nicCount", 0},
          {"bootDiagnosticsEnabled", false},
          {"hasAvailabilitySet", false}}},
        {"VM power state from the first PowerState status",
         "Microsoft.Compute/virtualMachines",
         R"({"properties":{"networkProfile":{"networkInterfaces":[{"id":"/n1"}]},"instanceView":{"statuses":[{"code":"ProvisioningState/succeeded"},{"code":"PowerState/deallocated"},{"code":"PowerState/running"}]}}})",
         {},
         {{"powerState", "deallocated"}, {"nicCount", 1}}},
        {"gateway subnet needs no NSG, two others do",
         "microsoft.network/virtualnetworks",
         R"({"properties":{"addressSpace":{"addressPrefixes":["10.0.0.0/16"]},"subnets":[
             {"name":"GatewaySubnet","properties":{"addressPrefix":"10.0.0.0/27"}},
             {"name":"app","properties":{"addressPrefix":"10.0.1.0/24"}},
             {"name":"web","properties":{"networkSecurityGroup":{"id":"/nsg"}}},
             {"name":"data","properties":{}}]}})",
         {"2 subnet(s) without NSG: app, data"},
         {{"addressPrefixes", {"10.0.0.0/16"}},
          {"subnetCount", 4},
          {"peeringCount", 0},
          {"enableDdosProtection", false}}},
        {"vnet without properties",
         "microsoft.network/virtualnetworks",
         R"({"name":"v"})",
         {},
         {{"addressPrefixes", Json::array()}, {"subnetCount", 0}, {"subnets", Json::array()}}},
        {"NSG: Internet to every port is open, to one port is not",
         "microsoft.network/networksecuritygroups",
         R"({"properties":{"securityRules":[
             {"name":"all","properties":{"direction":"Inbound","access":"Allow","sourceAddressPrefix":"Internet","destinationPortRange":"0-65535","priority":100}},
             {"name":"rdp","properties":{"direction":"Inbound","access":"Allow","sourceAddressPrefix":"Internet","destinationPortRange":"3389"}},
             {"name":"star","properties":{"direction":"Inbound","access":"Allow","sourceAddressPrefix":"*","destinationPortRange":"*"}},
             {"name":"out","properties":{"direction":"Outbound","access":"Allow","sourceAddressPrefix":"*","destinationPortRange":"*"}},
             {"name":"deny","properties":{"direction":"Inbound","access":"Deny","sourceAddressPrefix":"*","destinationPortRange":"*"}}],
           "defaultSecurityRules":[{},{},{}]}})",
         {"2 overly permissive inbound rule(s) allowing all traffic: all, star"},
         {{"customRuleCount", 5}, {"defaultRuleCount", 3}, {"associatedSubnetCount", 0}}},
        {"key vault without purge protection",
         "microsoft.keyvault/vaults",
         R"({"properties":{"sku":{"family":"A","name":"standard"},"enableSoftDelete":true}})",
         {"Key Vault does not have purge protection enabled"},
         {{"skuName", "standard"},
          {"skuFamily", "A"},
          {"enablePurgeProtection", false},
          {"enableSoftDelete", true},
          {"enableRbacAuthorization", false},
          {"networkDefaultAction", "unknown"},
          {"accessPolicyCount", 0}}},
        {"key vault open, soft delete off",
         "microsoft.keyvault/vaults",
         R"({"properties":{"networkAcls":{"defaultAction":"Allow"},"enableSoftDelete":false,"enablePurgeProtection":true}})",
         {"Key Vault allows public network access", "Key Vault does not have soft delete enabled"},
         {{"enablePurgeProtection", true}, {"networkDefaultAction", "Allow"}}},
        {"function app",
         "microsoft.web/sites",
         R"({"kind":"functionapp,linux","properties":{"httpsOnly":false}})",
         {"HTTPS-only is not enabled on this App Service"},
         {{"kind", "functionapp,linux"}, {"isFunction", true}, {"httpsOnly", false}}},
        {"plan without kind is an app, absent httpsOnly does not warn",
         "microsoft.web/serverfarms",
         R"({"properties":{"numberOfWorkers":2}})",
         {},
         {{"kind", "app"}, {"isFunction", false}, {"httpsOnly", false}, {"numberOfWorkers", 2}}},
        {"storage defaults and no warnings when silent",
         "microsoft.storage/storageaccounts",
         R"({"sku":{"name":"Standard_LRS","tier":"Standard"},"properties":{}})",
         {},
         {{"kind", "StorageV2"},
          {"skuName", "Standard_LRS"},
          {"supportsHttpsTrafficOnly", true},
          {"minimumTlsVersion", "unknown"},
          {"networkDefaultAction", "unknown"},
          {"primaryBlobEndpoint", nullptr},
          {"isHnsEnabled", false}}},
        {"storage with all three warnings",
         "microsoft.storage/storageaccounts",
         R"({"properties":{"networkAcls":{"defaultAction":"Allow"},"supportsHttpsTrafficOnly":false,"minimumTlsVersion":"TLS1_0"}})",
         {"Storage account allows public network access (default action: Allow)",
          "Storage account does not enforce HTTPS-only traffic",
          "Storage account minimum TLS version is TLS1_0 (recommended: TLS1_2)"},
         {{"minimumTlsVersion", "TLS1_0"}}},
        {"SQL public with old TLS",
         "microsoft.sql/servers",
         R"({"properties":{"publicNetworkAccess":"Enabled","minimalTlsVersion":"1.0","version":"12.0"}})",
         {"SQL Server allows public network access",
          "SQL Server minimum TLS version is 1.0 (recommended: 1.2)"},
         {{"publicNetworkAccess", "Enabled"}, {"version", "12.0"}}},
        {"SQL database defaults",
         "microsoft.sql/servers/databases",
         R"({"properties":{"maxSizeBytes":2147483648}})",
         {},
         {{"publicNetworkAccess", "unknown"},
          {"minimalTlsVersion", "unknown"},
          {"maxSizeBytes", 2147483648LL}}},
        {"unattached disk",
         "microsoft.compute/disks",
         R"({"sku":{"name":"Premium_LRS"},"properties":{"diskSizeGB":128}})",
         {"Unattached managed disk, possibly orphaned"},
         {{"diskSizeGB", 128},
          {"skuName", "Premium_LRS"},
          {"osType", nullptr},
          {"isAttached", false},
          {"encryption", "none"}}},
        {"public IP without DNS settings",
         "microsoft.network/publicipaddresses",
         R"({"sku":{"name":"Standard","tier":"Regional"},"properties":{"ipAddress":"20.1.2.3"}})",
         {},
         {{"ipAddress", "20.1.2.3"},
          {"skuName", "Standard"},
          {"skuTier", "Regional"},
          {"dnsLabel", nullptr},
          {"fqdn", nullptr},
          {"isAttached", false}}},
        {"route table defaults",
         "microsoft.network/routetables",
         R"({"properties":{"routes":[{"name":"r","properties":{"addressPrefix":"0.0.0.0/0","nextHopType":"Internet"}}]}})",
         {},
         {{"routeCount", 1},
          {"routes", Json::array({{{"name", "r"},
                                   {"addressPrefix", "0.0.0.0/0"},
                                   {"nextHopType", "Internet"},
                                   {"nextHopIpAddress", nullptr}}})},
          {"disableBgpRoutePropagation", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = inspect(c.type, c.document);
        EXPECT_EQ(r.warnings, c.warnings);
        // No document in this table is expected to leave a note, so any note fails its case.
        EXPECT_THAT(r.confidenceNotes, IsEmpty());
        // Walks the expected members only, so an inspector may add others without breaking a case.
        for (auto it = c.expected.begin(); it != c.expected.end(); ++it) {
            // Asserts before the lookup because operator[] on a const Json must not be given a
            // missing key. A failure here ends the whole test, and the remaining cases do not run.
            ASSERT_TRUE(r.normalizedProperties.contains(it.key())) << it.key();
            EXPECT_EQ(r.normalizedProperties[it.key()], it.value()) << it.key();
        }
    }
}

// An empty document shows two kinds of member: vmSize and computerName have no default and are
// left out altogether, neither null nor empty, while powerState falls back to a default and is
// there.
TEST(Inspectors, AbsentValuesStayAbsentWithoutADefault) {
    const auto r = inspect("microsoft.compute/virtualmachines", "{}");
    EXPECT_FALSE(r.normalizedProperties.contains("vmSize"));
    EXPECT_FALSE(r.normalizedProperties.contains("computerName"));
    EXPECT_TRUE(r.normalizedProperties.contains("powerState"));
}

// A value of the wrong kind anywhere in a document must not raise an error; what the inspector
// makes of it is not checked here.
TEST(Inspectors, ArbitraryShapesNeverThrow) {
    // At first the root itself is null, a list or a number. Then the wrong kinds move inward:
    // properties as a list, subnets as an object, rules that are no objects, an IP configuration
    // whose properties is a number, and sku as text.
    const char* documents[] = {
        "null",
        "[]",
        "42",
        R"({"properties":[]})",
        R"({"properties":{"subnets":{},"securityRules":[1,"x",null]}})",
        R"({"properties":{"ipConfigurations":[{"properties":7}]},"sku":"x"})"};
    // Each registered type meets each document, 14 times 6 or 84 runs, so a new inspector is
    // covered as soon as it is registered. The pointer is used unchecked, which relies on each
    // registered type being found.
    for (const std::string& type : discovery::registered_types())
        for (const char* d : documents)
            EXPECT_NO_THROW(discovery::find_inspector(type)->inspect(Json::parse(d)))
                << type << " " << d;
}

// One realistic document per inspector, with the relationships it must name in order.
struct RelCase {
    const char* type;
    const char* document;
    // Lines as relationships() writes them: type, target, then the details after the bar.
    std::vector<std::string> expected;
};

// References with a missing or blank id give no line, as the empty NIC entry of the NSG and the
// blank subnet of the route table show. The last three documents hold at most addresses and host
// names and name no other resource, so their lists are empty.
TEST(Inspectors, NameTheReferencesOfRealisticDocuments) {
    // Some ids name a part of a resource, and the link goes to its owner:
    // /nics/n1/ipConfigurations/ipconfig1 becomes /nics/n1, and a frontend configuration is cut
    // back to its load balancer lb1. The pool entry /vmss/x has no such part and gives no link.
    // LUN numbers come from the document, so the second data disk reads LUN 3 and not 1. A disk's
    // managedBy stands at the top of the document, outside properties.
    const RelCase cases[] = {
        {"microsoft.network/virtualnetworks",
         R"({"id":"/subscriptions/s/resourceGroups/rg/providers/Microsoft.Network/virtualNetworks/hub","name":"hub","type":"Microsoft.Network/virtualNetworks","location":"westeurope",
             "properties":{"provisioningState":"Succeeded","addressSpace":{"addressPrefixes":["10.0.0.0/16"]},
              "subnets":[{"name":"app","id":"/v/subnets/app","properties":{"addressPrefix":"10.0.1.0/24","networkSecurityGroup":{"id":"/nsg/app"},"routeTable":{"id":"/rt/main"}}}],
              "virtualNetworkPeerings":[{"name":"hub-to-spoke","properties":{"remoteVirtualNetwork":{"id":"/vnet/spoke"},"peeringState":"Connected"}}],
              "enableDdosProtection":false}})",
         {"secures /nsg/app | NSG associated with subnet app",
          "routes /rt/main | Route table associated with subnet app",
          "peers_with /vnet/spoke | VNet peering: hub-to-spoke"}},
        {"microsoft.network/networksecuritygroups",
         R"({"name":"nsg-app","properties":{"securityRules":[],"subnets":[{"id":"/v/subnets/app"}],"networkInterfaces":[{"id":"/nic/1"},{}]}})",
         {"secures /v/subnets/app | NSG associated with subnet",
          "secures /nic/1 | NSG associated with NIC"}},
        {"microsoft.network/networkinterfaces",
         R"({"name":"nic1","properties":{"ipConfigurations":[{"name":"ipconfig1","properties":{"privateIPAddress":"10.0.1.4","privateIPAllocationMethod":"Dynamic","primary":true,"subnet":{"id":"/v/subnets/app"},"publicIPAddress":{"id":"/pip/1"}}}],
            "networkSecurityGroup":{"id":"/nsg/nic"},"virtualMachine":{"id":"/vm/1"},"enableAcceleratedNetworking":true}})",
         {"secured_by /nsg/nic | NIC has NSG association", "attached_to /vm/1 | NIC attached to VM",
          "connected_to /v/subnets/app | NIC IP config ipconfig1 on subnet",
          "uses /pip/1 | NIC IP config ipconfig1 has public IP"}},
        {"microsoft.network/publicipaddresses",
         R"({"properties":{"ipConfiguration":{"id":"/subscriptions/s/resourceGroups/rg/providers/Microsoft.Network/loadBalancers/lb1/frontendIPConfigurations/fe"},"natGateway":{"id":"/nat/1"}}})",
         {"attached_to "
          "/subscriptions/s/resourceGroups/rg/providers/Microsoft.Network/loadBalancers/lb1 | "
          "Public IP attached to resource",
          "used_by /nat/1 | Public IP used by NAT Gateway"}},
        {"microsoft.network/publicipaddresses",
         R"({"properties":{"ipConfiguration":{"id":"/nics/n1/ipConfigurations/ipconfig1"}}})",
         {"attached_to /nics/n1 | Public IP attached to resource"}},
        {"microsoft.network/routetables",
         R"({"properties":{"subnets":[{"id":"/v/subnets/a"},{"id":""}]}})",
         {"routes /v/subnets/a | Route table associated with subnet"}},
        {"microsoft.network/loadbalancers",
         R"({"sku":{"name":"Standard"},"properties":{"frontendIPConfigurations":[{"name":"fe","properties":{"publicIPAddress":{"id":"/pip/lb"},"subnet":{"id":"/v/subnets/lb"}}}],
            "backendAddressPools":[{"name":"pool","properties":{"backendIPConfigurations":[{"id":"/nics/n1/ipConfigurations/ipconfig1"},{"id":"/vmss/x"}]}}],
            "loadBalancingRules":[{"name":"http","properties":{"frontendPort":80,"backendPort":8080,"protocol":"Tcp"}}],"probes":[{}]}})",
         {"uses /pip/lb | LB frontend fe uses public IP",
          "connected_to /v/subnets/lb | LB frontend fe on subnet",
          "load_balances /nics/n1 | LB backend pool pool includes NIC"}},
        {"microsoft.compute/virtualmachines",
         R"({"name":"vm1","properties":{"hardwareProfile":{"vmSize":"Standard_D4s_v5"},
            "storageProfile":{"imageReference":{"publisher":"Canonical","offer":"ubuntu-24_04-lts","sku":"server"},
              "osDisk":{"osType":"Linux","caching":"ReadWrite","diskSizeGB":30,"managedDisk":{"id":"/disks/os"}},
              "dataDisks":[{"lun":0,"managedDisk":{"id":"/disks/d0"}},{"lun":3,"managedDisk":{"id":"/disks/d3"}}]},
            "osProfile":{"computerName":"vm1","adminUsername":"azureuser"},
            "networkProfile":{"networkInterfaces":[{"id":"/nic/1","properties":{"primary":true}}]},
            "availabilitySet":{"id":"/avset/1"},"provisioningState":"Succeeded"}})",
         {"uses /nic/1 | VM attached NIC", "uses /disks/os | VM OS disk",
          "uses /disks/d0 | VM data disk (LUN 0)", "uses /disks/d3 | VM data disk (LUN 3)",
          "member_of /avset/1 | VM in availability set"}},
        {"microsoft.compute/disks",
         R"({"managedBy":"/vm/1","sku":{"name":"Premium_LRS","tier":"Premium"},"properties":{"diskSizeGB":30,"diskState":"Attached","osType":"Linux","encryption":{"type":"EncryptionAtRestWithPlatformKey"}}})",
         {"attached_to /vm/1 | Disk attached to VM"}},
        {"microsoft.web/sites",
         R"({"kind":"app","properties":{"serverFarmId":"/plans/p1","virtualNetworkSubnetId":"/v/subnets/int","httpsOnly":true}})",
         {"hosted_on /plans/p1 | App Service hosted on App Service Plan",
          "connected_to /v/subnets/int | App Service has VNet integration"}},
        {"microsoft.storage/storageaccounts",
         R"({"kind":"StorageV2","properties":{"primaryEndpoints":{"blob":"https://a.blob.core.windows.net/"}}})",
         {}},
        {"microsoft.keyvault/vaults",
         R"({"properties":{"vaultUri":"https://kv.vault.azure.net/"}})",
         {}},
        {"microsoft.sql/servers",
         R"({"properties":{"fullyQualifiedDomainName":"s.database.windows.net"}})",
         {}},
    };
    for (const RelCase& c : cases) {
        SCOPED_TRACE(c.type);
        // Order counts: the NIC names its NSG and VM first and then goes through its IP
        // configurations, subnet before public IP.
        EXPECT_EQ(relationships(inspect(c.type, c.document)), c.expected);
    }
}

// The inspector fixes the order of the normalised members, not the document: caching comes before
// diskSizeGB in the input and after it in the result, and provisioningState stands last in the
// input but ahead of powerState in the result. A Json that sorted its keys would put adminUsername
// first.
TEST(Inspectors, RealisticVirtualMachineNormalisesInOrder) {
    const auto r = inspect("microsoft.compute/virtualmachines",
                           R"({"properties":{"hardwareProfile":{"vmSize":"Standard_D4s_v5"},
            "storageProfile":{"imageReference":{"publisher":"Canonical","offer":"o","sku":"s"},
              "osDisk":{"osType":"Linux","caching":"ReadWrite","diskSizeGB":30},"dataDisks":[]},
            "osProfile":{"computerName":"vm1","adminUsername":"azureuser"},
            "networkProfile":{"networkInterfaces":[{"id":"/nic/1"}]},
            "diagnosticsProfile":{"bootDiagnostics":{"enabled":true}},
            "provisioningState":"Succeeded"}})");
    std::vector<std::string> keys;
    for (auto it = r.normalizedProperties.begin(); it != r.normalizedProperties.end(); ++it)
        keys.push_back(it.key());
    // dataDiskCount, powerState and hasAvailabilitySet appear although the document has an empty
    // disk list, no instance view and no availability set; a count or a default keeps them in.
    EXPECT_THAT(keys, ElementsAre("vmSize", "osType", "osDiskSizeGB", "osDiskCaching",
                                  "osPublisher", "osOffer", "osSku", "dataDiskCount", "nicCount",
                                  "computerName", "adminUsername", "provisioningState",
                                  "powerState", "bootDiagnosticsEnabled", "hasAvailabilitySet"));
    // The single NIC is enough to keep the warning about missing interfaces away.
    EXPECT_THAT(r.warnings, IsEmpty());
}

// Sets the api-version table against the inspectors. A type is inspectable when both know it:
// application gateways have a version but no inspector, and certificates have neither. Letter case
// in the type makes no difference.
TEST(InspectorRegistry, CoversTheTableAndFindsInAnyCase) {
    const struct {
        const char* type;
        const char* api; // nullptr: not in the table
        bool inspector;
    } cases[] = {
        {"Microsoft.Network/virtualNetworks", "2023-09-01", true},
        {"microsoft.compute/disks", "2023-10-02", true},
        {"microsoft.web/serverfarms", "2023-01-01", true},
        {"microsoft.sql/servers/databases", "2023-05-01-preview", true},
        {"microsoft.keyvault/vaults", "2023-07-01", true},
        {"microsoft.network/applicationgateways", "2023-09-01", false},
        {"microsoft.containerservice/managedclusters", "2023-10-01", false},
        {"microsoft.web/certificates", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const auto api = discovery::api_version_for(c.type);
        EXPECT_EQ(api.has_value(), c.api != nullptr);
        // Reads the version when both sides have one; a mismatch in presence was already reported
        // by the check before.
        if (c.api && api) {
            EXPECT_EQ(*api, c.api);
        }
        EXPECT_EQ(discovery::has_inspector(c.type), c.inspector);
        EXPECT_EQ(discovery::is_inspectable(c.type), c.api && c.inspector);
    }
    // Catches an inspector that drops out of the registry; adding one means raising this number.
    EXPECT_EQ(discovery::registered_types().size(), 14u);
    // An inspector without an api version would fail here, since being inspectable takes both.
    for (const std::string& t : discovery::registered_types())
        EXPECT_TRUE(discovery::is_inspectable(t)) << t;
}

TEST(EvidenceRules, CategoryAndValueText) {
    // The last word does not settle the category: keyvault/vaults is platform, while
    // recoveryservices/vaults falls to general.
    const std::pair<const char*, const char*> categories[] = {
        {"microsoft.network/virtualnetworks", "networking"},
        {"Microsoft.Network/publicIPAddresses", "networking"},
        {"microsoft.compute/disks", "compute"},
        {"microsoft.storage/storageaccounts", "storage"},
        {"microsoft.web/sites", "platform"},
        {"microsoft.sql/servers/databases", "platform"},
        {"microsoft.keyvault/vaults", "platform"},
        {"microsoft.recoveryservices/vaults", "general"},
    };
    for (const auto& [type, category] : categories)
        EXPECT_EQ(discovery::evidence_category(type), category) << type;

    // false still has a text, whereas an empty string, null, an empty list and an empty object
    // have none. A float with a whole value loses its fraction, so 2.0 becomes 2, and 0.1 is
    // written in short form, not with the long digits of its binary value.
    const std::pair<Json, std::optional<std::string>> values[] = {
        {true, "true"},
        {false, "false"},
        {30, "30"},
        {-2, "-2"},
        {2.0, "2"},
        {0.1, "0.1"},
        {"Standard", "Standard"},
        {"", std::nullopt},
        {nullptr, std::nullopt},
        {Json::array(), std::nullopt},
        {Json::object(), std::nullopt},
    };
    for (const auto& [value, text] : values)
        EXPECT_EQ(discovery::evidence_value(value), text) << value.dump();
}

// A relationship is built from target, type and details alone; the direct evidence and the
// confidence are added when it is turned into JSON. The member names are the same ones that the
// relationship mapping tests put into their inspections.
TEST(EvidenceRules, RelationshipsCarryDirectEvidence) {
    const Json j = discovery::relationships_json({{"/x", "uses", "d"}});
    // Comparing the dumped text pins the member order and the form of the confidence: nlohmann
    // writes a floating-point 1 as 1.0, so it has to be stored as an integer.
    EXPECT_EQ(
        j.dump(),
        R"([{"targetAzureId":"/x","relationshipType":"uses","evidenceType":"direct","confidence":1,"details":"d"}])");
}

} // namespace
} // namespace vantrel::testing
