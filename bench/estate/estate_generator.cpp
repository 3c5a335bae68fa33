/*
 * Builds a synthetic Azure inventory and derives a CSV export and inspection records from it.
 * generate_estate first plans deployments whose sizes add up to the requested count, then a
 * Builder turns them into resources one deployment at a time. Planning and building share one
 * seeded stream of draws, so adding, removing or reordering a draw changes what is generated after
 * it. References between resources are stored as Azure ids and stay within a deployment. The CSV
 * and the inspections use no draws; inspections are matched to stored rows by Azure id.
 */
#include "estate/estate_generator.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <set>
#include <unordered_map>

namespace vantrel::bench {

namespace {

// The code goes into resource names, the location into the resource itself. The table below
// repeats entries to weight an even draw: westeurope holds three of eight slots, or 37.5%.
struct Region {
    const char* code;
    const char* location;
};

// Weighted towards the first regions, as estates are.
constexpr Region kRegions[] = {
    {"weu", "westeurope"},  {"weu", "westeurope"}, {"weu", "westeurope"}, {"neu", "northeurope"},
    {"neu", "northeurope"}, {"eus", "eastus"},     {"wus", "westus2"},    {"sea", "southeastasia"}};
// Unit and environment together name the subscription, so four units and three environments give
// at most 12 subscriptions.
constexpr const char* kUnits[] = {"corp", "retail", "finance", "platform"};
constexpr const char* kComponents[] = {"api",  "web",  "batch", "data", "ui",
                                       "jobs", "auth", "sync",  "etl",  "report"};

// Deterministic everywhere: draws use the engine's raw output, never a distribution
// whose algorithm differs between standard libraries.
class Draw {
public:
    explicit Draw(unsigned seed) : engine_(seed) {}
    // n must be above zero, as it is the divisor.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(engine_() % n); }
    bool chance(unsigned percent) { return below(100) < percent; }
    // The engine yields 32 bits, so dividing by 2^32 gives a value from 0 up to but not including
    // 1.
    double unit() { return static_cast<double>(engine_()) / 4294967296.0; }

private:
    std::mt19937 engine_;
};

// Derives a GUID from the text alone, so deployments with the same unit and environment get the
// same subscription id. The fixed 4 and a stand where a version 4 GUID has its version and variant
// digits.
std::string guid_of(const std::string& text) {
    std::uint64_t h = 1469598103934665603ull;
    // The cast to unsigned char gives the same hash whether char is signed or not; the
    // multiplication wraps modulo 2^64, which unsigned arithmetic defines.
    for (char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    std::uint64_t g = h * 0x9E3779B97F4A7C15ull;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-a%03x-%012llx", static_cast<unsigned>(h >> 32),
                  static_cast<unsigned>(h >> 16) & 0xffff, static_cast<unsigned>(h) & 0xfff,
                  static_cast<unsigned>(g >> 52) & 0xfff,
                  static_cast<unsigned long long>(g & 0xffffffffffffull));
    return buf;
}

// Three is a minimum width: 7 becomes 007, while 1000 keeps its four digits.
std::string three_digits(std::size_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03zu", n);
    return buf;
}

// Pronounceable workload names of five letters, all different.
class WorkloadNames {
public:
    // Alternates consonants and vowels, as in "tavor", and draws again when a name is taken. There
    // are 14 * 14 * 14 * 5 * 5 = 68,600 such names, and the loop needs an unused one to end.
    std::string next(Draw& d) {
        static constexpr char kConsonants[] = "bdfgklmnprstvz";
        static constexpr char kVowels[] = "aeiou";
        for (;;) {
            std::string name;
            for (int i = 0; i < 5; ++i)
                name += i % 2 ? kVowels[d.below(5)] : kConsonants[d.below(14)];
            if (used_.insert(name).second) return name;
        }
    }

private:
    std::set<std::string> used_;
};

// One workload in one environment and region. The size is the exact number of resources the
// Builder creates for it.
struct Deployment {
    std::string workload, env, unit;
    Region region;
    std::size_t size = 0;
};

// deploy sets the state of the current deployment and add reads it, so add works only within a
// deploy call. The set of subscriptions is what carries over between calls.
class Builder {
public:
    Builder(Estate& out, Draw& d) : out_(out), d_(d) {}

    // The order of the steps is the order of priority: once the size is used up, later add calls
    // return an empty id and create nothing. A deployment of 5 gets its key vault, storage account
    // and workspace, and two slots remain for what follows.
    void deploy(const Deployment& dep) {
        dep_ = &dep;
        left_ = dep.size;
        subscription_name_ = "sub-" + dep.unit + "-" + dep.env;
        subscription_ = guid_of(subscription_name_);
        subscriptions_.insert(subscription_);
        group_ = "rg-" + dep.workload + "-" + dep.env + "-" + dep.region.code;
        const std::string tail = "-" + dep.env + "-" + dep.region.code;
        const std::string w = dep.workload;

        add("kv-" + w + tail, "Microsoft.KeyVault/vaults", "standard");
        // Joined without hyphens, because Azure storage account names allow only lowercase letters
        // and digits.
        add("st" + w + dep.env + dep.region.code, "Microsoft.Storage/storageAccounts",
            "Standard_LRS", "StorageV2");
        add("log-" + w + tail, "Microsoft.OperationalInsights/workspaces", "PerGB2018");

        std::vector<std::string> components;
        // One component, plus one per 40 resources up to four: size 39 gives 1, 80 gives 3, and
        // 120 or more gives 4.
        const std::size_t wanted = 1 + std::min<std::size_t>(3, dep.size / 40);
        // Repeats are drawn again; this ends because at most four of the ten names are needed.
        while (components.size() < wanted) {
            const std::string c = kComponents[d_.below(std::size(kComponents))];
            if (std::find(components.begin(), components.end(), c) == components.end())
                components.push_back(c);
        }

        std::vector<std::string> subnets;
        if (dep.size >= 12) {
            const std::string vnet = add("vnet-" + w + tail, "Microsoft.Network/virtualNetworks");
            for (const std::string& c : components) {
                const std::string name = "snet-" + w + "-" + c + tail;
                // A subnet is a child resource, so its id extends that of its network instead of
                // following the default pattern.
                const std::string id = add(name, "Microsoft.Network/virtualNetworks/subnets", "",
                                           "", vnet + "/subnets/" + name);
                subnets.push_back(id);
                // The check matters because a full deployment adds nothing, and back() would then
                // be an earlier resource that gets the wrong reference. The same guard appears
                // below wherever back() is used.
                if (!add("nsg-" + w + "-" + c + tail, "Microsoft.Network/networkSecurityGroups")
                         .empty())
                    out_.resources.back().references.emplace_back("secures", id);
            }
        }
        // Drawn once per deployment, so its components are either all web apps or none.
        const bool web = d_.chance(60);
        for (const std::string& c : components) {
            if (web) {
                const std::string plan =
                    add("plan-" + w + "-" + c + tail, "Microsoft.Web/serverfarms", "P1v3");
                if (!add("app-" + w + "-" + c + tail, "Microsoft.Web/sites", "", "app").empty() &&
                    !plan.empty())
                    out_.resources.back().references.emplace_back("hosted_on", plan);
                add("appi-" + w + "-" + c + tail, "Microsoft.Insights/components", "", "web");
            }
        }
        if (d_.chance(50)) {
            // If no slot is left for the server, its id is empty, but then the databases are not
            // added either, so no id without a server prefix gets stored.
            const std::string server = add("sql-" + w + tail, "Microsoft.Sql/servers");
            for (const std::string& c : components)
                add("sqldb-" + w + "-" + c + tail, "Microsoft.Sql/servers/databases", "S2", "",
                    server + "/databases/sqldb-" + w + "-" + c + tail);
        }
        // The rest are virtual machines with their NIC and disks, numbered through the
        // deployment as a convention numbers them.
        bool vault = false;
        // A machine takes three slots with its NIC and OS disk, one more for a data disk at every
        // third number and one more for a public address at every tenth. Number 30 thus takes
        // five. The last machine may be cut short when the slots run out.
        for (std::size_t n = 1; left_ > 0; ++n) {
            // One vault at most, and only where a second machine follows. With 8 slots at the
            // start of the loop, machine 1 leaves 5 and the vault is added; with 7 it leaves 4 and
            // there is none.
            if (!vault && left_ > 4 && n > 1) {
                add("rsv-" + w + tail, "Microsoft.RecoveryServices/vaults", "Standard");
                vault = true;
            }
            const std::string number = three_digits(n);
            const std::string vm = add("vm-" + w + tail + "-" + number,
                                       "Microsoft.Compute/virtualMachines", "Standard_D4s_v5");
            if (vm.empty()) break;
            // Kept as an index, because the add calls below append to the vector and could
            // invalidate a reference or iterator.
            const std::size_t vm_at = out_.resources.size() - 1;
            const std::string nic =
                add("nic-" + w + tail + "-" + number, "Microsoft.Network/networkInterfaces");
            // Spreads machines over the subnets in turn: with three subnets, number 1 goes to
            // index 1 and number 3 to index 0. Deployments below 12 resources have no subnets, so
            // their NICs get no reference.
            if (!nic.empty() && !subnets.empty())
                out_.resources.back().references.emplace_back("attached_to",
                                                              subnets[n % subnets.size()]);
            const std::string os = add("disk-" + w + tail + "-" + number + "-os",
                                       "Microsoft.Compute/disks", "Premium_LRS", "", "", vm);
            std::string data;
            if (n % 3 == 0)
                data = add("disk-" + w + tail + "-" + number + "-data01", "Microsoft.Compute/disks",
                           "Premium_LRS", "", "", vm);
            if (n % 10 == 0)
                add("pip-" + w + tail + "-" + number, "Microsoft.Network/publicIPAddresses",
                    "Standard");
            // The machine's links are added last, when the ids of its parts are known and no
            // further add can move the vector's elements. Parts that found no slot have empty ids
            // and are skipped.
            auto& refs = out_.resources[vm_at].references;
            if (!nic.empty()) refs.emplace_back("uses", nic);
            if (!os.empty()) refs.emplace_back("attached_to", os);
            if (!data.empty()) refs.emplace_back("attached_to", data);
        }
    }

    std::size_t subscriptions() const { return subscriptions_.size(); }

private:
    // Adds one resource while the deployment has room; returns its id, empty when full.
    std::string add(const std::string& name, const char* type, const std::string& sku = "",
                    const std::string& kind = "", const std::string& id = "",
                    const std::string& managed_by = "") {
        // The one place where slots are counted, which is what holds a deployment to its planned
        // size.
        if (left_ == 0) return {};
        --left_;
        EstateResource r;
        r.name = name;
        r.type = type;
        r.id = id.empty() ? "/subscriptions/" + subscription_ + "/resourceGroups/" + group_ +
                                "/providers/" + type + "/" + name
                          : id;
        r.resource_group = group_;
        r.subscription = subscription_name_;
        r.location = dep_->region.location;
        r.sku = sku;
        r.kind = kind;
        r.managed_by = managed_by;
        r.tags = {{"env", dep_->env}, {"app", dep_->workload}};
        out_.resources.push_back(std::move(r));
        return out_.resources.back().id;
    }

    // Both are borrowed and must outlive the Builder.
    Estate& out_;
    Draw& d_;
    // Points to the caller's deployment, which must stay in place while deploy runs.
    const Deployment* dep_ = nullptr;
    std::size_t left_ = 0;
    std::string subscription_, subscription_name_, group_;
    std::set<std::string> subscriptions_;
};

// Quotes a CSV field when it needs it, doubling inner quotes.
void field(std::string& out, const std::string& value) {
    // Tags are JSON and so need quoting: {"env":"dev"} is written as "{""env"":""dev""}".
    if (value.find_first_of(",\"\n") == std::string::npos) {
        out += value;
        return;
    }
    out += '"';
    for (char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

// Plans the deployments until their sizes reach the count, then builds them. A count of zero gives
// an empty estate.
Estate generate_estate(std::size_t resources, unsigned seed) {
    Estate estate;
    estate.resources.reserve(resources);
    Draw d(seed);
    WorkloadNames names;
    Builder b(estate, d);
    std::vector<Deployment> deployments;
    std::size_t planned = 0;
    while (planned < resources) {
        const std::string workload = names.next(d);
        const std::string unit = kUnits[d.below(std::size(kUnits))];
        const Region home = kRegions[d.below(std::size(kRegions))];
        // Sizes spread evenly on a log scale from 5 to 500.
        const auto size = static_cast<std::size_t>(std::lround(5.0 * std::pow(100.0, d.unit())));
        // A draw of 0.5 gives size 5 * 10 = 50; dev and test then get 50 / 3 = 16 each and a
        // second region 50 / 2 + 5 = 30. The minimum of 5 applies to small workloads: size 9 gives
        // 5, not 3.
        std::vector<Deployment> of_workload = {{workload, "prod", unit, home, size}};
        if (d.chance(60))
            of_workload.push_back(
                {workload, "dev", unit, home, std::max<std::size_t>(5, size / 3)});
        if (d.chance(30))
            of_workload.push_back(
                {workload, "test", unit, home, std::max<std::size_t>(5, size / 3)});
        if (d.chance(10)) {
            const Region second = kRegions[d.below(std::size(kRegions))];
            // The same region again would repeat the names and ids of the first prod deployment,
            // so it is dropped. The conversion to std::string compares the text, not the pointers.
            if (second.code != std::string(home.code))
                of_workload.push_back({workload, "prod", unit, second, size / 2 + 5});
        }
        for (Deployment& dep : of_workload) {
            if (planned >= resources) break;
            // Trims the last deployment so that the total is exact: with 90 of 100 planned, a size
            // of 50 becomes 10. Deployments of the workload still to come are then dropped by the
            // break above.
            dep.size = std::min(dep.size, resources - planned);
            planned += dep.size;
            deployments.push_back(dep);
        }
    }
    for (const Deployment& dep : deployments)
        b.deploy(dep);
    estate.deployments = deployments.size();
    estate.subscriptions = b.subscriptions();
    return estate;
}

std::string estate_csv(const Estate& estate) {
    std::string out = "id,name,type,kind,location,resourceGroup,subscription,managedBy,sku,tags\n";
    out.reserve(estate.resources.size() * 360);
    for (const EstateResource& r : estate.resources) {
        // The ordered variant keeps env before app as inserted; the plain json type would sort the
        // keys.
        nlohmann::ordered_json tags = nlohmann::ordered_json::object();
        for (const auto& [k, v] : r.tags)
            tags[k] = v;
        // The order must match the header line. Tags come last and are written separately, so a
        // comma follows each of these nine.
        for (const std::string* value :
             {&r.id, &r.name, &r.type, &r.kind, &r.location, &r.resource_group, &r.subscription,
              &r.managed_by, &r.sku}) {
            field(out, *value);
            out += ',';
        }
        field(out, tags.dump());
        out += '\n';
    }
    return out;
}

std::vector<store::NewInspection> estate_inspections(const Estate& estate,
                                                     const std::string& project_id,
                                                     const std::vector<store::Resource>& stored) {
    std::unordered_map<std::string, const store::Resource*> by_azure_id;
    // Rows without an Azure id cannot be matched and are left out. The map points into stored,
    // which must not change meanwhile.
    for (const store::Resource& r : stored)
        if (r.azure_resource_id) by_azure_id.emplace(*r.azure_resource_id, &r);
    std::vector<store::NewInspection> out;
    std::size_t vms = 0;
    for (const EstateResource& r : estate.resources) {
        // The counter advances for virtual machines only, thanks to the short-circuit, and picks
        // the 1st, 5th, 9th and so on. A machine missing from the stored rows still counts, so the
        // choice of the others does not shift.
        if (r.type != "Microsoft.Compute/virtualMachines" || vms++ % 4 != 0) continue;
        auto row = by_azure_id.find(r.id);
        if (row == by_azure_id.end()) continue;
        nlohmann::json found = nlohmann::json::array();
        // The details end with the last segment of the target id, as in "VM uses
        // nic-tavor-prod-weu-004".
        for (const auto& [type, target] : r.references)
            found.push_back(
                {{"targetAzureId", target},
                 {"relationshipType", type},
                 {"evidenceType", "direct"},
                 {"confidence", 1},
                 {"details", "VM " + type + " " + target.substr(target.rfind('/') + 1)}});
        store::NewInspection i;
        i.project_id = project_id;
        i.resource_id = row->second->id;
        i.azure_resource_type = "microsoft.compute/virtualmachines";
        i.api_version = "2024-03-01";
        // vms is already incremented here, so picked machines have 1, 5, 9, 13, 17, 21 and so on;
        // 1 and 21 fail, which is one in five of those picked.
        i.status = vms % 20 == 1 ? "failed" : "completed";
        i.normalized_properties =
            nlohmann::json{{"vmSize", r.sku}, {"bootDiagnosticsEnabled", vms % 3 == 0}}.dump();
        i.discovered_relationships = found.dump();
        out.push_back(std::move(i));
    }
    return out;
}

} // namespace vantrel::bench
