// Differential fuzzing of relationship inference: an inventory decoded from the input
// (names, types, groups, ids, raw properties and inspection texts) must give the same
// links from the indexed engine as from the nested-loop reference, and the findings rules
// must read the same texts without failing.
#include "core/analysis/findings_rules.h"
#include "core/analysis/relationship_inference.h"
#include "reference_inference.h"

#include <fuzzer/FuzzedDataProvider.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using vantrel::store::Inspection;
using vantrel::store::OptText;
using vantrel::store::Resource;

// Small pools make resources share types, ids and groups often enough for the inference rules to
// fire, which raw bytes would seldom achieve.
const std::vector<std::string> kTypes = {
    "resource-group", "subscription", "virtual-machine", "vnet", "subnet", "nsg",
    "app-service",    "key-vault",    "recovery-vault",  "disk", "nic",    "database",
    "storage-account"};
// Holds a pair differing only in case, a child id under its parent, and the edge values of an
// empty id and a lone slash.
const std::vector<std::string> kIds = {
    "/s/v", "/S/V", "/s/v/subnets/a", "/s/nic", "/s/vm", "/s/plan", "", "/"};
const std::vector<std::string> kRelationshipTypes = {"uses", "connects_to", "attached_to",
                                                     "secured_by", "peers_with"};

// The pool must not be empty, as size() - 1 would wrap. Once the input is used up the provider
// returns the lower bound, so the first entry is picked.
std::string pick(FuzzedDataProvider& in, const std::vector<std::string>& pool) {
    return pool[in.ConsumeIntegralInRange<size_t>(0, pool.size() - 1)];
}

// Either a pool value (so rules meet) or raw bytes from the input.
OptText text(FuzzedDataProvider& in, const std::vector<std::string>& pool) {
    // Of the four values, 0 gives no text, 1 gives raw bytes, and both 2 and 3 take a pool value.
    switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
        return std::nullopt;
    case 1:
        return in.ConsumeRandomLengthString(24);
    default:
        return pick(in, pool);
    }
}

OptText properties(FuzzedDataProvider& in) {
    // Dumping through the library yields a quoted JSON string, so the id can be spliced straight
    // into the literals below.
    const std::string id = nlohmann::json(pick(in, kIds)).dump();
    switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0:
        return std::nullopt;
    case 1:
        return in.ConsumeRandomLengthString(64);
    case 2:
        return R"({"networkProfile":{"networkInterfaces":[{"id":)" + id + "}]}}";
    case 3:
        return R"({"subnets":[{"id":)" + id + "}]}";
    case 4:
        return R"({"managedBy":)" + id + R"(,"serverFarmId":)" + id + "}";
    default:
        return "{}";
    }
}

OptText discovered(FuzzedDataProvider& in) {
    // Half of the choices are raw text, which exercises the handling of a malformed list; the rest
    // build a well-formed one.
    if (in.ConsumeBool()) return in.ConsumeRandomLengthString(64);
    nlohmann::json list = nlohmann::json::array();
    const int n = in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < n; ++i)
        list.push_back({{"targetAzureId", pick(in, kIds)},
                        {"relationshipType", pick(in, kRelationshipTypes)},
                        {"confidence", in.ConsumeIntegralInRange<int>(0, 10) / 10.0},
                        {"details", in.ConsumeRandomLengthString(8)}});
    // The details may hold bytes that are not UTF-8, on which a plain dump() would throw; replace
    // substitutes them instead.
    return list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::vector<Resource> resources(in.ConsumeIntegralInRange<size_t>(0, 12));
    for (size_t i = 0; i < resources.size(); ++i) {
        Resource& r = resources[i];
        // Ids are unique by index, so comparing ids later identifies exactly one resource even
        // when names repeat.
        r.id = "id-" + std::to_string(i);
        r.name = in.ConsumeBool() ? in.ConsumeRandomLengthString(24)
                                  : pick(in, {"app-web-x", "APP_web-y", "web-web-z", "x-y"});
        r.type = in.ConsumeBool() ? pick(in, kTypes) : in.ConsumeRandomLengthString(12);
        r.resource_group = text(in, {"rg-a", "RG-A", "app-web-x"});
        r.subscription = text(in, {"sub", "SUB", "app-web-x"});
        r.azure_resource_id = text(in, kIds);
        r.properties = properties(in);
    }
    // Both engines get the same name-ordered list, and equal names keep their generated order. It
    // must not be reordered afterwards, because the fast engine's links refer to resources by
    // index.
    std::stable_sort(resources.begin(), resources.end(),
                     [](const Resource& a, const Resource& b) { return a.name < b.name; });
    // Without resources there is nothing to inspect, and the index range below would wrap at
    // size() - 1.
    std::vector<Inspection> inspections(
        resources.empty() ? 0 : in.ConsumeIntegralInRange<size_t>(0, 4));
    for (Inspection& i : inspections) {
        // Several inspections may pick the same resource, so duplicates are covered too.
        i.resource_id = resources[in.ConsumeIntegralInRange<size_t>(0, resources.size() - 1)].id;
        i.status = in.ConsumeBool() ? "completed" : "failed";
        i.discovered_relationships = discovered(in);
        i.normalized_properties = in.ConsumeRandomLengthString(32);
        i.warnings = in.ConsumeRandomLengthString(32);
    }

    const auto fast = vantrel::analysis::infer_relationships(resources, inspections);
    const auto reference = vantrel::testing::reference_inference(resources, inspections);
    // Checked first so that the loop can index both lists; links are then compared position by
    // position, which makes their order part of the contract.
    if (fast.size() != reference.size()) std::abort();
    for (size_t i = 0; i < fast.size(); ++i) {
        const auto& f = fast[i];
        const auto& r = reference[i];
        // The reference holds its details as JSON text, so the fast engine's plain text is wrapped
        // and dumped to match. Names can carry invalid UTF-8 into it, hence the replacement.
        const std::string details = nlohmann::json{{"details", f.details}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
        if (resources[f.source].id != r.source_id || resources[f.target].id != r.target_id ||
            f.relationship_type != r.relationship_type || f.direction != r.direction ||
            f.evidence_type != r.evidence_type || f.confidence != r.confidence ||
            details != r.details_json)
            std::abort();
    }
    // The findings are not compared with anything; this call only has to return without crashing
    // or throwing.
    vantrel::analysis::evaluate_findings("p", resources, {}, inspections);
    return 0;
}
