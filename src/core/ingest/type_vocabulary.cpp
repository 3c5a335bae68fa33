/*
 * Maps the many spellings of an Azure resource type to a short key, and a key to its display
 * entry. normalise_type tries the built-in keys, the exact table, whole-segment matches and then
 * the keyword rules, and the first hit decides, so the order of steps and rows is part of the
 * result. An unknown "microsoft." type becomes its own key and is entered in a process-wide
 * registry, which the display functions read under the same mutex. Labels for such types come from
 * humanise_type, which splits the last path segment into words.
 */
#include "core/ingest/type_vocabulary.h"

#include "core/text/strings.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <unordered_map>

namespace vantrel::ingest {

namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// Left sides must be lower case, since they are compared with lowered text. Row order matters for
// the segment search, where the first match wins: "microsoft.web/sites/functions/keys" hits
// "microsoft.web/sites" before the longer functions row and becomes "app-service", though the
// functions type itself is found by the exact search.
const std::vector<Pair> kTypeTable = {
    {"microsoft.subscription", "subscription"},
    {"microsoft.resources/subscriptions", "subscription"},
    {"microsoft.resources/resourcegroups", "resource-group"},
    {"microsoft.compute/virtualmachines", "virtual-machine"},
    {"microsoft.compute/virtualmachinescalesets", "vm-scale-set"},
    {"microsoft.compute/availabilitysets", "availability-set"},
    {"microsoft.compute/disks", "disk"},
    {"microsoft.compute/snapshots", "disk"},
    {"microsoft.compute/images", "disk"},
    {"microsoft.network/virtualnetworks", "vnet"},
    {"microsoft.network/virtualnetworks/subnets", "subnet"},
    {"microsoft.network/networksecuritygroups", "nsg"},
    {"microsoft.network/networkinterfaces", "network-interface"},
    {"microsoft.network/publicipaddresses", "public-ip"},
    {"microsoft.network/loadbalancers", "load-balancer"},
    {"microsoft.network/applicationgateways", "application-gateway"},
    {"microsoft.network/dnszones", "dns-zone"},
    {"microsoft.network/privatednszones", "dns-zone"},
    {"microsoft.network/azurefirewalls", "firewall"},
    {"microsoft.network/natgateways", "nat-gateway"},
    {"microsoft.network/privateendpoints", "private-endpoint"},
    {"microsoft.network/routetables", "route-table"},
    {"microsoft.network/virtualnetworkgateways", "virtual-network-gateway"},
    {"microsoft.network/connections", "virtual-network-gateway"},
    {"microsoft.network/expressroutecircuits", "virtual-network-gateway"},
    {"microsoft.network/frontdoors", "load-balancer"},
    {"microsoft.cdn/profiles", "load-balancer"},
    {"microsoft.network/trafficmanagerprofiles", "load-balancer"},
    {"microsoft.network/bastionhosts", "firewall"},
    {"microsoft.network/networkvirtualappliances", "firewall"},
    {"microsoft.network/networkwatchers", "log-analytics"},
    {"microsoft.network/ipgroups", "nsg"},
    {"microsoft.storage/storageaccounts", "storage-account"},
    {"microsoft.classicstorage/storageaccounts", "storage-account"},
    {"microsoft.netapp/netappaccounts", "storage-account"},
    {"microsoft.web/sites", "app-service"},
    {"microsoft.web/serverfarms", "app-service"},
    {"microsoft.web/certificates", "app-service"},
    {"microsoft.web/staticsites", "app-service"},
    {"microsoft.web/sites/slots", "app-service"},
    {"microsoft.web/sites/functions", "function-app"},
    {"microsoft.containerregistry/registries", "container-registry"},
    {"microsoft.containerservice/managedclusters", "kubernetes-cluster"},
    {"microsoft.containerinstance/containergroups", "container-instance"},
    {"microsoft.sql/servers", "database"},
    {"microsoft.sql/servers/databases", "database"},
    {"microsoft.sql/managedinstances", "database"},
    {"microsoft.dbformysql/servers", "database"},
    {"microsoft.dbformysql/flexibleservers", "database"},
    {"microsoft.dbforpostgresql/servers", "database"},
    {"microsoft.dbforpostgresql/flexibleservers", "database"},
    {"microsoft.dbformariadb/servers", "database"},
    {"microsoft.documentdb/databaseaccounts", "database"},
    {"microsoft.sql/servers/elasticpools", "database"},
    {"microsoft.synapse/workspaces", "database"},
    {"microsoft.datafactory/factories", "data-factory"},
    {"microsoft.cache/redis", "cache-redis"},
    {"microsoft.keyvault/vaults", "key-vault"},
    {"microsoft.recoveryservices/vaults", "recovery-vault"},
    {"microsoft.security/assessments", "key-vault"},
    {"microsoft.managedidentity/userassignedidentities", "managed-identity"},
    {"microsoft.authorization/roleassignments", "managed-identity"},
    {"microsoft.operationalinsights/workspaces", "log-analytics"},
    {"microsoft.insights/components", "application-insights"},
    {"microsoft.insights/actiongroups", "log-analytics"},
    {"microsoft.insights/metricalerts", "log-analytics"},
    {"microsoft.insights/activitylogalerts", "log-analytics"},
    {"microsoft.insights/diagnosticsettings", "log-analytics"},
    {"microsoft.alertsmanagement/smartdetectoralertrules", "log-analytics"},
    {"microsoft.automation/automationaccounts", "automation-account"},
    {"microsoft.portal/dashboards", "log-analytics"},
    {"microsoft.servicebus/namespaces", "service-bus"},
    {"microsoft.eventhub/namespaces", "event-hub"},
    {"microsoft.eventgrid/topics", "event-hub"},
    {"microsoft.eventgrid/systemtopics", "event-hub"},
    {"microsoft.logic/workflows", "logic-app"},
    {"microsoft.apimanagement/service", "api-management"},
    {"microsoft.cognitiveservices/accounts", "cognitive-services"},
    {"microsoft.machinelearningservices/workspaces", "cognitive-services"},
    {"microsoft.search/searchservices", "cognitive-services"},
};

// Each key that kTypeTable and kRules can give has a row here; a new key without one would show as
// "other". That row must stay last, because type_display_or_other takes the back of the list.
// type_choices hands the rows out in this order.
const std::vector<TypeDisplay> kDisplay = {
    {"subscription", "Subscription", "purple"},
    {"resource-group", "Resource Group", "gray"},
    {"virtual-machine", "Virtual Machine", "blue"},
    {"vnet", "Virtual Network", "green"},
    {"subnet", "Subnet", "light green"},
    {"nsg", "Network Security Group", "orange"},
    {"storage-account", "Storage Account", "yellow"},
    {"load-balancer", "Load Balancer", "cyan"},
    {"app-service", "App Service", "indigo"},
    {"database", "Database", "red"},
    {"key-vault", "Key Vault", "amber"},
    {"recovery-vault", "Recovery Services Vault", "teal"},
    {"network-interface", "Network Interface", "green"},
    {"public-ip", "Public IP Address", "green"},
    {"application-gateway", "Application Gateway", "cyan"},
    {"dns-zone", "DNS Zone", "light green"},
    {"firewall", "Firewall", "orange"},
    {"nat-gateway", "NAT Gateway", "green"},
    {"private-endpoint", "Private Endpoint", "light green"},
    {"route-table", "Route Table", "light green"},
    {"virtual-network-gateway", "VPN Gateway", "green"},
    {"availability-set", "Availability Set", "light blue"},
    {"vm-scale-set", "VM Scale Set", "blue"},
    {"disk", "Managed Disk", "light blue"},
    {"container-registry", "Container Registry", "violet"},
    {"kubernetes-cluster", "Kubernetes (AKS)", "violet"},
    {"function-app", "Function App", "light indigo"},
    {"container-instance", "Container Instance", "light violet"},
    {"log-analytics", "Log Analytics", "sky"},
    {"application-insights", "Application Insights", "sky"},
    {"automation-account", "Automation Account", "light sky"},
    {"managed-identity", "Managed Identity", "light amber"},
    {"service-bus", "Service Bus", "pink"},
    {"event-hub", "Event Hub", "light pink"},
    {"logic-app", "Logic App", "light indigo"},
    {"api-management", "API Management", "indigo"},
    {"data-factory", "Data Factory", "light red"},
    {"cache-redis", "Azure Cache for Redis", "red"},
    {"cognitive-services", "Cognitive Services", "fuchsia"},
    {"other", "Other", "slate"},
};

struct Rule {
    // Found anywhere in the text, also across the spaces, "_" and "-" that normalise_type removes.
    std::vector<std::string_view> contains;
    // For short words that also turn up inside others, so they must stand alone: "acr" would
    // otherwise match "sacred".
    std::vector<std::string_view> words;
    std::string_view result;
};

// The first matching rule wins, so order settles texts that fit several. "SQL virtual machine"
// reaches "virtualmachine" before "sql" and becomes "virtual-machine". "operationalinsights" has
// to stand before the rule for "insights", which it contains.
const std::vector<Rule> kRules = {
    {{"virtualmachine"}, {"vm"}, "virtual-machine"},
    {{"virtualnetwork", "vnet"}, {}, "vnet"},
    {{"subnet"}, {}, "subnet"},
    {{"nsg", "securitygroup"}, {}, "nsg"},
    {{"networkinterface"}, {"nic"}, "network-interface"},
    {{"publicip"}, {}, "public-ip"},
    {{"loadbalancer"}, {}, "load-balancer"},
    {{"applicationgateway"}, {}, "application-gateway"},
    {{"firewall", "bastion"}, {}, "firewall"},
    {{"dns"}, {}, "dns-zone"},
    {{"privateendpoint"}, {}, "private-endpoint"},
    {{"routetable"}, {}, "route-table"},
    {{"storage"}, {}, "storage-account"},
    {{"disk", "snapshot"}, {}, "disk"},
    {{"webapp", "appservice", "web/sites"}, {}, "app-service"},
    {{"function"}, {}, "function-app"},
    {{"containerregistry"}, {"acr"}, "container-registry"},
    {{"kubernetes", "aks", "managedcluster"}, {}, "kubernetes-cluster"},
    {{"containerinstance", "containergroup"}, {}, "container-instance"},
    {{"sql", "database", "cosmos", "documentdb"}, {}, "database"},
    {{"redis", "cache"}, {}, "cache-redis"},
    {{"datafactory"}, {}, "data-factory"},
    {{"keyvault"}, {}, "key-vault"},
    {{"recovery"}, {}, "recovery-vault"},
    {{"resourcegroup"}, {}, "resource-group"},
    {{"subscription"}, {}, "subscription"},
    {{"operationalinsights", "loganalytics"}, {}, "log-analytics"},
    {{"insights", "monitor"}, {}, "application-insights"},
    {{"automation"}, {}, "automation-account"},
    {{"managedidentity", "identity"}, {}, "managed-identity"},
    {{"servicebus"}, {}, "service-bus"},
    {{"eventhub", "eventgrid"}, {}, "event-hub"},
    {{"logic", "workflow"}, {}, "logic-app"},
    {{"apimanagement"}, {}, "api-management"},
    {{"cognitive", "machinelearning", "search"}, {}, "cognitive-services"},
    {{"scaleset"}, {}, "vm-scale-set"},
    {{"availabilityset"}, {}, "availability-set"},
};

// The declared size must equal the number of words. A larger one would pad the array with empty
// views, and split_words would match an empty word again and again without shortening its text.
constexpr std::array<std::string_view, 99> kWords = {
    "configurations", "authorization", "subscriptions", "certificates",
    "applications",   "environments",  "connections",   "assessments",
    "assignments",    "collections",   "definitions",   "deployments",
    "workspaces",     "identities",    "interfaces",    "extensions",
    "registries",     "namespaces",    "addresses",     "gateways",
    "instances",      "machines",      "profiles",      "schedules",
    "snapshots",      "solutions",     "accounts",      "balancers",
    "clusters",       "databases",     "endpoints",     "factories",
    "firewalls",      "insights",      "peerings",      "policies",
    "resolvers",      "services",      "settings",      "versions",
    "watchers",       "circuits",      "networks",      "workflows",
    "security",       "flexible",      "managed",       "private",
    "recovery",       "storage",       "virtual",       "bastion",
    "alerts",         "groups",        "queues",        "routes",
    "server",         "servers",       "shares",        "tables",
    "topics",         "vaults",        "zones",         "cache",
    "disks",          "farms",         "hosts",         "items",
    "links",          "locks",         "plans",         "pools",
    "rules",          "sites",         "slots",         "user",
    "assigned",       "route",         "express",       "scale",
    "availability",   "container",     "application",   "metric",
    "activity",       "system",        "action",        "smart",
    "detector",       "public",        "grids",         "hubs",
    "jobs",           "keys",          "labs",          "nat",
    "sets",           "web",           "dns",
};

// The word list longest first; equal lengths keep their listed order.
const std::vector<std::string_view>& words_by_length() {
    // Sorted once, on first use. Longest first makes split_words take "servers" from the front of
    // a text, where "server" would leave an "s" behind.
    static const std::vector<std::string_view> sorted = [] {
        std::vector<std::string_view> w(kWords.begin(), kWords.end());
        std::stable_sort(w.begin(), w.end(), [](std::string_view a, std::string_view b) {
            return a.size() > b.size();
        });
        return w;
    }();
    return sorted;
}

bool is_word_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool contains_word(std::string_view t, std::string_view w) {
    // The search goes on one character after a failed hit, so a later one still counts: in "nvme
    // vm" the first "vm" sits inside a word and the second matches.
    for (std::size_t p = t.find(w); p != std::string_view::npos; p = t.find(w, p + 1)) {
        const bool left = p == 0 || !is_word_char(t[p - 1]);
        const bool right = p + w.size() == t.size() || !is_word_char(t[p + w.size()]);
        if (left && right) return true;
    }
    return false;
}

bool is_segment_sep(char c) {
    return c == '.' || c == '/';
}

// Whether `needle` occurs in `hay` beginning at a segment start and ending at a segment end.
bool contains_segment(std::string_view hay, std::string_view needle) {
    for (std::size_t p = hay.find(needle); p != std::string_view::npos;
         p = hay.find(needle, p + 1)) {
        // Without the edge tests "microsoft.web/sites" would also be found in
        // "microsoft.web/sitesettings".
        const bool left = p == 0 || is_segment_sep(hay[p - 1]);
        const std::size_t end = p + needle.size();
        const bool right = end == hay.size() || is_segment_sep(hay[end]);
        if (left && right) return true;
    }
    return false;
}

// Types met while running, shared across the process. Hold mutex for each access to added or
// index; entries are only appended, so the positions in index stay right.
struct Registry {
    std::mutex mutex;
    // In order of first registration. Growth can move the elements, so readers take copies under
    // the lock and keep no pointers.
    std::vector<TypeDisplay> added;
    std::unordered_map<std::string, std::size_t> index;
};

Registry& registry() {
    // A local static is built on first use, and C++ does that once even when several threads
    // arrive together.
    static Registry r;
    return r;
}

const TypeDisplay* builtin_display(std::string_view key) {
    for (const TypeDisplay& d : kDisplay)
        if (d.key == key) return &d;
    return nullptr;
}

void register_type(const std::string& key, std::string_view original) {
    if (builtin_display(key)) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The first caller's spelling makes the label; later spellings of the same key change nothing.
    if (r.index.count(key)) return;
    r.index.emplace(key, r.added.size());
    // humanise_type takes no lock, so calling it while holding the mutex can't deadlock. Keep it
    // that way, as std::mutex isn't recursive.
    r.added.push_back(TypeDisplay{key, humanise_type(original), "slate"});
}

std::string capitalise(std::string_view w) {
    std::string s(w);
    if (!s.empty() && s[0] >= 'a' && s[0] <= 'z') s[0] = static_cast<char>(s[0] - 'a' + 'A');
    return s;
}

bool is_upper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool is_lower(char c) {
    return c >= 'a' && c <= 'z';
}

std::string split_camel(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && is_upper(s[i])) {
            // A capital starts a word after a small letter, or as the last capital of a run before
            // a small one. "publicIPAddresses" splits before "I" and before "A", giving "Public IP
            // Addresses".
            const bool after_lower = is_lower(s[i - 1]);
            const bool starts_word = is_upper(s[i - 1]) && i + 1 < s.size() && is_lower(s[i + 1]);
            if (after_lower || starts_word) out.push_back(' ');
        }
        out.push_back(s[i]);
    }
    if (!out.empty() && is_lower(out[0])) out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return std::string(text::trim(out));
}

// Splits a run-together lower-case segment into known words, taking words off the end.
// When no known word ends the remainder, known words are taken off its front instead, and
// what is left between them stays one word: "virtualnetwork" gives "virtual network".
std::string split_words(std::string_view s) {
    const auto& words = words_by_length();
    std::vector<std::string_view> tail;
    std::string_view rest = s;
    // Traced with "virtualmachinescalesets": "sets" and "scale" come off the end, "machine" isn't
    // in the list, so the front loop takes "virtual" and "machine" stays as the rest. The result
    // is "Virtual Machine Scale Sets".
    while (!rest.empty()) {
        bool taken = false;
        for (std::string_view w : words) {
            if (rest == w) {
                tail.push_back(rest);
                rest = {};
                taken = true;
                break;
            }
            // At least two characters must remain, so that "clocks" isn't cut into "c" and
            // "locks".
            if (rest.size() >= w.size() + 2 && rest.substr(rest.size() - w.size()) == w) {
                tail.push_back(w);
                rest.remove_suffix(w.size());
                taken = true;
                break;
            }
        }
        if (!taken) break;
    }
    std::vector<std::string_view> head;
    while (!rest.empty()) {
        bool taken = false;
        for (std::string_view w : words) {
            // No test for an equal rest is needed: a known word left after cutting the front would
            // have ended the text, and the first loop would have taken it.
            if (rest.size() >= w.size() + 2 && rest.substr(0, w.size()) == w) {
                head.push_back(w);
                rest.remove_prefix(w.size());
                taken = true;
                break;
            }
        }
        if (!taken) break;
    }
    std::string out;
    auto add = [&](std::string_view w) {
        if (!out.empty()) out.push_back(' ');
        out += capitalise(w);
    };
    for (std::string_view w : head)
        add(w);
    if (!rest.empty()) add(rest);
    for (auto it = tail.rbegin(); it != tail.rend(); ++it)
        add(*it);
    return out;
}

} // namespace

const std::vector<std::pair<std::string_view, std::string_view>>& normalised_type_table() {
    return kTypeTable;
}

// Gives a built-in key, a lower-cased "microsoft." type or "other"; blank text ends as "other".
// Its results map to themselves, so it can be run again on stored ones. Though it looks like a
// plain lookup, it can add to the shared registry.
std::string normalise_type(std::string_view text) {
    const std::string t = text::ascii_lower(text::trim(text));
    // The contains rules below would read some keys as another type ("vm-scale-set" holds
    // the word "vm", "virtual-network-gateway" holds "virtualnetwork"); a key is itself.
    if (builtin_display(t)) return t;
    // Exact matches go before the segment search, so that a child type with its own row isn't
    // taken by its parent's earlier one: "microsoft.network/virtualnetworks/subnets" is "subnet",
    // not "vnet".
    for (const Pair& e : kTypeTable)
        if (e.first == t) return std::string(e.second);
    // Shorter texts skip this, because a lone "web" is a whole segment of "microsoft.web/sites"
    // and would become "app-service".
    if (t.size() >= 4) {
        for (const Pair& e : kTypeTable) {
            // The first direction finds a known type inside a longer one, such as
            // "microsoft.storage/storageaccounts/blobservices"; the second lets a part stand for
            // the whole, so "storageaccounts" gives "storage-account".
            if (contains_segment(t, e.first) || contains_segment(e.first, t))
                return std::string(e.second);
        }
    }
    // Portal exports write friendly names ("Virtual machine"), so the contains tests also
    // look at the text without spaces, "_" and "-".
    std::string compact;
    compact.reserve(t.size());
    for (char c : t)
        if (c != ' ' && c != '_' && c != '-') compact.push_back(c);
    for (const Rule& rule : kRules) {
        for (std::string_view c : rule.contains)
            if (t.find(c) != std::string::npos || compact.find(c) != std::string::npos)
                return std::string(rule.result);
        // Whole words are looked up in t alone, because compact has lost the separators that mark
        // their edges: "my vm" is "myvm" there.
        for (std::string_view w : rule.words)
            if (contains_word(t, w)) return std::string(rule.result);
    }
    if (t.rfind("microsoft.", 0) == 0) {
        // The key is lower case but the label comes from the original spelling, whose capitals
        // show the word breaks: "Microsoft.Example/fooBars", when first met, is keyed
        // "microsoft.example/foobars" and labelled "Foo Bars".
        register_type(t, text::trim(text));
        return t;
    }
    return "other";
}

std::string effective_type(std::string_view stored) {
    return normalise_type(stored);
}

bool is_container_kind(std::string_view kind) {
    return kind == "subscription" || kind == "resource-group" || kind == "management-group";
}

bool is_container_row(std::string_view kind, std::string_view azure_type) {
    // The kind is enough by itself; otherwise the Azure type decides, compared whole and without
    // regard to case. A longer type below a container, such as
    // "microsoft.resources/subscriptions/providers", doesn't count.
    if (is_container_kind(kind)) return true;
    const std::string azure = text::ascii_lower(azure_type);
    return azure == "microsoft.resources/subscriptions" ||
           azure == "microsoft.resources/resourcegroups" ||
           azure == "microsoft.resources/subscriptions/resourcegroups" ||
           azure == "microsoft.management/managementgroups";
}

const std::string& EffectiveTypes::of(std::string_view stored) {
    // A hit skips normalise_type with its table scans and registry lock. The returned reference
    // points into cache_, so it must not outlive this object.
    if (auto it = cache_.find(stored); it != cache_.end()) return it->second;
    return cache_.emplace(std::string(stored), effective_type(stored)).first->second;
}

std::optional<TypeDisplay> type_display(std::string_view key) {
    if (const TypeDisplay* d = builtin_display(key)) return *d;
    {
        // The entry is copied out while the lock is held, as another thread's register_type could
        // move the vector's elements. The block ends the lock before the fallback.
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        if (auto it = r.index.find(std::string(key)); it != r.index.end())
            return r.added[it->second];
    }
    // A type that isn't in the registry still gets a label, made from the key itself:
    // "microsoft.example/datatables" gives "Data Tables" through the word list.
    if (key.rfind("microsoft.", 0) == 0 && key.find('/') != std::string_view::npos)
        return TypeDisplay{std::string(key), humanise_type(key), "slate"};
    return std::nullopt;
}

TypeDisplay type_display_or_other(std::string_view key) {
    if (auto d = type_display(key)) return *d;
    return kDisplay.back();
}

TypeDisplay effective_display(std::string_view stored) {
    // effective_type runs first and registers an unknown "microsoft." type, so the lookup after it
    // finds the entry.
    return type_display_or_other(effective_type(stored));
}

std::vector<TypeDisplay> type_choices() {
    // The constant part is copied before locking; the registered types follow "other" in the order
    // they were met.
    std::vector<TypeDisplay> out = kDisplay;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    out.insert(out.end(), r.added.begin(), r.added.end());
    return out;
}

std::string humanise_type(std::string_view text) {
    // Only the part after the last slash makes the label. When it is blank, as in
    // "microsoft.example/", the text comes back unchanged.
    const std::size_t slash = text.rfind('/');
    const std::string_view last =
        text::trim(slash == std::string_view::npos ? text : text.substr(slash + 1));
    if (last.empty()) return std::string(text);
    // One capital is enough to go by the text's own word breaks; without one, the word list has to
    // find them. "virtualMachines" and "virtualmachines" both give "Virtual Machines".
    if (std::any_of(last.begin(), last.end(), is_upper)) return split_camel(last);
    return split_words(last);
}

} // namespace vantrel::ingest
