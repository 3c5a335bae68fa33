/*
 * Evaluates a fixed list of rules over a project's resources, relationship confidences and
 * inspections, and returns the findings in the order the rules stand. The constructor builds two
 * indexes, the inspection result per resource and the resources per effective type, and run() then
 * walks the rules once, each appending to a shared output list. Rules about something missing look
 * only at the types present, while rules about a setting or a warning need a completed inspection
 * and stay silent without one. The work is in memory only; storing the findings is left to the
 * caller.
 */
#include "core/analysis/findings_rules.h"

#include "core/analysis/text.h"
#include "core/ingest/type_vocabulary.h"
#include "core/text/strings.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::analysis {

namespace {

using nlohmann::json;
using store::Inspection;
using store::NewFinding;
using store::Resource;

// What the newest completed inspection of a resource says.
struct Inspected {
    json properties; // null when absent or unreadable
    std::vector<std::string> warnings;
};

// The third argument turns exceptions off, so malformed text gives a discarded value. That becomes
// null here, and one unreadable column costs a resource its details instead of failing the run.
json parse_or_null(const store::OptText& text) {
    if (!text) return nullptr;
    json value = json::parse(*text, nullptr, false);
    return value.is_discarded() ? json(nullptr) : value;
}

std::unordered_map<std::string, Inspected>
newest_completed(const std::vector<Inspection>& inspections) {
    std::unordered_map<std::string, Inspected> out;
    for (const Inspection& i : inspections) {
        // The first completed entry for a resource wins, so the list must come newest first. A
        // newer failed inspection is passed over and does not hide an older completed one.
        if (i.status != "completed" || out.count(i.resource_id)) continue;
        Inspected entry;
        entry.properties = parse_or_null(i.normalized_properties);
        const json warnings = parse_or_null(i.warnings);
        if (warnings.is_array()) {
            // Entries that are not strings are skipped, since get<std::string>() would throw on
            // them.
            for (const json& w : warnings)
                if (w.is_string()) entry.warnings.push_back(w.get<std::string>());
        }
        out.emplace(i.resource_id, std::move(entry));
    }
    return out;
}

// Serves one evaluation. It keeps references to the caller's lists and pointers to the resources
// in them, so these must stay alive and unchanged until run() has returned.
class Rules {
public:
    Rules(const std::string& project_id, const std::vector<Resource>& resources,
          const std::vector<double>& relationship_confidences,
          const std::vector<Inspection>& inspections)
        : project_id_(project_id), resources_(resources),
          relationship_confidences_(relationship_confidences), inspections_(inspections),
          inspected_(newest_completed(inspections)) {
        ingest::EffectiveTypes effective;
        for (const Resource& r : resources_) {
            const std::string& type = effective.of(r.type);
            // The type is copied as the map's key, so the index does not depend on `effective`
            // after the constructor ends.
            by_type_[type].push_back(&r);
        }
    }

    std::vector<NewFinding> run() {
        // Guards the two rules that fire on absence alone: without it, an empty project would be
        // told that it lacks a Key Vault and a backup strategy.
        const bool any = !resources_.empty();
        const auto vms = of_type("virtual-machine");
        if (any && !has("key-vault"))
            add("risk", "high", "security", "No Key Vault detected",
                "No Azure Key Vault was found. Secrets management approach is unclear.");
        if (has("virtual-machine") && !has("nsg"))
            add("risk", "high", "security", "VMs without Network Security Groups",
                std::to_string(vms.size()) +
                    " virtual machine(s) found but no NSGs detected. Network traffic may be "
                    "unrestricted.",
                ids(vms));
        for (const Resource* nsg : of_type("nsg")) {
            // One finding per matching warning, so an NSG with two of them yields two findings
            // under the same title. The match is a case-sensitive search in the warning's wording,
            // and rewording the warnings at their source would silence this rule.
            for (const std::string& w : warnings_of(*nsg)) {
                if (w.find("permissive") != std::string::npos)
                    add("risk", "high", "security", "Permissive NSG rules: " + nsg->name,
                        "Observed: " + w, ids({nsg}));
            }
        }
        for (const Resource* account : of_type("storage-account")) {
            // Fires only when an inspection recorded exactly "Allow"; an account that was not
            // inspected, or has no such property, is not reported.
            if (property_is(*account, "networkDefaultAction", "Allow"))
                add("risk", "medium", "security",
                    "Storage account allows public access: " + account->name,
                    "Observed: storage account network default action is 'Allow', meaning it "
                    "accepts traffic from all networks.",
                    ids({account}));
        }
        for (const Resource* vault : of_type("key-vault")) {
            // The bare false becomes a JSON boolean, so a vault whose inspection lacks the
            // property is not accused.
            if (property_is(*vault, "enablePurgeProtection", false))
                add("observation", "medium", "security",
                    "Key Vault lacks purge protection: " + vault->name,
                    "Observed: Key Vault does not have purge protection enabled. Deleted "
                    "secrets/keys cannot be recovered if purged.",
                    ids({vault}));
        }
        for (const Resource* db : of_type("database")) {
            if (property_is(*db, "publicNetworkAccess", "Enabled"))
                add("risk", "medium", "security",
                    "SQL Server allows public network access: " + db->name,
                    "Observed: SQL Server has public network access enabled.", ids({db}));
        }
        if (any && !has("recovery-vault"))
            add("risk", "high", "reliability", "No backup strategy detected",
                "No Recovery Services Vault found. Backup and disaster recovery strategy is "
                "unclear.");
        // Disks whose attachment is unknown are left out, so the number in the title covers only
        // those recorded as unattached.
        const auto unattached = where(of_type("disk"), "isAttached", false);
        if (!unattached.empty())
            add("observation", "low", "operations",
                std::to_string(unattached.size()) + " unattached managed disk(s)",
                "Observed: " + names(unattached) +
                    ". These disks are not attached to any VM and may be orphaned.",
                ids(unattached));
        const auto no_diagnostics = where(vms, "bootDiagnosticsEnabled", false);
        if (!no_diagnostics.empty())
            add("observation", "low", "operations",
                std::to_string(no_diagnostics.size()) + " VM(s) without boot diagnostics",
                "Observed: " + names(no_diagnostics) +
                    ". Boot diagnostics is not enabled, making troubleshooting harder.",
                ids(no_diagnostics));
        for (const Resource* vnet : of_type("vnet")) {
            for (const std::string& w : warnings_of(*vnet)) {
                if (w.find("without NSG") != std::string::npos)
                    add("observation", "medium", "security", "Subnets without NSG in " + vnet->name,
                        "Observed: " + w, ids({vnet}));
            }
        }
        // Starts at 11 resources. The group count is 0 when no resource names a group, and the
        // rule then stays silent too.
        if (resources_.size() > 10 && distinct_groups() == 1)
            add("observation", "medium", "architecture", "Single resource group architecture",
                "All " + std::to_string(resources_.size()) +
                    " resources are in a single resource group. Consider separating by "
                    "function for better access control and lifecycle management.");
        if (has("virtual-machine") && !has("vnet"))
            add("gap", "medium", "architecture", "Networking architecture unclear",
                "VMs found but no Virtual Networks detected. Network topology cannot be "
                "determined.");
        // Small inventories are spared: the rule starts at six resources.
        if (resources_.size() > 5 && !has("storage-account"))
            add("observation", "low", "operations", "No storage accounts detected",
                "No Azure Storage accounts found. Data storage strategy is unclear.");
        std::size_t low_confidence = 0;
        // Both limits are strict. Confidences of 0.5, 0.55, 0.59 and 0.6 count as three and give
        // no finding; a fourth value below 0.6 would.
        for (double confidence : relationship_confidences_)
            if (confidence < 0.6) ++low_confidence;
        if (low_confidence > 3)
            add("observation", "info", "operations", "Resource relationships partially inferred",
                // The threshold is named because the screen's badges call 0.6 "medium".
                std::to_string(low_confidence) +
                    " resource relationships have a confidence below 0.6. Consider validating "
                    "these relationships.");
        std::size_t completed = 0, failed = 0;
        // An inspection with another status enters neither count. The finding depends on failures
        // alone, so it also appears when nothing was completed.
        for (const Inspection& i : inspections_) {
            if (i.status == "completed") ++completed;
            if (i.status == "failed") ++failed;
        }
        if (failed > 0)
            add("observation", "info", "operations", "Deep inspection partially completed",
                std::to_string(completed) + " resources were deeply inspected, " +
                    std::to_string(failed) + " failed. Some configuration details may be missing.");
        // A member is not moved from implicitly on return, so without std::move the whole list
        // would be copied. It leaves the list spent, and run() is therefore meant to be called
        // once per object.
        return std::move(out_);
    }

private:
    using Rows = std::vector<const Resource*>;

    // The presence of a key is enough, because the constructor adds a key only together with a
    // row. Lookups must keep to count and find: operator[] would create an empty entry and make an
    // absent type look present.
    bool has(const char* type) const { return by_type_.count(type) > 0; }

    Rows of_type(const char* type) const {
        auto it = by_type_.find(type);
        // An absent type gives an empty list, so the loops in run() need no check of their own.
        return it == by_type_.end() ? Rows{} : it->second;
    }

    // Null when the resource has no completed inspection. Otherwise it points into inspected_,
    // which does not change after construction.
    const Inspected* inspection_of(const Resource& r) const {
        auto it = inspected_.find(r.id);
        return it == inspected_.end() ? nullptr : &it->second;
    }

    const std::vector<std::string>& warnings_of(const Resource& r) const {
        // Static so that a reference can be returned for a resource without an inspection; a local
        // list would be gone by then.
        static const std::vector<std::string> kNone;
        const Inspected* i = inspection_of(r);
        return i ? i->warnings : kNone;
    }

    // True when the normalised property is present and equal to `expected` in type and
    // value (false matches only a boolean false, never a missing member).
    bool property_is(const Resource& r, const char* key, const json& expected) const {
        const Inspected* i = inspection_of(r);
        // Properties that were absent or unreadable were kept as null and end here as "no match".
        if (!i || !i->properties.is_object()) return false;
        auto it = i->properties.find(key);
        // The type test comes first because the library treats 1 and 1.0 as equal. It also
        // separates signed from unsigned integers: a parsed 5 is unsigned while json(5) is signed,
        // so an int passed as `expected` would not match it. The calls here pass booleans and
        // strings.
        return it != i->properties.end() && it->type() == expected.type() && *it == expected;
    }

    Rows where(const Rows& rows, const char* key, bool expected) const {
        Rows out;
        for (const Resource* r : rows)
            if (property_is(*r, key, expected)) out.push_back(r);
        return out;
    }

    std::size_t distinct_groups() const {
        std::unordered_set<std::string> groups;
        // Azure treats resource group names without regard to case, so "RG-App" and "rg-app" count
        // as one group. Resources without a group are not counted.
        for (const Resource& r : resources_)
            if (r.resource_group && !r.resource_group->empty())
                groups.insert(text::ascii_lower(*r.resource_group));
        return groups.size();
    }

    static std::vector<std::string> ids(const Rows& rows) {
        std::vector<std::string> out;
        out.reserve(rows.size());
        for (const Resource* r : rows)
            out.push_back(r->id);
        return out;
    }

    static std::string names(const Rows& rows) {
        std::string out;
        for (const Resource* r : rows) {
            if (!out.empty()) out += ", ";
            out += r->name;
        }
        return out;
    }

    void add(const char* type, const char* severity, const char* category, std::string title,
             std::string description,
             std::optional<std::vector<std::string>> resource_ids = std::nullopt) {
        NewFinding f;
        f.project_id = project_id_;
        f.finding_type = type;
        f.severity = severity;
        f.title = std::move(title);
        f.description = std::move(description);
        f.category = category;
        f.resource_ids = std::move(resource_ids);
        out_.push_back(std::move(f));
    }

    const std::string& project_id_;
    const std::vector<Resource>& resources_;
    const std::vector<double>& relationship_confidences_;
    const std::vector<Inspection>& inspections_;
    std::unordered_map<std::string, Inspected> inspected_;
    // Rows by effective type, each in inventory order.
    std::unordered_map<std::string, Rows> by_type_;
    std::vector<NewFinding> out_;
};

} // namespace

std::vector<NewFinding> evaluate_findings(const std::string& project_id,
                                          const std::vector<Resource>& resources,
                                          const std::vector<double>& relationship_confidences,
                                          const std::vector<Inspection>& inspections) {
    // The temporary lives until run() has returned its list by value, so none of its references or
    // pointers outlive the arguments.
    return Rules(project_id, resources, relationship_confidences, inspections).run();
}

// Lower ranks are more severe, so an ascending sort puts the worst first. The match is exact:
// "High" or an unknown word ranks 5, after "info". The rules above do not produce "critical".
int severity_rank(const std::string& severity) {
    if (severity == "critical") return 0;
    if (severity == "high") return 1;
    if (severity == "medium") return 2;
    if (severity == "low") return 3;
    if (severity == "info") return 4;
    return 5;
}

} // namespace vantrel::analysis
