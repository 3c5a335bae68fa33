// The rules are defined pair by pair; evaluating them that way is quadratic in the
// inventory. Here every rule looks up its partners through an index instead, and the
// matches of one source row are sorted by (target position, rule) before they are
// merged, which reproduces the candidate order of the pairwise loops exactly and so the
// same merge winners and the same insertion order.
#include "core/analysis/relationship_inference.h"

#include "core/analysis/cancelled.h"
#include "core/analysis/flat_index.h"
#include "core/analysis/relationship_rules.h"
#include "core/analysis/text.h"
#include "core/ingest/type_vocabulary.h"
#include "core/text/strings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::analysis {

namespace {

using nlohmann::json;
using store::Inspection;
using store::Resource;
using Index = std::uint32_t;

constexpr std::string_view kResourceGroup = "resource-group";
constexpr std::string_view kSubscription = "subscription";

// Gives nullopt for absent and for malformed text alike. With exceptions turned off by the last
// argument, a bad text yields a discarded value instead of throwing. The text "null" still parses
// to a value, so callers check the kind of what they get.
std::optional<json> parse_json(const store::OptText& text) {
    if (!text) return std::nullopt;
    json value = json::parse(*text, nullptr, false);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

// Members are only looked up when the raw text can hold them: either the name appears
// literally or an escape sequence could spell it.
bool may_hold(const std::string& text, std::string_view key) {
    // A false yes only costs a parse, because the member is looked up properly afterwards. A false
    // no would silently drop a link.
    return text.find(key) != std::string::npos || text.find('\\') != std::string::npos;
}

// The result points into `object` and is valid only as long as that document lives. Anything but
// an object yields null, so list entries of any kind can be passed in unchecked.
const json* member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

const std::string* string_member(const json& object, const char* key) {
    const json* m = member(object, key);
    return m && m->is_string() ? &m->get_ref<const std::string&>() : nullptr;
}

// What the rules read from one row, extracted once. Texts are lower-cased views into the
// engine's arena, empty when absent.
struct Row {
    // An id from the engine's type interner, comparable with the `t_…_` fields.
    std::uint32_t type = 0;
    std::string_view name, group, id;
    std::string_view subscription;            // for resource-group rows only
    std::vector<std::string_view> nic_ids;    // vm_to_nic
    std::vector<std::string_view> subnet_ids; // nsg_to_subnet
    std::string_view server_farm_id;          // appservice_to_plan
    std::string_view managed_by;              // disk_to_vm
    // Significant name segments, interned, as spans of the engine's segment store: in name
    // order with repetitions, and sorted and distinct.
    std::uint32_t segments_at = 0, segments_count = 0, set_at = 0, set_count = 0;
    // Set when the name has at least two parts and a significant one among them; cleared again
    // when all its segments turn out to be common.
    bool name_pattern_eligible = false;
};

// Gives equal texts the same id. Ids count up from 0 in order of first appearance, so they can
// index plain arrays: "web", "db", "web" become 0, 1, 0.
class Interner {
public:
    std::uint32_t operator()(std::string_view s) {
        if (const std::uint32_t* id = ids_.find(s)) return *id;
        // The map key and the text table both hold the arena's view, not the caller's, whose
        // characters need not outlive the call.
        const std::string_view kept = arena_.store(s);
        const auto id = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(kept);
        ids_.try_emplace(kept, id);
        return id;
    }
    std::string_view text(std::uint32_t id) const { return texts_[id]; }
    std::size_t size() const { return texts_.size(); }

private:
    TextArena arena_;
    FlatMap<std::string_view, std::uint32_t, ViewHash> ids_;
    std::vector<std::string_view> texts_;
};

// Identity of a link for merging. `low` is the end with the lower id rank, not the lower row
// index, so a link and its reverse share a key when their canonical types agree.
struct Key {
    Index low = 0, high = 0;
    std::uint32_t canonical = 0;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        // The two row indexes fill separate halves of the 64-bit word, and the type is folded in
        // on top. FlatMap mixes the result again before it picks a slot.
        return static_cast<std::size_t>(((std::uint64_t{k.low} << 32) | k.high) ^
                                        (std::uint64_t{k.canonical} * 0x9E3779B97F4A7C15ull));
    }
};

// A link before it is merged; its texts are only copied when it is kept.
struct Candidate {
    Index source = 0, target = 0;
    // Borrowed from the rule table or from a parsed inspection entry, so a candidate has to be
    // merged before that entry is destroyed.
    std::string_view relationship_type, direction, evidence_type;
    double confidence = 1.0;
};

// Candidates by key, keeping the first position of every key and the most confident link.
class Merger {
public:
    // A key orders its two ends by their row ids as texts; their ranks in that order are
    // computed once so that no link has to reach into the resource rows.
    explicit Merger(const std::vector<Resource>& resources) : id_rank_(resources.size()) {
        // `order` lists rows by rank and `id_rank_` is its inverse. For the ids "c", "a", "b",
        // `order` is 1, 2, 0 and `id_rank_` is 2, 0, 1.
        std::vector<Index> order(resources.size());
        for (Index i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort(order.begin(), order.end(),
                  [&](Index a, Index b) { return resources[a].id < resources[b].id; });
        for (Index r = 0; r < order.size(); ++r)
            id_rank_[order[r]] = r;
        positions_.reserve(resources.size() * 2);
    }

    // `details(out)` appends the link's evidence text; it is only called for a link that
    // is kept.
    template <typename Details> void add(const Candidate& c, Details details) {
        // With the ranks 2, 0, 1, a link from row 0 to row 1 is not ordered, so its key has low 1
        // and high 0. The link from row 1 to row 0 gets the same key and the two compete.
        const bool ordered = id_rank_[c.source] <= id_rank_[c.target];
        const Key key{ordered ? c.source : c.target, ordered ? c.target : c.source,
                      canonical_id(canonical_type(c.relationship_type))};
        // The value offered is the position the link takes if the key is new, so it has to be read
        // before the push below.
        auto [position, added] = positions_.try_emplace(key, links_.size());
        if (added) {
            links_.push_back(make(c, details));
            return;
        }
        InferredLink& kept = links_[*position];
        // On equal confidence the earlier link stays, which makes the order of calls significant.
        // A kept 0.6 survives another 0.6 but gives way to 0.9. The replacement takes over ends,
        // direction and evidence as well, yet keeps the old place in the list.
        if (kept.confidence >= c.confidence) return;
        kept = make(c, details);
    }

    // Ends the merger's use: `positions_` still refers to places in the list that was moved out.
    std::vector<InferredLink> take() { return std::move(links_); }

private:
    template <typename Details> static InferredLink make(const Candidate& c, Details& details) {
        InferredLink link;
        link.source = c.source;
        link.target = c.target;
        link.relationship_type = c.relationship_type;
        link.direction = c.direction;
        link.evidence_type = c.evidence_type;
        link.confidence = c.confidence;
        details(link.details);
        return link;
    }

    // Few distinct types ever occur, so a short list beats hashing a text per link.
    std::uint32_t canonical_id(std::string_view type) {
        // Ids follow first appearance and mean something only within this merger.
        for (std::uint32_t i = 0; i < canonical_types_.size(); ++i)
            if (canonical_types_[i] == type) return i;
        canonical_types_.emplace_back(type);
        return static_cast<std::uint32_t>(canonical_types_.size() - 1);
    }

    std::vector<Index> id_rank_;
    std::vector<std::string> canonical_types_;
    FlatMap<Key, std::size_t, KeyHash> positions_;
    std::vector<InferredLink> links_;
};

// Name-pattern index entries: a key is a pair of distinct segments, or one segment twice
// for rows that repeat it. Sorted by (key, type, row), each key's entries are one span,
// and the entries of one type within it a sub-span.
struct PostingEntry {
    std::uint64_t key;
    std::uint32_t type;
    Index row;
    // The type has to come directly after the key, because visit_other_types searches one key's
    // entries by type alone.
    bool operator<(const PostingEntry& o) const {
        if (key != o.key) return key < o.key;
        return type != o.type ? type < o.type : row < o.row;
    }
};

// A half-open range of positions in the sorted posting entries: `begin` is included, `end` is not.
struct Span {
    std::uint32_t begin = 0, end = 0;
};

// The order of the arguments matters: (3, 7) and (7, 3) give different keys. Callers take both
// from a sorted segment set, so the smaller id comes first on the indexing and the lookup side
// alike.
std::uint64_t pair_key(std::uint32_t a, std::uint32_t b) {
    return (std::uint64_t{a} << 32) | b;
}

using TextGroups = Groups<std::string_view, ViewHash>;

// Serves one inference. prepare() turns the resources into rows and indexes, the inspections'
// links go into the merger, then each row is taken as a source and its matches are merged too. The
// inputs are held by reference and must outlive the engine.
class Engine {
public:
    Engine(const std::vector<Resource>& resources, const std::vector<Inspection>& inspections)
        : resources_(resources), inspections_(inspections), merger_(resources) {}

    // Moves the list out, so it is meant for one call, after run() has filled it.
    std::vector<CommonSegment> common_segments() { return std::move(common_); }

    std::vector<InferredLink> run(std::stop_token stop, const InferenceProgress& progress) {
        prepare();
        // Inspection links go in ahead of the rules. They therefore come first in the result and
        // win against a rule of equal confidence for the same key.
        add_inspection_links();
        evaluate_rules(stop, progress);
        return merger_.take();
    }

private:
    // The steps depend on each other: type ids exist before rows are compared with them, all rows
    // are read before segments are counted, and common segments are gone before names are indexed.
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
        t_rg_ = types_(kResourceGroup);
        t_sub_ = types_(kSubscription);
        // The reserved sizes are estimates that save regrowing, not limits.
        row_by_resource_id_.reserve(n);
        rows_by_id_.reserve(n, n);
        group_members_.reserve(n / 16, n);

        ingest::EffectiveTypes effective;
        for (Index i = 0; i < n; ++i) {
            const Resource& r = resources_[i];
            Row& row = rows_[i];
            row.type = types_(effective.of(r.type));
            row.name = lowered(r.name);
            row.group = r.resource_group ? lowered(*r.resource_group) : std::string_view();
            row.id = r.azure_resource_id ? lowered(*r.azure_resource_id) : std::string_view();
            if (row.type == t_rg_ && r.subscription) row.subscription = lowered(*r.subscription);
            read_properties(r, row);
            read_name_segments(row);
            // If an id occurs twice, the first row keeps it. `rows_by_id_` below, in contrast,
            // holds all rows that share an id.
            row_by_resource_id_.try_emplace(r.id, i);

            if (!row.id.empty()) rows_by_id_.add(row.id, i);
            // Rows for groups and subscriptions are left out of the group's members, so a resource
            // group is not linked as the content of another one through its group text. Key vaults
            // are also left out of the vault targets, so that rule does not link one vault to
            // another.
            const bool group_or_subscription = row.type == t_rg_ || row.type == t_sub_;
            if (!row.group.empty()) {
                if (!group_or_subscription) group_members_.add(row.group, i);
                if (row.type == t_vm_) group_vms_.add(row.group, i);
                if (!group_or_subscription && row.type != t_kv_)
                    group_vault_targets_.add(row.group, i);
            }
            if (row.type == t_rg_ && !row.subscription.empty())
                subscription_groups_.add(row.subscription, i);
            if (row.type == t_subnet_ && !row.id.empty()) {
                // Files the subnet under each shorter path that ends before a slash, so a vnet
                // finds its subnets by looking up its own full id. The id "/a/b/c" is filed under
                // "/a" and "/a/b". The slash at position 0 would give an empty key and is skipped.
                for (std::size_t p = row.id.find('/'); p != std::string::npos;
                     p = row.id.find('/', p + 1)) {
                    if (p > 0) subnets_by_parent_.add(row.id.substr(0, p), i);
                }
            }
        }
        // Whether a segment is common depends on its count over the whole inventory, so this waits
        // for the last row and indexing waits for this. Indexing earlier would store pairs for
        // segments that are about to be dropped.
        set_aside_common_segments();
        for (Index i = 0; i < n; ++i)
            if (rows_[i].name_pattern_eligible) index_name(i, rows_[i]);
        index_postings();
        // Zero means not seen by any source, which is why the marks are stored as source index
        // plus one.
        seen_.assign(n, 0);
    }

    std::string_view lowered(std::string_view text) { return texts_.lowered(text); }

    std::string_view lowered_member(const json& object, const char* key) {
        const std::string* s = string_member(object, key);
        return s ? lowered(*s) : std::string_view();
    }

    // Lower-cased non-empty `id` members of the entries of a list, sorted and distinct.
    std::vector<std::string_view> entry_ids(const json* list) {
        // Entries that are no objects or have no text as `id` are passed over. Removing repeats
        // after lower-casing also joins ids that differ only in case.
        std::vector<std::string_view> out;
        if (!list || !list->is_array()) return out;
        for (const json& entry : *list) {
            const std::string_view id = lowered_member(entry, "id");
            if (!id.empty()) out.push_back(id);
        }
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    void read_properties(const Resource& r, Row& row) {
        if (!r.properties) return;
        const std::string& text = *r.properties;
        const bool vm = row.type == t_vm_ && may_hold(text, "networkProfile");
        const bool nsg = row.type == t_nsg_ && may_hold(text, "subnets");
        const bool app = row.type == t_app_ && may_hold(text, "serverFarmId");
        // Checked for rows of every type, because the rule that reads it puts no condition on its
        // source.
        const bool disk = may_hold(text, "managedBy");
        if (!vm && !nsg && !app && !disk) return;
        // The parsed document ends with this call. What the row keeps are lower-cased texts in the
        // engine's arena, not views into the document.
        const auto props = parse_json(r.properties);
        if (!props || !props->is_object()) return;
        if (vm) {
            if (const json* profile = member(*props, "networkProfile"))
                row.nic_ids = entry_ids(member(*profile, "networkInterfaces"));
        }
        if (nsg) row.subnet_ids = entry_ids(member(*props, "subnets"));
        if (app) row.server_farm_id = lowered_member(*props, "serverFarmId");
        if (disk) row.managed_by = lowered_member(*props, "managedBy");
    }

    void read_name_segments(Row& row) {
        if (row.type == t_rg_ || row.type == t_sub_) return;
        std::size_t parts = 0;
        const auto at = static_cast<std::uint32_t>(segment_store_.size());
        for_each_name_part(row.name, [&](std::string_view part) {
            // Counts insignificant parts too, so a name of two parts with a single significant one
            // is still eligible here.
            ++parts;
            if (is_significant_segment(part)) segment_store_.push_back(segments_(part));
        });
        const auto count = static_cast<std::uint32_t>(segment_store_.size() - at);
        if (parts < 2 || count == 0) {
            // Takes back what the loop pushed, so ineligible rows leave nothing in the store.
            segment_store_.resize(at);
            return;
        }
        // The row's two spans lie back to back. Segments 4, 2, 4 stored at 10 give `segments_at`
        // 10 and `segments_count` 3; the distinct set 2, 4 follows with `set_at` 13 and
        // `set_count` 2.
        row.name_pattern_eligible = true;
        row.segments_at = at;
        row.segments_count = count;
        row.set_at = at + count;
        segment_store_.insert(segment_store_.end(), segment_store_.begin() + at,
                              segment_store_.begin() + at + count);
        const auto set_begin = segment_store_.begin() + row.set_at;
        std::sort(set_begin, segment_store_.end());
        segment_store_.erase(std::unique(set_begin, segment_store_.end()), segment_store_.end());
        row.set_count = static_cast<std::uint32_t>(segment_store_.size() - row.set_at);
    }

    // Counts the names each segment occurs in, then removes the common ones from every
    // row's segments, in place: the kept ones move towards the start of the row's span.
    void set_aside_common_segments() {
        std::vector<std::uint32_t> names(segments_.size(), 0);
        for (const Row& row : rows_) {
            if (!row.name_pattern_eligible) continue;
            // Goes over the distinct set, so a name that repeats a segment counts once for it.
            for (std::uint32_t s : segment_set(row))
                ++names[s];
        }
        const std::size_t threshold = common_segment_threshold(rows_.size());
        std::vector<char> common(names.size(), 0);
        for (std::uint32_t s = 0; s < names.size(); ++s) {
            // The threshold itself is still allowed. Among 10,000 rows it is 100: a segment in 100
            // names is used, one in 101 names is set aside.
            if (names[s] <= threshold) continue;
            common[s] = 1;
            common_.push_back({std::string(segments_.text(s)), names[s]});
        }
        if (common_.empty()) return;
        std::sort(common_.begin(), common_.end(), [](const auto& a, const auto& b) {
            return a.names != b.names ? a.names > b.names : a.text < b.text;
        });
        for (Row& row : rows_) {
            if (!row.name_pattern_eligible) continue;
            // Compacts one span towards `to`, which never runs ahead of the position being read,
            // so no unread segment is overwritten. The relative order is kept, and with it the
            // sorting of the set.
            auto keep = [&](std::uint32_t from, std::uint32_t count, std::uint32_t& to) {
                const std::uint32_t at = to;
                for (std::uint32_t k = from; k < from + count; ++k)
                    if (!common[segment_store_[k]]) segment_store_[to++] = segment_store_[k];
                return to - at;
            };
            // With segments 4, 2, 4 at 10 and set 2, 4 at 13, setting 2 aside leaves 4, 4 at 10
            // and the set 4 at 12.
            std::uint32_t to = row.segments_at;
            row.segments_count = keep(row.segments_at, row.segments_count, to);
            // Held apart until the next call is done, because that call still reads the set from
            // its old `set_at`.
            const std::uint32_t set_at = to;
            row.set_count = keep(row.set_at, row.set_count, to);
            row.set_at = set_at;
            // A row that lost all its segments drops out of name matching, both as source and as
            // target.
            row.name_pattern_eligible = row.segments_count > 0;
        }
    }

    // The spans point into the segment store and are valid only while it does not grow, which
    // holds once all rows are read.
    std::span<const std::uint32_t> segments(const Row& row) const {
        return {segment_store_.data() + row.segments_at, row.segments_count};
    }
    std::span<const std::uint32_t> segment_set(const Row& row) const {
        return {segment_store_.data() + row.set_at, row.set_count};
    }

    // A target shares at least two segments with a source either through two distinct
    // segments, found under their pair, or through one segment it repeats.
    void index_name(Index i, const Row& row) {
        const auto set = segment_set(row);
        const auto all = segments(row);
        // Segments 2, 4, 4, 7 produce the pairs (2,4), (2,7) and (4,7), then (4,4) for the
        // repeated one. The number of pairs grows with the square of the distinct segments in a
        // name.
        for (std::size_t a = 0; a < set.size(); ++a)
            for (std::size_t b = a + 1; b < set.size(); ++b)
                posting_entries_.push_back({pair_key(set[a], set[b]), row.type, i});
        for (std::uint32_t s : set) {
            if (std::count(all.begin(), all.end(), s) >= 2)
                posting_entries_.push_back({pair_key(s, s), row.type, i});
        }
    }

    void index_postings() {
        std::sort(posting_entries_.begin(), posting_entries_.end());
        postings_.reserve(posting_entries_.size());
        // Sorting has put equal keys side by side, so a span opens at its key's first entry and
        // its end moves along with each further one. Keys 5, 5, 9 give 5 the range 0 to 2 and 9
        // the range 2 to 3, ends excluded.
        for (std::uint32_t e = 0; e < posting_entries_.size(); ++e) {
            auto [span, added] = postings_.try_emplace(posting_entries_[e].key, Span{e, e});
            span->end = e + 1;
        }
    }

    void add_inspection_links() {
        std::unordered_set<std::string> kept;
        for (const Inspection& inspection : inspections_) {
            // Tested before the resource is noted as handled, so a newer inspection that did not
            // complete does not hide an older completed one.
            if (inspection.status != "completed") continue;
            // Inspections come newest first, so this lets through the latest completed one per
            // resource. It is noted before its list is parsed: if that list is absent or
            // malformed, older inspections are still not consulted.
            if (!kept.insert(inspection.resource_id).second) continue;
            const Index* source = row_by_resource_id_.find(inspection.resource_id);
            if (!source) continue;
            const auto entries = parse_json(inspection.discovered_relationships);
            if (!entries || !entries->is_array()) continue;
            for (const json& entry : *entries)
                add_inspection_link(*source, entry);
        }
    }

    // Merges one discovered relationship. An entry without a target id or type, or whose target is
    // not in the inventory, is passed over without an error; evidence, confidence and details are
    // optional.
    void add_inspection_link(Index source, const json& entry) {
        const std::string* target_text = string_member(entry, "targetAzureId");
        if (!target_text || target_text->empty()) return;
        // Of several rows with one id, the last in name order is the one the id names.
        const Index* target = rows_by_id_.last(text::ascii_lower(*target_text));
        // Links from a resource to itself are dropped here, as they are in add_from for the rules.
        if (!target || *target == source) return;
        const std::string* type = string_member(entry, "relationshipType");
        if (!type) return;
        const std::string* evidence = string_member(entry, "evidenceType");
        const json* confidence = member(entry, "confidence");
        const std::string* details = string_member(entry, "details");
        Candidate c;
        c.source = source;
        c.target = *target;
        c.relationship_type = *type;
        c.direction = "forward";
        c.evidence_type = evidence ? std::string_view(*evidence) : "direct";
        // A missing or non-numeric confidence counts as 1.0. A later link then displaces this one
        // only with a higher value.
        c.confidence = confidence && confidence->is_number() ? confidence->get<double>() : 1.0;
        merger_.add(c, [&](std::string& out) {
            out = "[inspection] ";
            if (details) out += *details;
        });
    }

    // A rule hit for the current source. `rule` is a position in `kRules`, so that table's order
    // decides which of several equally confident rules wins for the same key.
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
            // Stop requests and progress are handled once per 512 rows. With 1,000 rows, progress
            // is reported at 0 and 512, and at 1,000 after the loop.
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

    // Adds the rows filed under `key` that `accept` lets through, except the source itself. An
    // empty key means the source lacks the text the rule needs, so it matches nothing.
    template <typename Accept>
    void add_from(const TextGroups& index, std::string_view key, Index a, RuleIndex rule,
                  std::vector<Match>& out, Accept accept) const {
        if (key.empty()) return;
        index.for_each(key, [&](Index b) {
            if (b != a && accept(rows_[b])) out.push_back({b, rule});
        });
    }

    // Gathers the hits of every rule for one source, rule by rule. The order of these blocks does
    // not matter, since the caller sorts the hits.
    void collect_matches(Index a, std::vector<Match>& out) {
        const Row& row = rows_[a];
        const auto any = [](const Row&) { return true; };
        if (row.type == t_rg_) add_from(group_members_, row.name, a, kRgContainsResource, out, any);
        if (row.type == t_sub_)
            add_from(subscription_groups_, row.name, a, kSubscriptionContainsRg, out, any);
        if (row.type == t_vm_) {
            // Every row bearing the interface's id matches, whatever its type and even if several
            // share the id; inspection links take only the last such row.
            for (std::string_view nic : row.nic_ids)
                add_from(rows_by_id_, nic, a, kVmToNic, out, any);
        }
        if (row.type == t_vnet_)
            add_from(subnets_by_parent_, row.id, a, kVnetContainsSubnet, out, any);
        if (row.type == t_nsg_) {
            for (std::string_view subnet : row.subnet_ids)
                add_from(rows_by_id_, subnet, a, kNsgToSubnet, out,
                         [this](const Row& b) { return b.type == t_subnet_ || b.type == t_vnet_; });
        }
        if (row.type == t_app_)
            add_from(rows_by_id_, row.server_farm_id, a, kAppserviceToPlan, out,
                     [this](const Row& b) { return b.type == t_app_; });
        // The source's type is not tested: any row with a `managedBy` text can match, provided the
        // target is a virtual machine.
        add_from(rows_by_id_, row.managed_by, a, kDiskToVm, out,
                 [this](const Row& b) { return b.type == t_vm_; });
        if (row.type == t_rv_) add_from(group_vms_, row.group, a, kVaultToVmInferred, out, any);
        if (row.name_pattern_eligible) collect_name_matches(a, row, out);
        if (row.type == t_kv_)
            add_from(group_vault_targets_, row.group, a, kKeyvaultSecuresRg, out, any);
    }

    // Walks only the entries of other types, so rows of one type sharing a popular pair
    // of segments cost nothing; every entry walked is a match.
    void visit_other_types(const Span& span, Index a, std::uint32_t type, std::vector<Match>& out) {
        const auto first = posting_entries_.begin() + span.begin;
        const auto last = posting_entries_.begin() + span.end;
        // The span holds a single key, so its entries are sorted by type and can be searched on
        // that alone; the probe's key and row are ignored. For types 1, 1, 3, 3, 5 and a source of
        // type 3, positions 2 and 3 are cut out and 0, 1 and 4 are walked.
        const auto same = std::equal_range(
            first, last, PostingEntry{0, type, 0},
            [](const PostingEntry& x, const PostingEntry& y) { return x.type < y.type; });
        auto take = [&](auto from, auto to) {
            for (auto it = from; it != to; ++it) {
                // A target that shares several pairs turns up once per pair but must be added
                // once. Marks left by earlier sources are smaller than a + 1, so the array needs
                // no clearing between sources.
                if (it->row == a || seen_[it->row] == a + 1) continue;
                seen_[it->row] = a + 1;
                out.push_back({it->row, kNamePatternMatch});
            }
        };
        take(first, same.first);
        take(same.second, last);
    }

    void collect_name_matches(Index a, const Row& row, std::vector<Match>& out) {
        const auto set = segment_set(row);
        for (std::size_t x = 0; x < set.size(); ++x) {
            for (std::size_t y = x + 1; y < set.size(); ++y) {
                if (const Span* span = postings_.find(pair_key(set[x], set[y])))
                    visit_other_types(*span, a, row.type, out);
            }
            // Finds targets that repeat a segment the source may have only once. A source with 2,
            // 4 reaches a target with 4, 4, 9 this way, although they share no pair of distinct
            // segments.
            if (const Span* span = postings_.find(pair_key(set[x], set[x])))
                visit_other_types(*span, a, row.type, out);
        }
    }

    void emit(Index a, const Match& m) {
        const RuleInfo& rule = kRules[m.rule];
        Candidate c;
        c.source = a;
        c.target = m.target;
        c.relationship_type = rule.relationship_type;
        c.direction = rule.direction;
        c.evidence_type = rule.evidence_type;
        c.confidence = rule.confidence;
        const auto prefix = [&](std::string& out) {
            out = "[rule:";
            out += rule.name;
            out += "] ";
        };
        if (m.rule != kNamePatternMatch) {
            merger_.add(c, [&](std::string& out) {
                prefix(out);
                out += rule.text;
            });
            return;
        }
        const Row& source = rows_[a];
        const Row& target = rows_[m.target];
        // The index already leads only to targets that share a pair or repeat a shared segment;
        // this applies the rule's definition to the names themselves.
        if (shared_segments(source, target) < 2) return;
        merger_.add(c, [&](std::string& out) {
            prefix(out);
            append_shared_segments(source, target, out);
        });
    }

    // The target's segments, in its name order with repetitions, that the source also has.
    template <typename Visit> void for_each_shared(const Row& a, const Row& b, Visit visit) const {
        const auto set = segment_set(a);
        for (std::uint32_t s : segments(b))
            if (std::binary_search(set.begin(), set.end(), s)) visit(s);
    }

    // The count depends on the direction, because only the target's repetitions count. From source
    // 2, 4 to target 4, 4, 9 it is 2, while the other way round it is 1, which is too few for a
    // link.
    std::size_t shared_segments(const Row& a, const Row& b) const {
        std::size_t shared = 0;
        for_each_shared(a, b, [&](std::uint32_t) { ++shared; });
        return shared;
    }

    void append_shared_segments(const Row& a, const Row& b, std::string& out) const {
        out += kNamePatternPrefix;
        bool first = true;
        // A segment the target repeats is listed as often as it occurs there, so the evidence
        // shows the same count that admitted the match.
        for_each_shared(a, b, [&](std::uint32_t s) {
            if (!first) out += ", ";
            first = false;
            out += segments_.text(s);
        });
    }

    const std::vector<Resource>& resources_;
    const std::vector<Inspection>& inspections_;
    Merger merger_;
    TextArena texts_;
    // Two separate id spaces: a type id and a segment id may be the same number without being
    // related.
    Interner types_, segments_;
    std::uint32_t t_vm_ = 0, t_vnet_ = 0, t_subnet_ = 0, t_nsg_ = 0, t_app_ = 0, t_rv_ = 0,
                  t_kv_ = 0, t_rg_ = 0, t_sub_ = 0;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> segment_store_;
    // Keys view the texts held by `resources_` and `texts_`, which stay in place for the
    // engine's lifetime.
    FlatMap<std::string_view, Index, ViewHash> row_by_resource_id_;
    TextGroups rows_by_id_, group_members_, group_vms_, group_vault_targets_, subscription_groups_,
        subnets_by_parent_;
    std::vector<PostingEntry> posting_entries_;
    FlatMap<std::uint64_t, Span, IntegerHash> postings_;
    // Per row, the last source that matched it by name, plus one.
    std::vector<Index> seen_;
    std::vector<CommonSegment> common_;
};

} // namespace

namespace {

// Works for any link with a relationship type and a confidence. Types are listed in order of first
// appearance, with `position` mapping each to its place: types a, b, a give a: 2, then b: 1.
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

// The integer square root of the inventory size, but at least 50. The floor applies up to 2,600
// rows; 2,601 rows give 51.
std::size_t common_segment_threshold(std::size_t resources) {
    std::size_t root = static_cast<std::size_t>(std::sqrt(static_cast<double>(resources)));
    // The floating-point root may land beside the exact one for large values, so both loops settle
    // it on the largest integer whose square does not exceed `resources`.
    while (root * root > resources)
        --root;
    while ((root + 1) * (root + 1) <= resources)
        ++root;
    return std::max<std::size_t>(50, root);
}

std::vector<InferredLink> infer_relationships(const std::vector<Resource>& resources,
                                              const std::vector<Inspection>& inspections,
                                              std::stop_token stop,
                                              const InferenceProgress& progress,
                                              std::vector<CommonSegment>* common_segments) {
    // Checked ahead of the engine, whose constructor already sorts all ids. A stop requested while
    // the indexes are being built is noticed at the first row of the rules. Cancellation throws,
    // leaving `common_segments` untouched.
    if (stop.stop_requested()) throw Cancelled();
    Engine engine(resources, inspections);
    auto links = engine.run(stop, progress);
    if (common_segments) *common_segments = engine.common_segments();
    return links;
}

} // namespace vantrel::analysis
