/*
 * Derives links between resources by plain nested loops. A copy of the resources with effective
 * types goes to infer, which counts the common name segments, turns completed inspections into
 * links, and then tries each rule of kTable on every ordered pair. All links pass through
 * Candidates, which keeps one per pair and kind of relationship, so the order of these steps
 * settles ties and fixes the order of the result. The name rule reads the common segments through
 * g_common, which points to a local of infer: it has to be set before the rules run and serves one
 * run at a time.
 */
#include "reference_inference.h"

#include "core/ingest/text.h"
#include "core/ingest/type_vocabulary.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace vantrel::testing {

namespace {

using nlohmann::json;
using store::Resource;

// Changes ASCII letters only. Bytes of multi-byte UTF-8 characters pass through untouched, so "É"
// and "é" stay different.
std::string low(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
    return s;
}

bool present(const store::OptText& s) {
    return s && !s->empty();
}

// Equal, case-insensitively, and both non-empty.
bool same_id(const json& value, const store::OptText& id) {
    // The type test has to come first, since get<std::string>() throws on any other kind of JSON
    // value.
    return value.is_string() && !value.get<std::string>().empty() && present(id) &&
           low(value.get<std::string>()) == low(*id);
}

json props(const Resource& r) {
    if (!r.properties) return json::object();
    // With exceptions turned off, broken text gives a discarded value, which is not an object.
    // Broken text, arrays and scalars therefore all end as an empty object, and the rules simply
    // find no key in it.
    json p = json::parse(*r.properties, nullptr, false);
    return p.is_object() ? p : json::object();
}

std::vector<std::string> split(const std::string& name) {
    // Starts with one empty part, so the result is never empty and has one part more than the name
    // has separators: "web" gives one, "a--b" gives "a", "" and "b".
    std::vector<std::string> parts{""};
    for (char c : low(name)) {
        if (c == '-' || c == '_')
            parts.emplace_back();
        else
            parts.back().push_back(c);
    }
    return parts;
}

// UTF-16 units of the text as decoded, broken sequences read as replacement characters.
size_t utf16_length(const std::string& raw) {
    const std::string s = vantrel::ingest::valid_utf8(raw);
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        const unsigned char c = s[i];
        // The lead byte alone tells the width of a sequence, which is enough because the text went
        // through valid_utf8 first.
        const size_t width = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // Four-byte sequences are code points above U+FFFF and take a surrogate pair. One emoji
        // therefore counts 2, while "é", two bytes long, counts 1.
        n += width == 4 ? 2 : 1;
        i += width;
    }
    return n;
}

// Keeps the order and any repeats. From "vm-crm-the-01" only "crm" is left: "vm" and "01" are too
// short and "the" is a filler word.
std::vector<std::string> significant(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        if (utf16_length(p) > 2 && p != "the" && p != "and" && p != "for") out.push_back(p);
    return out;
}

// Has to agree with the early exits of name_pattern_match, or names that rule never reads would
// push segments over the threshold.
bool takes_part_in_names(const Resource& r) {
    return r.type != "subscription" && r.type != "resource-group" && split(r.name).size() >= 2;
}

// Segments found in more names than max(50, floor(sqrt(resources))), counted once per
// name, over the names the rule reads.
std::set<std::string> common_segments_of(const std::vector<Resource>& resources,
                                         std::vector<std::string>* listed) {
    std::map<std::string, size_t> names;
    for (const Resource& r : resources) {
        if (!takes_part_in_names(r)) continue;
        const auto segments = significant(split(r.name));
        // The set removes repeats within one name, so "web-web-api" adds one to "web", not two.
        for (const auto& s : std::set<std::string>(segments.begin(), segments.end()))
            ++names[s];
    }
    size_t root = 0;
    // Integer search for the floor of the square root, free of floating-point rounding: 2600
    // resources give 50, because 51 * 51 is 2601, and 2601 give 51. The size counts all resources,
    // also those whose names take no part.
    while ((root + 1) * (root + 1) <= resources.size())
        ++root;
    const size_t threshold = std::max<size_t>(50, root);
    std::vector<std::pair<std::string, size_t>> common;
    for (const auto& [s, n] : names)
        if (n > threshold) common.emplace_back(s, n);
    // The map hands out segments in byte order and the stable sort keeps that order among equal
    // counts, so the listing is the same on every run.
    std::stable_sort(common.begin(), common.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    std::set<std::string> out;
    for (const auto& [s, n] : common) {
        out.insert(s);
        if (listed) listed->push_back(s + ":" + std::to_string(n));
    }
    return out;
}

// Set for the length of one reference run; the rule table's plain functions read it.
const std::set<std::string>* g_common = nullptr;

// Needs g_common to be set. Common segments are dropped here, before the name rule counts what two
// names share, so they can neither make a match nor appear in its text.
std::vector<std::string> matchable(const std::vector<std::string>& parts) {
    std::vector<std::string> out;
    for (const auto& s : significant(parts))
        if (!g_common->count(s)) out.push_back(s);
    return out;
}

// What a rule returns when it applies; an empty optional means it does not. Rules are plain
// function pointers, so their lambdas cannot capture anything.
struct Match {
    double confidence;
    std::string evidence, text;
};

using Rule = std::optional<Match> (*)(const Resource&, const Resource&);

// Confidence 1 is the highest a rule gives, and replacement needs a strictly higher one, so no
// other rule can displace such a link.
std::optional<Match> direct(bool hit, const char* text) {
    if (!hit) return std::nullopt;
    return Match{1, "direct", text};
}

bool any_entry_id(const json& list, const Resource& b) {
    if (!list.is_array()) return false;
    for (const json& e : list)
        if (e.is_object() && e.contains("id") && same_id(e["id"], b.azure_resource_id)) return true;
    return false;
}

struct RuleRow {
    const char* name;
    const char* type;
    const char* direction;
    Rule match;
};

// For one pair the rows run from top to bottom. If a VM lists a NIC and their names also match,
// vm_to_nic adds the link with 1 and name_pattern_match is then dropped with 0.5, because both are
// "connects_to".
const RuleRow kTable[] = {
    {"rg_contains_resource", "contains", "forward",
     [](const Resource& a, const Resource& b) {
         return direct(a.type == "resource-group" && b.type != "resource-group" &&
                           b.type != "subscription" && present(b.resource_group) &&
                           !a.name.empty() && low(*b.resource_group) == low(a.name),
                       "resource_group field matches RG name");
     }},
    {"subscription_contains_rg", "contains", "forward",
     [](const Resource& a, const Resource& b) {
         return direct(a.type == "subscription" && b.type == "resource-group" &&
                           present(b.subscription) && !a.name.empty() &&
                           low(*b.subscription) == low(a.name),
                       "subscription field matches subscription name");
     }},
    {"vm_to_nic", "connects_to", "forward",
     [](const Resource& a, const Resource& b) {
         bool hit = false;
         // Properties are parsed only for VMs. The type of b is not tested: whatever resource has
         // the listed id is the target.
         if (a.type == "virtual-machine") {
             const json p = props(a);
             if (p.contains("networkProfile") && p["networkProfile"].is_object() &&
                 p["networkProfile"].contains("networkInterfaces"))
                 hit = any_entry_id(p["networkProfile"]["networkInterfaces"], b);
         }
         return direct(hit, "VM networkProfile references NIC");
     }},
    {"vnet_contains_subnet", "contains", "forward",
     [](const Resource& a, const Resource& b) {
         // rfind from position 0 is a prefix test. The added "/" keeps a network ending in
         // "/vnet1" from claiming the subnets of one ending in "/vnet10".
         return direct(a.type == "vnet" && b.type == "subnet" && present(a.azure_resource_id) &&
                           present(b.azure_resource_id) &&
                           low(*b.azure_resource_id).rfind(low(*a.azure_resource_id) + "/", 0) == 0,
                       "Subnet resource ID is child of VNet resource ID");
     }},
    {"nsg_to_subnet", "secures", "forward",
     [](const Resource& a, const Resource& b) {
         bool hit = false;
         if (a.type == "nsg" && (b.type == "subnet" || b.type == "vnet")) {
             const json p = props(a);
             if (p.contains("subnets")) hit = any_entry_id(p["subnets"], b);
         }
         return direct(hit, "NSG subnets reference target");
     }},
    {"appservice_to_plan", "depends_on", "forward",
     [](const Resource& a, const Resource& b) {
         const json p = props(a);
         return direct(a.type == "app-service" && b.type == "app-service" &&
                           p.contains("serverFarmId") &&
                           same_id(p["serverFarmId"], b.azure_resource_id),
                       "App Service serverFarmId references plan");
     }},
    {"disk_to_vm", "depends_on", "forward",
     [](const Resource& a, const Resource& b) {
         // The type of a is left open, so any resource whose managedBy names a VM matches.
         const json p = props(a);
         return direct(b.type == "virtual-machine" && p.contains("managedBy") &&
                           same_id(p["managedBy"], b.azure_resource_id),
                       "Disk managedBy references VM");
     }},
    {"vault_to_vm_inferred", "backs_up", "forward",
     [](const Resource& a, const Resource& b) -> std::optional<Match> {
         if (a.type == "recovery-vault" && b.type == "virtual-machine" &&
             present(a.resource_group) && present(b.resource_group) &&
             low(*a.resource_group) == low(*b.resource_group))
             return Match{0.6, "inferred", "Recovery vault in same resource group as VM"};
         return std::nullopt;
     }},
    {"name_pattern_match", "connects_to", "bidirectional",
     [](const Resource& a, const Resource& b) -> std::optional<Match> {
         // Links by name join different types only: two VMs never match here, however alike their
         // names are.
         if (a.id == b.id || a.type == b.type) return std::nullopt;
         for (const auto* t : {"subscription", "resource-group"})
             if (a.type == t || b.type == t) return std::nullopt;
         const auto pa = split(a.name), pb = split(b.name);
         if (pa.size() < 2 || pb.size() < 2) return std::nullopt;
         const auto sa = matchable(pa), sb = matchable(pb);
         std::vector<std::string> shared;
         // Walks the segments of b, so the text follows the order in b. "vm-crm-api-01" against
         // "disk-api-crm-01" gives "api, crm". The reverse pair comes later with equal confidence
         // and is dropped, so the wording comes from the resource further down the list.
         for (const auto& s : sb)
             if (std::find(sa.begin(), sa.end(), s) != sa.end()) shared.push_back(s);
         if (shared.size() < 2) return std::nullopt;
         std::string text = "Shared name segments: ";
         for (size_t i = 0; i < shared.size(); ++i)
             text += (i ? ", " : "") + shared[i];
         return Match{0.5, "name_pattern", text};
     }},
    {"keyvault_secures_rg", "secures", "forward",
     [](const Resource& a, const Resource& b) -> std::optional<Match> {
         // The targets are the other resources in the vault's group; the group itself is excluded.
         if (a.type == "key-vault" && b.type != "key-vault" && b.type != "resource-group" &&
             b.type != "subscription" && present(a.resource_group) && present(b.resource_group) &&
             low(*a.resource_group) == low(*b.resource_group))
             return Match{0.5, "inferred", "Key Vault in same resource group"};
         return std::nullopt;
     }},
};

// Serves only the key in Candidates; the link keeps the type it came with. Types not named here,
// such as "contains", form a group of their own.
std::string canonical(const std::string& t) {
    if (t == "uses" || t == "connects_to") return "uses";
    if (t == "attached_to" || t == "depends_on" || t == "hosted_on") return "depends_on";
    if (t == "secures" || t == "secured_by") return "secures";
    return t;
}

class Candidates {
public:
    void add(ReferenceLink link) {
        // Sorting the two ids makes both directions share a key: r1 "secures" r2 and r2
        // "secured_by" r1 both become "r1:r2:secures".
        const bool ordered = link.source_id < link.target_id;
        const std::string key = (ordered ? link.source_id : link.target_id) + ":" +
                                (ordered ? link.target_id : link.source_id) + ":" +
                                canonical(link.relationship_type);
        auto it = position_.find(key);
        if (it == position_.end()) {
            // The size before push_back is the index the new link will get, so this line has to
            // come first.
            position_[key] = links_.size();
            links_.push_back(std::move(link));
        } else if (links_[it->second].confidence < link.confidence) {
            // The stronger link takes over the slot of the weaker one, so the order follows the
            // first appearance of each key. On equal confidence the earlier link stays.
            links_[it->second] = std::move(link);
        }
    }
    std::vector<ReferenceLink> links_;

private:
    std::map<std::string, size_t> position_;
};

std::string details(const std::string& text) {
    // The replace handler turns invalid UTF-8 into replacement characters; by default dump() would
    // throw on a name with broken bytes.
    return json{{"details", text}}.dump(-1, ' ', false, json::error_handler_t::replace);
}

} // namespace

namespace {

std::vector<ReferenceLink> infer(const std::vector<Resource>& resources,
                                 const std::vector<store::Inspection>& inspections,
                                 std::vector<std::string>* common_segments) {
    const std::set<std::string> common = common_segments_of(resources, common_segments);
    g_common = &common;
    std::map<std::string, const Resource*> by_id;
    // If two resources carry the same id apart from case, the later one wins. The pointers refer
    // into resources, which must not change while the map is in use.
    for (const Resource& r : resources)
        if (present(r.azure_resource_id)) by_id[low(*r.azure_resource_id)] = &r;

    std::vector<const store::Inspection*> kept;
    // Keeps the first completed inspection of each resource in the order given. Later ones are
    // ignored even if the first holds no relationships.
    for (const auto& i : inspections) {
        if (i.status != "completed") continue;
        bool seen = false;
        for (const auto* k : kept)
            seen = seen || k->resource_id == i.resource_id;
        if (!seen) kept.push_back(&i);
    }

    Candidates candidates;
    // Inspections go before the rules, so at equal confidence their link and its "[inspection]"
    // text stay.
    for (const auto* inspection : kept) {
        if (!inspection->discovered_relationships) continue;
        const json entries = json::parse(*inspection->discovered_relationships, nullptr, false);
        if (!entries.is_array()) continue;
        for (const json& e : entries) {
            if (!e.is_object() || !e.contains("targetAzureId") || !e["targetAzureId"].is_string())
                continue;
            auto target = by_id.find(low(e["targetAzureId"].get<std::string>()));
            // Targets outside the inventory and links from a resource to itself are skipped.
            if (target == by_id.end() || target->second->id == inspection->resource_id) continue;
            if (!e.contains("relationshipType") || !e["relationshipType"].is_string()) continue;
            ReferenceLink link;
            link.source_id = inspection->resource_id;
            link.target_id = target->second->id;
            link.relationship_type = e["relationshipType"];
            link.direction = "forward";
            // Only the target id and the relationship type are required. Evidence, confidence and
            // details fall back to "direct", 1 and an empty text when absent or of the wrong JSON
            // kind.
            link.evidence_type = e.contains("evidenceType") && e["evidenceType"].is_string()
                                     ? e["evidenceType"].get<std::string>()
                                     : "direct";
            link.confidence = e.contains("confidence") && e["confidence"].is_number()
                                  ? e["confidence"].get<double>()
                                  : 1.0;
            link.details_json =
                details("[inspection] " + (e.contains("details") && e["details"].is_string()
                                               ? e["details"].get<std::string>()
                                               : std::string()));
            candidates.add(std::move(link));
        }
    }

    // Both orders of a pair are needed because most rules treat a and b differently. The nesting
    // also fixes the order of the result, which is compared row by row, so swapping the loops
    // would change it.
    for (size_t a = 0; a < resources.size(); ++a) {
        for (size_t b = 0; b < resources.size(); ++b) {
            if (a == b) continue;
            for (const RuleRow& rule : kTable) {
                const auto m = rule.match(resources[a], resources[b]);
                if (!m) continue;
                candidates.add({resources[a].id, resources[b].id, rule.type, rule.direction,
                                m->evidence, m->confidence,
                                details(std::string("[rule:") + rule.name + "] " + m->text)});
            }
        }
    }
    return candidates.links_;
}

} // namespace

// The rules name types as the effective type of a row's stored type.
std::vector<ReferenceLink> reference_inference(const std::vector<Resource>& resources,
                                               const std::vector<store::Inspection>& inspections,
                                               std::vector<std::string>* common_segments) {
    // Works on a copy, so the caller's rows keep their stored types. Ids are unchanged, and the
    // links therefore fit the original rows.
    std::vector<Resource> effective = resources;
    for (Resource& r : effective)
        r.type = ingest::effective_type(r.type);
    return infer(effective, inspections, common_segments);
}

} // namespace vantrel::testing
