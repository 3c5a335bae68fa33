// The rules are defined pair by pair; evaluating them that way is quadratic in the
// inventory. Here every rule looks up its partners through an index instead, and the
// matches of one source row are sorted by (target position, rule) before they are
// merged, which reproduces the candidate order of the pairwise loops exactly and so the
// same merge winners and the same insertion order.
#include "core/analysis/relationship_inference.h"

#include "core/analysis/cancelled.h"
#include "core/analysis/relationship_rules.h"
#include "core/analysis/text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::analysis {

namespace {

using nlohmann::json;
using store::Inspection;
using store::Resource;
using Index = std::uint32_t;
using Bucket = std::vector<Index>;

constexpr std::string_view kResourceGroup = "resource-group";
constexpr std::string_view kSubscription = "subscription";

std::string lowered_or_empty(const store::OptText& s) {
    return s ? lower(*s) : std::string();
}

std::optional<json> parse_json(const store::OptText& text) {
    if (!text) return std::nullopt;
    json value = json::parse(*text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Members are only looked up when the raw text can hold them: either the name appears
// literally or an escape sequence could spell it.
bool may_hold(const std::string& text, std::string_view key) {
    return text.find(key) != std::string::npos || text.find('\\') != std::string::npos;
}

const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::string lowered_string_member(const json& object, const char* key) {
    const json* m = member(object, key);
    return m && m->is_string() ? lower(m->get_ref<const std::string&>()) : std::string();
}

// Lower-cased non-empty `id` members of the entries of a list.
std::vector<std::string> entry_ids(const json* list) {
    std::vector<std::string> out;
    if (!list || !list->is_array()) return out;
    for (const json& entry : *list) {
        std::string id = lowered_string_member(entry, "id");
        if (!id.empty()) out.push_back(std::move(id));
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// What the rules read from one row, extracted once.
struct Row {
    std::uint32_t type = 0;
    std::string name, group, id;            // lower-cased; empty when absent
    std::string subscription;               // lower-cased, for resource-group rows only
    std::vector<std::string> nic_ids;       // vm_to_nic
    std::vector<std::string> subnet_ids;    // nsg_to_subnet
    std::string server_farm_id;             // appservice_to_plan
    std::string managed_by;                 // disk_to_vm
    std::vector<std::uint32_t> segments;    // significant name segments, interned, in order
    std::vector<std::uint32_t> segment_set; // the same, sorted and distinct
    bool name_pattern_eligible = false;
};

struct PostingEntry {
    std::uint32_t type;
    Index row;
    bool operator<(const PostingEntry& o) const {
        return type != o.type ? type < o.type : row < o.row;
    }
};
using Posting = std::vector<PostingEntry>;

class Interner {
public:
    std::uint32_t operator()(const std::string& s) {
        auto [it, added] = ids_.try_emplace(s, static_cast<std::uint32_t>(texts_.size()));
        if (added) texts_.push_back(s);
        return it->second;
    }
    std::optional<std::uint32_t> find(std::string_view s) const {
        auto it = ids_.find(std::string(s));
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }
    const std::string& text(std::uint32_t id) const { return texts_[id]; }

private:
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<std::string> texts_;
};

struct Key {
    Index low, high;
    std::uint32_t canonical;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        std::uint64_t h = (std::uint64_t{k.low} << 32) ^ k.high;
        h ^= std::uint64_t{k.canonical} * 0x9E3779B97F4A7C15ull;
        h ^= h >> 29;
        return static_cast<std::size_t>(h * 0xBF58476D1CE4E5B9ull);
    }
};

// Candidates by key, keeping the first position of every key and the most confident link.
class Merger {
public:
    // A key orders its two ends by their row ids as texts; their ranks in that order are
    // computed once so that no link has to reach into the resource rows.
    explicit Merger(const std::vector<Resource>& resources) : id_rank_(resources.size()) {
        std::vector<Index> order(resources.size());
        for (Index i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](Index a, Index b) { return resources[a].id < resources[b].id; });
        for (Index r = 0; r < order.size(); ++r)
            id_rank_[order[r]] = r;
    }

    void add(InferredLink link) {
        const bool ordered = id_rank_[link.source] <= id_rank_[link.target];
        const Key key{static_cast<Index>(ordered ? link.source : link.target),
                      static_cast<Index>(ordered ? link.target : link.source),
                      canonical_id(canonical_type(link.relationship_type))};
        auto [it, added] = positions_.try_emplace(key, links_.size());
        if (added) {
            links_.push_back(std::move(link));
            return;
        }
        InferredLink& kept = links_[it->second];
        if (kept.confidence >= link.confidence) return;
        kept = std::move(link);
    }

    std::vector<InferredLink> take() { return std::move(links_); }

private:
    std::vector<Index> id_rank_;
    // Few distinct types ever occur, so a short list beats hashing a new string per link.
    std::uint32_t canonical_id(std::string_view type) {
        for (std::uint32_t i = 0; i < canonical_types_.size(); ++i)
            if (canonical_types_[i] == type) return i;
        canonical_types_.emplace_back(type);
        return static_cast<std::uint32_t>(canonical_types_.size() - 1);
    }

    std::vector<std::string> canonical_types_;
    std::unordered_map<Key, std::size_t, KeyHash> positions_;
    std::vector<InferredLink> links_;
};

class Engine {
public:
    Engine(const std::vector<Resource>& resources, const std::vector<Inspection>& inspections)
        : resources_(resources), inspections_(inspections), merger_(resources) {}

    std::vector<InferredLink> run(std::stop_token stop, const InferenceProgress& progress) {
        prepare();
        add_inspection_links();
        evaluate_rules(stop, progress);
        return merger_.take();
    }

private:
    void prepare() {
        const std::size_t n = resources_.size();
        rows_.resize(n);
        t_vm_ = types_("virtual-machine");
        t_vnet_ = types_("vnet");
        t_subnet_ = types_("subnet");
        t_nsg_ = types_("nsg");
        t_app_ = types_("app-service");
        t_rv_ = types_("recovery-vault");
        t_kv_ = types_("key-vault");
        t_rg_ = types_(std::string(kResourceGroup));
        t_sub_ = types_(std::string(kSubscription));

        for (Index i = 0; i < n; ++i) {
            const Resource& r = resources_[i];
            Row& row = rows_[i];
            row.type = types_(r.type);
            row.name = lower(r.name);
            row.group = lowered_or_empty(r.resource_group);
            row.id = lowered_or_empty(r.azure_resource_id);
            if (row.type == t_rg_) row.subscription = lowered_or_empty(r.subscription);
            read_properties(r, row);
            read_name_segments(r, row);
            row_by_resource_id_.emplace(r.id, i);

            if (!row.id.empty()) rows_by_id_[row.id].push_back(i);
            const bool group_or_subscription = row.type == t_rg_ || row.type == t_sub_;
            if (!row.group.empty()) {
                if (!group_or_subscription) group_members_[row.group].push_back(i);
                if (row.type == t_vm_) group_vms_[row.group].push_back(i);
                if (!group_or_subscription && row.type != t_kv_)
                    group_vault_targets_[row.group].push_back(i);
            }
            if (row.type == t_rg_ && !row.subscription.empty())
                subscription_groups_[row.subscription].push_back(i);
            if (row.type == t_subnet_ && !row.id.empty()) {
                for (std::size_t p = row.id.find('/'); p != std::string::npos;
                     p = row.id.find('/', p + 1)) {
                    if (p > 0)
                        subnets_by_parent_[std::string_view(row.id).substr(0, p)].push_back(i);
                }
            }
            if (row.name_pattern_eligible) index_name(i, row);
        }
        for (auto& [key, posting] : segment_pairs_)
            std::sort(posting.begin(), posting.end());
        for (auto& [key, posting] : repeated_segments_)
            std::sort(posting.begin(), posting.end());
        seen_.assign(n, 0);
    }

    void read_properties(const Resource& r, Row& row) {
        if (!r.properties) return;
        const std::string& text = *r.properties;
        const bool vm = row.type == t_vm_ && may_hold(text, "networkProfile");
        const bool nsg = row.type == t_nsg_ && may_hold(text, "subnets");
        const bool app = row.type == t_app_ && may_hold(text, "serverFarmId");
        const bool disk = may_hold(text, "managedBy");
        if (!vm && !nsg && !app && !disk) return;
        const auto props = parse_json(r.properties);
        if (!props || !props->is_object()) return;
        if (vm) {
            if (const json* profile = member(*props, "networkProfile"))
                row.nic_ids = entry_ids(member(*profile, "networkInterfaces"));
        }
        if (nsg) row.subnet_ids = entry_ids(member(*props, "subnets"));
        if (app) row.server_farm_id = lowered_string_member(*props, "serverFarmId");
        if (disk) row.managed_by = lowered_string_member(*props, "managedBy");
    }

    void read_name_segments(const Resource& r, Row& row) {
        if (row.type == t_rg_ || row.type == t_sub_) return;
        NameSegments segments = name_segments(r.name);
        if (segments.count < 2 || segments.significant.empty()) return;
        row.name_pattern_eligible = true;
        row.segments.reserve(segments.significant.size());
        for (const std::string& s : segments.significant)
            row.segments.push_back(segments_(s));
        row.segment_set = row.segments;
        std::sort(row.segment_set.begin(), row.segment_set.end());
        row.segment_set.erase(std::unique(row.segment_set.begin(), row.segment_set.end()),
                              row.segment_set.end());
    }

    // A target shares at least two segments with a source either through two distinct
    // segments, found under their pair, or through one segment it repeats.
    void index_name(Index i, const Row& row) {
        const auto& set = row.segment_set;
        for (std::size_t a = 0; a < set.size(); ++a)
            for (std::size_t b = a + 1; b < set.size(); ++b)
                segment_pairs_[pair_key(set[a], set[b])].push_back({row.type, i});
        for (std::uint32_t s : set) {
            if (std::count(row.segments.begin(), row.segments.end(), s) >= 2)
                repeated_segments_[s].push_back({row.type, i});
        }
    }

    static std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
        return (std::uint64_t{a} << 32) | b;
    }

    void add_inspection_links() {
        std::unordered_set<std::string> kept;
        for (const Inspection& inspection : inspections_) {
            if (inspection.status != "completed") continue;
            if (!kept.insert(inspection.resource_id).second) continue;
            auto source = row_by_resource_id_.find(inspection.resource_id);
            if (source == row_by_resource_id_.end()) continue;
            const auto entries = parse_json(inspection.discovered_relationships);
            if (!entries || !entries->is_array()) continue;
            for (const json& entry : *entries)
                add_inspection_link(source->second, entry);
        }
    }

    void add_inspection_link(Index source, const json& entry) {
        const std::string target_id = lowered_string_member(entry, "targetAzureId");
        if (target_id.empty()) return;
        auto found = rows_by_id_.find(target_id);
        if (found == rows_by_id_.end()) return;
        // Of several rows with one id, the last in name order is the one the id names.
        const Index target = found->second.back();
        if (target == source) return;
        const json* type = member(entry, "relationshipType");
        if (!type || !type->is_string()) return;
        const json* evidence = member(entry, "evidenceType");
        const json* confidence = member(entry, "confidence");
        const json* details = member(entry, "details");
        InferredLink link;
        link.source = source;
        link.target = target;
        link.relationship_type = type->get<std::string>();
        link.direction = "forward";
        link.evidence_type =
            evidence && evidence->is_string() ? evidence->get<std::string>() : "direct";
        link.confidence = confidence && confidence->is_number() ? confidence->get<double>() : 1.0;
        link.details =
            "[inspection] " +
            (details && details->is_string() ? details->get<std::string>() : std::string());
        merger_.add(std::move(link));
    }

    struct Match {
        Index target;
        std::uint8_t rule;
        bool operator<(const Match& o) const {
            return target != o.target ? target < o.target : rule < o.rule;
        }
        bool operator==(const Match&) const = default;
    };

    void evaluate_rules(std::stop_token stop, const InferenceProgress& progress) {
        const std::size_t n = rows_.size();
        std::vector<Match> matches;
        for (Index a = 0; a < n; ++a) {
            if ((a & 511) == 0) {
                if (stop.stop_requested()) throw Cancelled();
                if (progress) progress(a, n);
            }
            matches.clear();
            collect_matches(a, matches);
            std::sort(matches.begin(), matches.end());
            matches.erase(std::unique(matches.begin(), matches.end()), matches.end());
            for (const Match& m : matches)
                emit(a, m);
        }
        if (progress) progress(n, n);
    }

    const Bucket* bucket(const std::unordered_map<std::string_view, Bucket>& index,
                         std::string_view key) const {
        if (key.empty()) return nullptr;
        auto it = index.find(key);
        return it == index.end() ? nullptr : &it->second;
    }

    void add_all(const Bucket* rows, Index a, RuleIndex rule, std::vector<Match>& out) const {
        if (!rows) return;
        for (Index b : *rows)
            if (b != a) out.push_back({b, rule});
    }

    template <typename Accept>
    void add_by_id(const std::string& id, Index a, RuleIndex rule, std::vector<Match>& out,
                   Accept accept) const {
        const Bucket* rows = bucket(rows_by_id_, id);
        if (!rows) return;
        for (Index b : *rows)
            if (b != a && accept(rows_[b])) out.push_back({b, rule});
    }

    void collect_matches(Index a, std::vector<Match>& out) {
        const Row& row = rows_[a];
        const auto any = [](const Row&) { return true; };
        if (row.type == t_rg_)
            add_all(bucket(group_members_, row.name), a, kRgContainsResource, out);
        if (row.type == t_sub_)
            add_all(bucket(subscription_groups_, row.name), a, kSubscriptionContainsRg, out);
        if (row.type == t_vm_) {
            for (const std::string& nic : row.nic_ids)
                add_by_id(nic, a, kVmToNic, out, any);
        }
        if (row.type == t_vnet_)
            add_all(bucket(subnets_by_parent_, row.id), a, kVnetContainsSubnet, out);
        if (row.type == t_nsg_) {
            for (const std::string& subnet : row.subnet_ids)
                add_by_id(subnet, a, kNsgToSubnet, out, [this](const Row& b) {
                    return b.type == t_subnet_ || b.type == t_vnet_;
                });
        }
        if (row.type == t_app_)
            add_by_id(row.server_farm_id, a, kAppserviceToPlan, out,
                      [this](const Row& b) { return b.type == t_app_; });
        add_by_id(row.managed_by, a, kDiskToVm, out,
                  [this](const Row& b) { return b.type == t_vm_; });
        if (row.type == t_rv_) add_all(bucket(group_vms_, row.group), a, kVaultToVmInferred, out);
        if (row.name_pattern_eligible) collect_name_matches(a, row, out);
        if (row.type == t_kv_)
            add_all(bucket(group_vault_targets_, row.group), a, kKeyvaultSecuresRg, out);
    }

    // Walks only the entries of other types, so rows of one type sharing a popular pair
    // of segments cost nothing; every entry walked is a match.
    void visit_other_types(const Posting& posting, Index a, std::uint32_t type,
                           std::vector<Match>& out) {
        const auto same = std::equal_range(
            posting.begin(), posting.end(), PostingEntry{type, 0},
            [](const PostingEntry& x, const PostingEntry& y) { return x.type < y.type; });
        auto take = [&](auto first, auto last) {
            for (auto it = first; it != last; ++it) {
                if (it->row == a || seen_[it->row] == a + 1) continue;
                seen_[it->row] = a + 1;
                out.push_back({it->row, kNamePatternMatch});
            }
        };
        take(posting.begin(), same.first);
        take(same.second, posting.end());
    }

    void collect_name_matches(Index a, const Row& row, std::vector<Match>& out) {
        const auto& set = row.segment_set;
        for (std::size_t x = 0; x < set.size(); ++x) {
            for (std::size_t y = x + 1; y < set.size(); ++y) {
                auto it = segment_pairs_.find(pair_key(set[x], set[y]));
                if (it != segment_pairs_.end()) visit_other_types(it->second, a, row.type, out);
            }
            auto rep = repeated_segments_.find(set[x]);
            if (rep != repeated_segments_.end()) visit_other_types(rep->second, a, row.type, out);
        }
    }

    void emit(Index a, const Match& m) {
        const RuleInfo& rule = kRules[m.rule];
        InferredLink link;
        link.source = a;
        link.target = m.target;
        link.relationship_type = rule.relationship_type;
        link.direction = rule.direction;
        link.evidence_type = rule.evidence_type;
        link.confidence = rule.confidence;
        link.details = "[rule:";
        link.details += rule.name;
        link.details += "] ";
        if (m.rule == kNamePatternMatch) {
            if (!append_shared_segments(rows_[a], rows_[m.target], link.details)) return;
        } else {
            link.details += rule.text;
        }
        merger_.add(std::move(link));
    }

    bool append_shared_segments(const Row& a, const Row& b, std::string& out) const {
        std::size_t shared = 0;
        std::string text(kNamePatternPrefix);
        for (std::uint32_t s : b.segments) {
            if (!std::binary_search(a.segment_set.begin(), a.segment_set.end(), s)) continue;
            if (shared++ > 0) text += ", ";
            text += segments_.text(s);
        }
        if (shared < 2) return false;
        out += text;
        return true;
    }

    const std::vector<Resource>& resources_;
    const std::vector<Inspection>& inspections_;
    Merger merger_;
    Interner types_, segments_;
    std::uint32_t t_vm_ = 0, t_vnet_ = 0, t_subnet_ = 0, t_nsg_ = 0, t_app_ = 0, t_rv_ = 0,
                  t_kv_ = 0, t_rg_ = 0, t_sub_ = 0;
    std::vector<Row> rows_;
    // Keys view the texts held by `resources_` and `rows_`, which stay in place for the
    // engine's lifetime.
    std::unordered_map<std::string_view, Index> row_by_resource_id_;
    std::unordered_map<std::string_view, Bucket> rows_by_id_, group_members_, group_vms_,
        group_vault_targets_, subscription_groups_, subnets_by_parent_;
    std::unordered_map<std::uint64_t, Posting> segment_pairs_;
    std::unordered_map<std::uint32_t, Posting> repeated_segments_;
    std::vector<Index> seen_;
};

} // namespace

namespace {

template <typename Link> MappingStatistics count_links(const std::vector<Link>& links) {
    MappingStatistics stats;
    stats.total_relationships = links.size();
    std::unordered_map<std::string, std::size_t> position;
    for (const Link& link : links) {
        auto [it, added] = position.try_emplace(link.relationship_type, stats.by_type.size());
        if (added) stats.by_type.emplace_back(link.relationship_type, 0);
        ++stats.by_type[it->second].second;
        switch (confidence_band(link.confidence)) {
        case ConfidenceBand::High:
            ++stats.high;
            break;
        case ConfidenceBand::Medium:
            ++stats.medium;
            break;
        case ConfidenceBand::Low:
            ++stats.low;
            break;
        }
    }
    return stats;
}

} // namespace

MappingStatistics statistics_of(const std::vector<InferredLink>& links) {
    return count_links(links);
}

MappingStatistics statistics_of(const std::vector<store::Relationship>& rows) {
    return count_links(rows);
}

std::vector<InferredLink> infer_relationships(const std::vector<Resource>& resources,
                                              const std::vector<Inspection>& inspections,
                                              std::stop_token stop,
                                              const InferenceProgress& progress) {
    if (stop.stop_requested()) throw Cancelled();
    return Engine(resources, inspections).run(stop, progress);
}

} // namespace vantrel::analysis
