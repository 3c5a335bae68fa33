/*
 * Turns stored resource rows and relationships into a rated migration assessment. A row's Azure
 * type is settled first, containers are set aside by count, and the rest are matched to a
 * catalogue rule or marked unknown. Relationships then become pairs of positions in the resource
 * list, so the resources must be in before the first relationship arrives. Finishing joins those
 * pairs into groups, tallies the classifications, copies out the blockers and derives the
 * complexity from the tallies and the group count. Note lists are cached and shared, so resources
 * under one rule do not build their own.
 */
#include "core/migration/assessment.h"

#include "core/discovery/azure_type.h"
#include "core/ingest/type_vocabulary.h"
#include "core/migration/catalogue.h"
#include "core/migration/classification.h"
#include "core/text/strings.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

namespace vantrel::migration {

namespace {

// For each normalised type that several Azure types share, the Azure type that is that
// kind itself: the table lists its types in matching order, and the first of them is often
// a neighbour ("log-analytics" begins with network watchers, "database" with SQL servers).
constexpr std::pair<std::string_view, std::string_view> kOwnAzureType[] = {
    {"app-service", "microsoft.web/sites"},
    {"cognitive-services", "microsoft.cognitiveservices/accounts"},
    {"database", "microsoft.sql/servers/databases"},
    {"disk", "microsoft.compute/disks"},
    {"dns-zone", "microsoft.network/dnszones"},
    {"event-hub", "microsoft.eventhub/namespaces"},
    {"firewall", "microsoft.network/azurefirewalls"},
    {"key-vault", "microsoft.keyvault/vaults"},
    {"load-balancer", "microsoft.network/loadbalancers"},
    {"log-analytics", "microsoft.operationalinsights/workspaces"},
    {"managed-identity", "microsoft.managedidentity/userassignedidentities"},
    {"nsg", "microsoft.network/networksecuritygroups"},
    {"storage-account", "microsoft.storage/storageaccounts"},
    {"subscription", "microsoft.resources/subscriptions"},
    {"virtual-network-gateway", "microsoft.network/virtualnetworkgateways"},
};

// Normalised type -> its own Azure type, else the only (or first) one the table lists.
const std::unordered_map<std::string_view, std::string_view>& azure_type_by_kind() {
    // Built on the first call and kept for the life of the program. Keys and values are views, so
    // the text behind both source tables has to live as long.
    static const auto table = [] {
        std::unordered_map<std::string_view, std::string_view> m(std::begin(kOwnAzureType),
                                                                 std::end(kOwnAzureType));
        // try_emplace leaves an existing key alone, so the entries above win over this table, and
        // an earlier row wins over a later one. Plain assignment would leave the last row of a
        // shared kind in place.
        for (const auto& [azure, kind] : ingest::normalised_type_table())
            m.try_emplace(kind, azure);
        return m;
    }();
    return table;
}

bool is_container(std::string_view normalised, const std::optional<std::string>& azure_type) {
    return ingest::is_container_row(normalised, azure_type.value_or(""));
}

// "a/b/c" -> "a/b"; nothing once only the namespace and one type are left.
std::optional<std::string_view> parent_type(std::string_view azure_type) {
    const std::size_t last = azure_type.rfind('/');
    // No slash, or a first slash that is also the last, ends the climb:
    // "microsoft.network/virtualnetworks/subnets" gives "microsoft.network/virtualnetworks", and
    // that gives nothing. The result is a view into the argument, which must outlive it.
    if (last == std::string_view::npos || azure_type.find('/') == last) return std::nullopt;
    return azure_type.substr(0, last);
}

// One bit per strong type, in sorted order, so a group's reason lists them sorted.
int strong_type_bit(std::string_view type) {
    // The position doubles as the bit number: "attached_to" is 0, "depends_on" is 2, "uses" is 5.
    // Masks built from it are eight bits wide, so the list has room for eight types at most. The
    // match is exact, letter case included.
    for (std::size_t i = 0; i < std::size(kStrongRelationshipTypes); ++i)
        if (kStrongRelationshipTypes[i] == type) return static_cast<int>(i);
    return -1;
}

// Turns a mask back into words. A mask of 5 has bits 0 and 2 set and reads "Resources linked by
// attached_to, depends_on relationships"; a mask of 1 ends in the singular "relationship".
std::string reason_of(std::uint8_t types) {
    std::string listed;
    int count = 0;
    for (std::size_t i = 0; i < std::size(kStrongRelationshipTypes); ++i) {
        if (!(types & (1u << i))) continue;
        if (count++) listed += ", ";
        listed += kStrongRelationshipTypes[i];
    }
    return "Resources linked by " + listed + " relationship" + (count > 1 ? "s" : "");
}

// Union-find over assessed-resource indices; a node joins on first registration.
class DisjointSets {
public:
    explicit DisjointSets(std::size_t n) : parent_(n, kAbsent) {}

    // A node must be added before find or unite sees it, because an absent node's parent is
    // kAbsent, which find would follow as an index. Adding it again changes nothing, so
    // registered_ holds no duplicates.
    void add(std::size_t node) {
        if (parent_[node] != kAbsent) return;
        parent_[node] = node;
        registered_.push_back(node);
    }
    std::size_t find(std::size_t node) {
        std::size_t root = node;
        while (parent_[root] != root)
            root = parent_[root];
        // The second pass hangs the nodes on the path directly under the root, so later lookups
        // from them take one step.
        while (parent_[node] != root) {
            const std::size_t next = parent_[node];
            parent_[node] = root;
            node = next;
        }
        return root;
    }
    // The source's root goes under the target's root.
    void unite(std::size_t source, std::size_t target) {
        const std::size_t a = find(source), b = find(target);
        if (a != b) parent_[a] = b;
    }
    const std::vector<std::size_t>& registered() const { return registered_; }

private:
    static constexpr std::size_t kAbsent = static_cast<std::size_t>(-1);
    std::vector<std::size_t> parent_;
    std::vector<std::size_t> registered_; // first-registration order
};

} // namespace

std::optional<std::string_view> fallback_azure_type(std::string_view normalised_type) {
    const auto& kinds = azure_type_by_kind();
    const auto it = kinds.find(normalised_type);
    if (it == kinds.end()) return std::nullopt;
    return it->second;
}

// Rows that carry a full provider type in `type` ("Microsoft.KeyVault/vaults") and nothing
// else to read it from go by their effective type like every other row.
AssessmentType assessment_type(std::string_view type, std::optional<std::string_view> raw_data,
                               std::optional<std::string_view> properties) {
    AssessmentType out;
    // Normalising walks the whole type table, so a row that names its Azure type is
    // judged by that alone; a portal's "SQL server" is so named, and must not be judged
    // by its databases' rule.
    out.azure_type = discovery::named_azure_type(type, raw_data, properties);
    if (out.azure_type) {
        out.container = is_container({}, out.azure_type);
        return out;
    }
    const std::string normalised = ingest::effective_type(type);
    // A kind without an entry leaves azure_type empty. The container check then rests on the
    // normalised type alone, and a row that is classified ends up as unknown.
    if (const auto fallback = fallback_azure_type(normalised))
        out.azure_type = std::string(*fallback);
    out.container = is_container(normalised, out.azure_type);
    return out;
}

AssessmentType assessment_type(const store::Resource& row) {
    return assessment_type(row.type, row.raw_data, row.properties);
}

std::string excluded_containers_line(std::int64_t count) {
    if (count <= 0) return {};
    if (count == 1)
        return "1 container (a subscription or resource group) is not moved itself and was left "
               "out.";
    return std::to_string(count) +
           " containers (subscriptions and resource groups) are not moved themselves and were "
           "left out.";
}

std::string complexity_of(const AssessmentSummary& s, std::size_t groups) {
    // An empty assessment divides by 1 instead of 0, so both ratios are 0 and the result is LOW
    // when there are no groups.
    const double divisor = static_cast<double>(std::max<std::int64_t>(s.total, 1));
    const double blocker_ratio = static_cast<double>(s.blocked()) / divisor;
    const double unknown_ratio = static_cast<double>(s.unknown) / divisor;
    // The tests run from worst to mildest and the first match decides. The limits are exclusive: 4
    // blocked of 10 is VERY_HIGH, while 3 of 10 is exactly 0.3 and falls through to HIGH. By
    // groups alone, 6 give VERY_HIGH, 4 or 5 HIGH, and 2 or 3 MEDIUM.
    if (blocker_ratio > 0.3 || groups > 5) return "VERY_HIGH";
    if (blocker_ratio > 0.1 || unknown_ratio > 0.3 || groups > 3) return "HIGH";
    if (s.supported_with_prereqs > s.supported || groups > 1) return "MEDIUM";
    return "LOW";
}

Assessor::Assessor(const AssessmentInput& input, const Catalogue& catalogue,
                   std::string_view docs_base)
    : catalogue_(catalogue), docs_base_(docs_base) {
    result_.scenario = input.scenario;
    // An empty scope counts as no scope, so the whole project is assessed. The result keeps the
    // scope as it was written; scope_ holds the lower-case form used for comparing.
    if (input.scope && !input.scope->empty()) result_.scope = input.scope;
    to_resource_group_ = input.scenario == kSameSubDifferentRg;
    if (result_.scope) scope_ = text::ascii_lower(*result_.scope);
}

bool Assessor::in_scope(std::optional<std::string_view> resource_group) const {
    // Once a scope is set, a row without a resource group is outside it.
    return !result_.scope || (resource_group && text::ascii_lower(*resource_group) == scope_);
}

void Assessor::add_resource(std::string id, std::string name, std::string type,
                            std::optional<std::string> azure_type) {
    // Classifies with the assessor's own cache, so this call does not belong on several threads at
    // once. It must also come before the first add_relationship, whose index holds views into
    // these strings.
    result_.resources.push_back(
        classify(std::move(id), std::move(name), std::move(type), std::move(azure_type), texts_));
}

void Assessor::add_resources(std::vector<AssessedResource> classified) {
    // An empty result takes over the whole vector instead of moving its elements one by one.
    // Either way the given order is kept, and it fixes the positions that add_link refers to.
    if (result_.resources.empty()) {
        result_.resources = std::move(classified);
        return;
    }
    for (auto& a : classified)
        result_.resources.push_back(std::move(a));
}

AssessedResource Assessor::classify(std::string id, std::string name, std::string type,
                                    std::optional<std::string> azure_type, TextCache& cache) const {
    AssessedResource a;
    a.resource_id = std::move(id);
    a.resource_name = std::move(name);
    a.resource_type = std::move(type);
    a.azure_type = std::move(azure_type);
    const MoveRule* rule = a.azure_type ? catalogue_.find(*a.azure_type) : nullptr;
    // A child type without a row of its own (a subnet) moves with its parent resource.
    bool by_parent = false;
    // Climbs one level at a time until a rule is found or no parent is left. by_parent stays false
    // while lookups fail, so it is true only when an ancestor supplied the rule.
    if (!rule && a.azure_type)
        for (auto up = parent_type(*a.azure_type); up && !rule; up = parent_type(*up))
            by_parent = (rule = catalogue_.find(*up)) != nullptr;
    if (rule) {
        a.classification = to_resource_group_ ? rule->move_support.resource_group
                                              : rule->move_support.subscription;
        // Keyed by the rule's address, so the catalogue must keep its rules in place while the
        // cache is in use. The entry is filled when first created; later resources under the rule
        // reuse its texts.
        auto [it, added] = cache.rules.try_emplace(rule);
        if (added)
            it->second = {rule->prerequisites, rule->limitations, rule->dependency_notes,
                          documentation_url(*rule, docs_base_)};
        a.prerequisites = it->second.prerequisites;
        a.limitations = it->second.limitations;
        a.manual_review_notes = it->second.notes;
        a.documentation_url = it->second.documentation_url;
        // A child's notes name its parent, so they cannot share the rule's own list and are cached
        // by the child's Azure type. They replace the notes set just above; the prerequisites,
        // limitations and address stay those of the parent's rule.
        if (by_parent) {
            auto [child, first] = cache.children.try_emplace(*a.azure_type);
            if (first) {
                std::vector<std::string> notes{"Moves with its parent " + rule->azure_type};
                notes.insert(notes.end(), rule->dependency_notes.begin(),
                             rule->dependency_notes.end());
                child->second = std::move(notes);
            }
            a.manual_review_notes = child->second;
        }
    } else {
        a.classification = std::string(kUnknownRequiresReview);
        // Falls back to the row's own type text when no Azure type was settled, so the note still
        // names something the reader can look for.
        const std::string& named = a.azure_type ? *a.azure_type : a.resource_type;
        auto [it, added] = cache.unknown.try_emplace(named);
        if (added)
            it->second = {"No migration rule found for " + named + ". Manual review required."};
        a.manual_review_notes = it->second;
        a.documentation_url = docs_base_;
    }
    return a;
}

// Built once all resources are in, so the keys point into strings that no longer move.
void Assessor::index_resources() {
    indexed_ = true;
    index_of_.reserve(result_.resources.size());
    // emplace keeps the first position for a repeated id, so relationships given by id attach to
    // the earliest resource that carries it.
    for (std::size_t i = 0; i < result_.resources.size(); ++i)
        index_of_.emplace(result_.resources[i].resource_id, i);
}

bool Assessor::groups_by(std::string_view type, double confidence) {
    return confidence >= kGroupingConfidence && strong_type_bit(type) >= 0;
}

void Assessor::add_relationship(std::string_view source_id, std::string_view target_id,
                                std::string_view type, double confidence) {
    // Runs before the filter, so even a relationship that cannot group anything fixes the index.
    // Resources added after this point would not be found by id.
    if (!indexed_) index_resources();
    if (!groups_by(type, confidence)) return;
    const auto source = index_of_.find(source_id);
    const auto target = index_of_.find(target_id);
    // An end can be missing because its row was out of scope or was counted as a container; such a
    // link joins nothing.
    if (source == index_of_.end() || target == index_of_.end()) return;
    links_.push_back({source->second, target->second, strong_type_bit(type)});
}

void Assessor::add_link(std::size_t source, std::size_t target, std::string_view type,
                        double confidence) {
    const std::size_t n = result_.resources.size();
    // Positions are checked against the resources added so far, so these must be in before their
    // links. No id index is needed on this path.
    if (!groups_by(type, confidence) || source >= n || target >= n) return;
    links_.push_back({source, target, strong_type_bit(type)});
}

AssessmentResult Assessor::finish() {
    // Moves the collected result out, so finish is the last call on an assessor and can be made
    // once.
    AssessmentResult result = std::move(result_);
    const std::size_t n = result.resources.size();
    DisjointSets sets(n);
    std::vector<std::uint8_t> types(n, 0);
    // Registration order follows the links, source before target, and decides member order and
    // group numbers. Links 4-2, 0-1 and 2-1 register 4, 2, 0, 1; the last one joins both sets
    // under root 1, giving one group in that order.
    for (const Link& link : links_) {
        sets.add(link.source);
        sets.add(link.target);
        sets.unite(link.source, link.target);
        // Both ends record the link's type, so combining the members' masks later yields the types
        // that tie the whole group together.
        types[link.source] |= static_cast<std::uint8_t>(1u << link.type_bit);
        types[link.target] |= static_cast<std::uint8_t>(1u << link.type_bit);
    }

    // Member lists in the order their roots were first met.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::vector<std::size_t> list_of_root(n, kNone);
    std::vector<std::vector<std::size_t>> lists;
    for (std::size_t node : sets.registered()) {
        const std::size_t root = sets.find(node);
        if (list_of_root[root] == kNone) {
            list_of_root[root] = lists.size();
            lists.emplace_back();
        }
        lists[list_of_root[root]].push_back(node);
    }
    for (const auto& members : lists) {
        // A resource linked just to itself is registered but forms no group. Numbering goes by the
        // groups already stored, so skipping it leaves no gap in the ids.
        if (members.size() < 2) continue;
        DependencyGroup group;
        group.id = "dep-group-" + std::to_string(result.dependency_groups.size() + 1);
        std::uint8_t seen = 0;
        group.resource_ids.reserve(members.size());
        group.resource_names.reserve(members.size());
        for (std::size_t m : members) {
            AssessedResource& member = result.resources[m];
            seen |= types[m];
            group.resource_ids.push_back(member.resource_id);
            group.resource_names.push_back(member.resource_name);
            member.dependency_group_id = group.id;
        }
        group.reason = reason_of(seen);
        result.dependency_groups.push_back(std::move(group));
    }

    AssessmentSummary& s = result.summary;
    s.total = static_cast<std::int64_t>(n);
    for (const auto& a : result.resources) {
        // A classification that matches none of these names is counted in the total and nowhere
        // else.
        const std::string_view c = a.classification;
        if (c == kSupported)
            ++s.supported;
        else if (c == kSupportedWithPrerequisites)
            ++s.supported_with_prereqs;
        else if (c == kConditionallySupported)
            ++s.conditional;
        else if (c == kNotSupported)
            ++s.not_supported;
        else if (c == kRequiresManualRecreation)
            ++s.requires_recreation;
        else if (c == kUnknownRequiresReview)
            ++s.unknown;
        // Blockers are copies, so this has to come after the loop above has set
        // dependency_group_id; copied earlier, they would lack their group.
        if (is_blocker(c)) result.blockers.push_back(a);
    }
    result.complexity = complexity_of(s, result.dependency_groups.size());
    return result;
}

AssessmentResult assess(const std::vector<store::Resource>& resources,
                        const std::vector<store::Relationship>& relationships,
                        const AssessmentInput& input, const Catalogue& catalogue,
                        std::string_view docs_base) {
    Assessor assessor(input, catalogue, docs_base);
    assessor.reserve(resources.size());
    for (const auto& row : resources) {
        // The scope test comes first, so containers outside the scope are not counted either.
        if (!assessor.in_scope(row.resource_group)) continue;
        auto typed = assessment_type(row);
        if (typed.container)
            assessor.add_excluded_containers(1);
        else
            assessor.add_resource(row.id, row.name, row.type, std::move(typed.azure_type));
    }
    // Starts after the last resource is added, because the first call here builds the id index.
    for (const auto& rel : relationships)
        assessor.add_relationship(rel.source_resource_id, rel.target_resource_id,
                                  rel.relationship_type, rel.confidence);
    return assessor.finish();
}

} // namespace vantrel::migration
