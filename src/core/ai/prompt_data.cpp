/*
 * Turns scanned resources into the plain text and counts that AI prompts carry. Types are first
 * mapped through ingest::EffectiveTypes, so the counts, the rules and the table speak of the same
 * type names. type_counts feeds rule_findings, which reads absence of a type as a finding, while
 * resource_table_rows prints capped rows and then tallies what it cut. Cell values and omitted
 * type names pass through clean_cell, which keeps each table row on one line with five columns.
 * Nothing is kept between calls.
 */
#include "core/ai/prompt_data.h"

#include "core/ingest/type_vocabulary.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace vantrel::ai {

namespace {

// The length of the white-space character at s[i] (ASCII, no-break space and the Unicode
// line and paragraph separators), 0 when there is none.
std::size_t space_at(const std::string& s, std::size_t i) {
    // Plain char may be signed, so without this cast the comparisons with 0xC2 and 0xE2 below
    // could never match.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= '\t' && c <= '\r')) return 1;
    // The length check comes before each look ahead, so a string cut in the middle of a character
    // is not read past its end.
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) return 2;
    if (c == 0xE2 && i + 2 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(s[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(s[i + 2]) == 0xA9))
        return 3;
    return 0;
}

bool has(const TypeCounts& counts, const char* type) {
    return std::any_of(counts.begin(), counts.end(),
                       [&](const auto& c) { return c.first == type; });
}

std::int64_t count_of(const TypeCounts& counts, const char* type) {
    for (const auto& [t, n] : counts)
        if (t == type) return n;
    return 0;
}

void append_row(std::string& out, const store::Resource& r, const std::string& type) {
    out += "| ";
    out += clean_cell(r.name);
    out += " | ";
    out += clean_cell(type);
    out += " | ";
    out += clean_cell(r.resource_group);
    out += " | ";
    out += clean_cell(r.location);
    out += " | ";
    out += clean_cell(r.sku);
    out += " |";
}

} // namespace

// White space is only remembered, and written as one space when a visible character follows.
// Leading space is dropped because the output is still empty, and trailing space because nothing
// follows it: "  a |\n b " becomes "a / b".
std::string clean_cell(const store::OptText& value) {
    if (!value) return "-";
    const std::string& s = *value;
    std::string out;
    out.reserve(s.size());
    bool pending_space = false;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = space_at(s, i)) {
            pending_space = true;
            i += n;
            continue;
        }
        if (pending_space && !out.empty()) out += ' ';
        pending_space = false;
        out += s[i] == '|' ? '/' : s[i];
        ++i;
    }
    return out.empty() ? "-" : out;
}

TypeCounts type_counts(const std::vector<store::Resource>& resources) {
    TypeCounts out;
    std::unordered_map<std::string, std::size_t> index;
    ingest::EffectiveTypes effective;
    for (const store::Resource& r : resources) {
        const std::string& type = effective.of(r.type);
        // The index holds positions rather than pointers, since growing the vector may move its
        // entries. The size before insertion is the position a new type will take: vnet, nsg, vnet
        // gives vnet 2, nsg 1.
        auto [it, fresh] = index.try_emplace(type, out.size());
        if (fresh) out.emplace_back(type, 0);
        ++out[it->second].second;
    }
    return out;
}

// Each rule tests the size of the inventory as well as the missing type, so an empty inventory
// yields no findings.
std::vector<std::string> rule_findings(const std::vector<store::Resource>& resources) {
    const TypeCounts counts = type_counts(resources);
    const std::size_t total = resources.size();
    const std::int64_t vms = count_of(counts, "virtual-machine");
    std::set<std::string> groups;
    for (const store::Resource& r : resources) {
        if (r.resource_group && !r.resource_group->empty()) groups.insert(*r.resource_group);
        // The rule below only needs to know whether there is exactly one group, so the scan ends
        // at the second.
        if (groups.size() > 1) break;
    }
    std::vector<std::string> out;
    if (total > 0 && !has(counts, "recovery-vault"))
        out.push_back("No Recovery Services Vault detected, so the backup strategy is unclear");
    if (total > 0 && !has(counts, "key-vault"))
        out.push_back("No Key Vault found, so the secrets management approach is unclear");
    if (vms > 0 && !has(counts, "nsg"))
        out.push_back(std::to_string(vms) + " VMs found but no Network Security Groups detected");
    if (vms > 0 && !has(counts, "vnet"))
        out.push_back("VMs found but no Virtual Networks detected, so the networking architecture "
                      "is unclear");
    // Starts at 11 resources. When no resource names a group the set is empty and the rule stays
    // silent.
    if (groups.size() == 1 && total > 10)
        out.push_back("All resources are in a single resource group. Consider separation for "
                      "management and access control");
    if (!has(counts, "storage-account") && total > 5)
        out.push_back("No storage accounts detected, so the data storage strategy is unclear");
    return out;
}

// Collects pointers into the caller's vector, which outlives this call, and hands them to the
// overload below.
std::string resource_table_rows(const std::vector<store::Resource>& resources) {
    std::vector<const store::Resource*> all;
    all.reserve(resources.size());
    for (const store::Resource& r : resources)
        all.push_back(&r);
    return resource_table_rows(all);
}

std::string resource_table_rows(const std::vector<const store::Resource*>& resources) {
    const std::size_t shown = std::min(resources.size(), kPromptRowCap);
    std::string out;
    out.reserve(shown * 96);
    ingest::EffectiveTypes effective;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i) out += '\n';
        append_row(out, *resources[i], effective.of(resources[i]->type));
    }
    // From here on rows were cut, so the omitted count in the note is at least 1.
    if (shown == resources.size()) return out;
    TypeCounts omitted;
    std::unordered_map<std::string, std::size_t> index;
    for (std::size_t i = shown; i < resources.size(); ++i) {
        const std::string type =
            resources[i]->type.empty() ? std::string("unknown") : effective.of(resources[i]->type);
        auto [it, fresh] = index.try_emplace(type, omitted.size());
        if (fresh) omitted.emplace_back(type, 0);
        ++omitted[it->second].second;
    }
    // Largest count first; the stable sort leaves equal counts in order of first appearance among
    // the omitted rows. With 305 resources whose last five are nsg, three virtual-machine and
    // vnet, the note reads "virtual-machine: 3, nsg: 1, vnet: 1".
    std::stable_sort(omitted.begin(), omitted.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    out += "\n\n\u2026and " + std::to_string(resources.size() - shown) +
           " more resources omitted for brevity; omitted type counts: ";
    for (std::size_t i = 0; i < omitted.size(); ++i) {
        if (i) out += ", ";
        out += clean_cell(omitted[i].first) + ": " + std::to_string(omitted[i].second);
    }
    return out;
}

} // namespace vantrel::ai
