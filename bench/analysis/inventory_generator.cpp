/*
 * Builds a synthetic inventory that depends only on its arguments, so equal calls give equal rows.
 * A builder appends one workload group after another, deriving names, ids and the links between
 * rows from the group number, and finally adds tags and source rows to all of them in one pass
 * before handing the list over. Inspections come in a second step, after the caller has stored the
 * inventory, because they need the stored resource ids. That step finds each VM's network
 * interface and disk by parsing the properties written in the first, so the JSON keys and the
 * order of the disks on both sides have to agree.
 */
#include "inventory_generator.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <unordered_map>

namespace vantrel::bench {

namespace {

// Chosen by group number modulo 24, so a workload name returns every 24 groups; the digits that
// group() appends keep the full names apart.
constexpr std::array<const char*, 24> kWorkloads = {
    "payroll", "billing",  "orders",  "catalog", "search",    "identity", "reporting", "crm",
    "erp",     "intranet", "hr",      "finance", "logistics", "pricing",  "checkout",  "loyalty",
    "mail",    "backup",   "monitor", "portal",  "gateway",   "archive",  "planning",  "quality"};
constexpr std::array<const char*, 3> kEnvironments = {"prod", "test", "dev"};
// Only the first six tiers get VMs, the first four a subnet and the first two a security group.
// kTierCount must not exceed the length of this array.
constexpr std::array<const char*, 8> kTiers = {"web",   "api",    "worker", "batch",
                                               "cache", "report", "ingest", "admin"};
constexpr int kTierCount = 6;
constexpr int kVmsPerTier = 2;
constexpr int kSubscriptions = 5;
// The size to which group() fills up each resource group with alerts. It has to stay at or above
// the 66 to 68 rows added before them, or groups would differ in size.
constexpr int kPerGroup = 100;

// Pads to at least two digits and does not cut longer numbers: 7 gives 07 and 123 gives 123.
std::string two_digits(int n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", n);
    return buf;
}

// Call group() once per group number and take() once at the end, since take() moves the collected
// rows out.
class Builder {
public:
    explicit Builder(std::string project_id) : project_(std::move(project_id)) {}

    // The same number fills the first and last part, so 3 gives
    // /subscriptions/00000003-aaaa-bbbb-cccc-000000000003. There is no trailing slash; callers add
    // the next segment with its own.
    std::string sub_id(int s) const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "/subscriptions/0000%04d-aaaa-bbbb-cccc-%012d", s, s);
        return buf;
    }

    // An empty id or group leaves the optional field unset instead of storing an empty string. The
    // returned reference points into the vector and may dangle after the next add, so callers
    // finish with the row or copy what they need first.
    store::NewResource& add(std::string name, std::string type, const std::string& azure_id,
                            const std::string& group, const std::string& subscription) {
        store::NewResource r;
        r.project_id = project_;
        r.name = std::move(name);
        r.type = std::move(type);
        if (!azure_id.empty()) r.azure_resource_id = azure_id;
        if (!group.empty()) r.resource_group = group;
        r.subscription = subscription;
        r.location = "westeurope";
        out_.resources.push_back(std::move(r));
        return out_.resources.back();
    }

    // One workload per resource group, named the way the portal and common conventions
    // name things: VMs per tier, NICs and OS disks named after their VM.
    void group(int g) {
        // The last two digits of the group number come first, then its hundreds, which makes the
        // name unique per group. Group 123 takes workload 3, then 23 and 1, giving catalog231; its
        // environment is 123 % 3 = 0, so the resource group is rg-catalog231-prod.
        const std::string w = std::string(kWorkloads[g % kWorkloads.size()]) + two_digits(g % 100) +
                              std::to_string(g / 100);
        const std::string env = kEnvironments[g % kEnvironments.size()];
        const std::string rg = "rg-" + w + "-" + env;
        const int s = g % kSubscriptions;
        // The environment here follows the subscription number and not the group, so the two can
        // differ: group 5 is a dev group but lies in sub-prod-0.
        const std::string subscription =
            "sub-" + std::string(kEnvironments[s % 3]) + "-" + std::to_string(s);
        const std::string base = sub_id(s) + "/resourceGroups/" + rg + "/providers/";
        const size_t start = out_.resources.size();
        auto put = [&](const std::string& name, const char* type,
                       const std::string& provider) -> store::NewResource& {
            return add(name, type, base + provider + "/" + name, rg, subscription);
        };

        const std::string vnet_id =
            *put("vnet-" + w, "vnet", "Microsoft.Network/virtualNetworks").azure_resource_id;
        std::vector<std::string> subnet_ids;
        // Subnets go through add() directly because their ids nest under the virtual network.
        // Their names repeat in every group, so only the ids tell them apart.
        for (int t = 0; t < 4; ++t) {
            const std::string name = std::string("snet-") + kTiers[t];
            subnet_ids.push_back(vnet_id + "/subnets/" + name);
            add(name, "subnet", subnet_ids.back(), rg, subscription);
        }
        for (int t = 0; t < 2; ++t) {
            auto& nsg =
                put("nsg-" + w + "-" + kTiers[t], "nsg", "Microsoft.Network/networkSecurityGroups");
            // The innermost braces form an object and the pair around it an array, so subnets is a
            // list with one entry. Security group t is tied to subnet t.
            nsg.properties = nlohmann::json{
                {"subnets", {{{"id", subnet_ids[t]}}}},
                {"provisioningState",
                 "Succeeded"}}.dump();
        }
        // Gives NIC names a three-digit suffix from 100 to 999 without randomness. Group 1 starts
        // at 7, so its first NIC is vm-billing010-web-01107.
        int serial = g * 7;
        for (int t = 0; t < kTierCount; ++t) {
            for (int n = 1; n <= kVmsPerTier; ++n) {
                const std::string vm = "vm-" + w + "-" + kTiers[t] + "-" + two_digits(n);
                const std::string nic = vm + std::to_string(100 + (serial++ % 900));
                auto& v = put(vm, "virtual-machine", "Microsoft.Compute/virtualMachines");
                // Copied now, because adding the NIC row below may move the vector and leave v
                // dangling, while the disks still need this id.
                const std::string vm_id = *v.azure_resource_id;
                v.sku = "Standard_D4s_v5";
                // The VM refers to its NIC before that row exists, so this must spell the id
                // exactly as put() will: base, provider, slash, name.
                const std::string nic_id = base + "Microsoft.Network/networkInterfaces/" + nic;
                v.properties = nlohmann::json{
                    {"hardwareProfile", {{"vmSize", "Standard_D4s_v5"}}},
                    {"networkProfile", {{"networkInterfaces", {{{"id", nic_id}}}}}},
                    {"provisioningState",
                     "Succeeded"}}.dump();
                auto& n_row = put(nic, "nic", "Microsoft.Network/networkInterfaces");
                n_row.properties = nlohmann::json{{"enableAcceleratedNetworking", true}}.dump();
                char hex[40];
                // Four fields of eight hex digits make 32 characters, which fit the buffer with
                // the terminator. The product is unsigned, so it wraps instead of overflowing, and
                // the name is the same on each run.
                std::snprintf(hex, sizeof hex, "%08x%08x%08x%08x", g, t, n, serial * 2654435761u);
                auto& disk = put(vm + "_OsDisk_1_" + hex, "disk", "Microsoft.Compute/disks");
                disk.properties = nlohmann::json{{"managedBy", vm_id}, {"diskSizeGB", 128}}.dump();
                // Only the first VM of a tier has a data disk. It is added after the OS disk, and
                // generate_inspections relies on that order when it picks one disk per VM.
                if (n == 1) {
                    auto& data = put(vm + "_DataDisk_0", "disk", "Microsoft.Compute/disks");
                    data.properties =
                        nlohmann::json{{"managedBy", vm_id}, {"diskSizeGB", 512}}.dump();
                }
            }
        }
        put("lb-" + w, "load-balancer", "Microsoft.Network/loadBalancers");
        for (int n = 1; n <= 2; ++n)
            put("pip-" + w + "-lb-" + two_digits(n), "public-ip",
                "Microsoft.Network/publicIPAddresses");
        // No hyphens, since storage account names allow only lowercase letters and digits.
        for (int n = 1; n <= 3; ++n)
            put("st" + w + env + std::to_string(n), "storage-account",
                "Microsoft.Storage/storageAccounts");
        // Rows are held by reference only until the next one is added.
        const std::string plan_id =
            *put("plan-" + w, "app-service", "Microsoft.Web/serverfarms").azure_resource_id;
        // Both sites name the plan by id in serverFarmId. The plan row has the same type as the
        // sites, so type alone does not separate them.
        for (const char* site : {"portal", "api"}) {
            auto& app = put("app-" + w + "-" + site, "app-service", "Microsoft.Web/sites");
            app.properties = nlohmann::json{{"serverFarmId", plan_id}}.dump();
        }
        for (int n = 1; n <= 2; ++n)
            put("sqldb-" + w + "-" + two_digits(n), "database", "Microsoft.Sql/servers/databases");
        for (int n = 1; n <= 3; ++n)
            put("pe-" + w + "-" + two_digits(n), "private-endpoint",
                "Microsoft.Network/privateEndpoints");
        put("appi-" + w, "app-insights", "Microsoft.Insights/components");
        put("log-" + w, "log-analytics", "Microsoft.OperationalInsights/workspaces");
        put("id-" + w, "managed-identity", "Microsoft.ManagedIdentity/userAssignedIdentities");
        if (g % 5 == 0) put("kv-" + w, "key-vault", "Microsoft.KeyVault/vaults");
        if (g % 10 == 0) put("rsv-" + w, "recovery-vault", "Microsoft.RecoveryServices/vaults");
        // Fills the group up to 100 rows. The rows above number 66, or 67 with a key vault, or 68
        // when the recovery vault is there too, which leaves 34, 33 or 32 alerts.
        for (int n = 1; out_.resources.size() - start < kPerGroup; ++n)
            put("alert-" + w + "-" + two_digits(n), "microsoft.insights/metricalerts",
                "Microsoft.Insights/metricAlerts");
    }

    // Tags and the source row as an import stores them, so that reading the inventory back
    // carries what a real one carries.
    GeneratedInventory take() {
        for (store::NewResource& r : out_.resources) {
            // The environment is the part after the last hyphen, so rg-catalog231-prod gives prod.
            // This works because environment names contain no hyphen themselves.
            const std::string env = r.resource_group
                                        ? r.resource_group->substr(r.resource_group->rfind('-') + 1)
                                        : "prod";
            const nlohmann::json tags = {
                {"environment", env}, {"owner", "platform-team"}, {"costCenter", "CC-1042"}};
            r.tags = tags.dump();
            // Tags are stored as a JSON string inside the row, not as a nested object, and absent
            // optional values become empty cells.
            nlohmann::json row = {{"NAME", r.name},
                                  {"TYPE", r.type},
                                  {"RESOURCE GROUP", r.resource_group.value_or("")},
                                  {"LOCATION", "West Europe"},
                                  {"SUBSCRIPTION", r.subscription.value_or("")},
                                  {"RESOURCE ID", r.azure_resource_id.value_or("")},
                                  {"SKU", r.sku.value_or("")},
                                  {"TAGS", tags.dump()}};
            r.raw_data = row.dump();
        }
        return std::move(out_);
    }

private:
    std::string project_;
    GeneratedInventory out_;
};

} // namespace

// Three groups give 300 rows; zero or a negative number gives none.
GeneratedInventory generate_inventory(const std::string& project_id, int groups) {
    Builder b(project_id);
    for (int g = 0; g < groups; ++g)
        b.group(g);
    return b.take();
}

// Expects rows as generate_inventory made them. Each chosen VM needs an id, properties with at
// least one network interface, and a disk that names it in managedBy; at() throws where a key or
// entry is absent.
std::vector<store::NewInspection> generate_inspections(const std::string& project_id,
                                                       const std::vector<store::Resource>& stored) {
    std::unordered_map<std::string, std::string> disk_of_vm;
    for (const auto& r : stored) {
        if (r.type != "disk" || !r.properties) continue;
        // emplace keeps the first disk seen for a VM and ignores later ones, so the OS disk wins
        // over the data disk as long as the stored list keeps the order of generation.
        disk_of_vm.emplace(nlohmann::json::parse(*r.properties).at("managedBy"),
                           *r.azure_resource_id);
    }
    std::vector<store::NewInspection> out;
    int vm_count = 0;
    for (const auto& r : stored) {
        // The counter moves only for VMs, because the type test short-circuits. It picks the VMs
        // at positions 0, 4, 8 and so on; ten VMs give three inspections.
        if (r.type != "virtual-machine" || vm_count++ % 4 != 0) continue;
        const std::string nic_id = nlohmann::json::parse(*r.properties)
                                       .at("networkProfile")
                                       .at("networkInterfaces")
                                       .at(0)
                                       .at("id");
        store::NewInspection i;
        i.project_id = project_id;
        i.resource_id = r.id;
        i.azure_resource_type = "microsoft.compute/virtualmachines";
        i.api_version = "2024-03-01";
        // vm_count was already raised above, so picked VMs see 1, 5, 9, 13, 17, 21. Those at 1,
        // 21, 41 fail, which is every fifth inspection starting with the first; failed ones still
        // carry properties and relationships.
        i.status = vm_count % 20 == 1 ? "failed" : "completed";
        i.normalized_properties =
            nlohmann::json{{"vmSize", "Standard_D4s_v5"}, {"bootDiagnosticsEnabled", false}}.dump();
        i.discovered_relationships =
            nlohmann::json::array({{{"targetAzureId", nic_id},
                                    {"relationshipType", "uses"},
                                    {"evidenceType", "direct"},
                                    {"confidence", 1},
                                    {"details", "VM uses network interface"}},
                                   {{"targetAzureId", disk_of_vm.at(*r.azure_resource_id)},
                                    {"relationshipType", "uses"},
                                    {"evidenceType", "direct"},
                                    {"confidence", 1},
                                    {"details", "VM uses OS disk"}}})
                .dump();
        out.push_back(std::move(i));
    }
    return out;
}

} // namespace vantrel::bench
