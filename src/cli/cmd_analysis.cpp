// analyze, relationships list and findings list: relationship mapping and findings from
// the command line.
#include "cli/command.h"
#include "core/analysis/analysis_run.h"
#include "core/analysis/presentation.h"
#include "core/analysis/statistics_json.h"
#include "core/error.h"
#include "core/ingest/resource_overview.h"
#include "core/store/records_json.h"
#include "core/store/store.h"
#include "core/text/numbers.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <ostream>
#include <unordered_map>

namespace vantrel::cli {

namespace {

// Reads the project id and stops the command early when the store does not know it; the looked-up
// project itself is dropped. The reference points into the parsed arguments, so it needs no copy
// while the handler runs.
const std::string& project_word(Context& c, size_t index) {
    const std::string& id = c.args.word(index, "project id");
    c.store.get_project(id); // fails with "Project not found"
    return id;
}

// Six significant digits with no trailing zeros: 0.9 prints as 0.9 and 1.0 as 1.
std::string confidence_text(double confidence) {
    return text::general(confidence, 6); // as %g, whatever the locale
}

// The text inside evidence_details' JSON object, or the raw text when it is not one.
std::string details_text(const store::OptText& details) {
    if (!details) return "-";
    // With exceptions turned off, malformed text parses to a discarded value. That is not an
    // object, so it falls through to the raw text below instead of failing the whole listing.
    const auto parsed = nlohmann::json::parse(*details, nullptr, false);
    if (parsed.is_object() && parsed.contains("details") && parsed["details"].is_string())
        return parsed["details"].get<std::string>();
    return *details;
}

// Maps the relationships and generates the findings in one call, then prints what that call
// returned. The JSON form carries the full statistics and just the number of findings, not the
// findings themselves.
int analyze(Context& c) {
    const std::string& project_id = project_word(c, 1);
    const auto outcome = analysis::map_and_generate(c.store, project_id);
    const auto& stats = outcome.statistics;
    if (c.json) {
        nlohmann::ordered_json out = {{"statistics", analysis::to_json(stats)},
                                      {"findingsGenerated", outcome.findings.size()}};
        c.out << out.dump(2) << '\n';
        return 0;
    }
    if (stats.total_relationships > 0)
        c.out << "Mapped " << stats.total_relationships << " relationships.\n";
    else
        c.out << "No relationships inferred. Deep Scan captures cross-resource references "
                 "that improve mapping.\n";
    // The type table is left out when nothing was counted, so no bare header is printed; the
    // confidence line and the findings count below are printed either way.
    if (!stats.by_type.empty()) {
        std::vector<std::vector<std::string>> rows;
        for (const auto& [type, count] : stats.by_type)
            rows.push_back({type, std::to_string(count)});
        c.out << '\n';
        print_table(c.out, {"TYPE", "COUNT"}, rows);
    }
    c.out << "\nConfidence: " << stats.high << " high, " << stats.medium << " medium, " << stats.low
          << " low\n"
          << "Findings generated: " << outcome.findings.size() << '\n';
    // An empty note means there is nothing to add, and then the blank line before it is skipped
    // too.
    if (const std::string note = analysis::common_segments_note(stats); !note.empty())
        c.out << '\n' << note << '\n';
    return 0;
}

// The one resource --resource names: its id, or the name of exactly one resource.
const store::Resource& named_resource(const std::vector<store::Resource>& resources,
                                      const std::string& name) {
    // The result points into the vector passed in, so the caller must keep that vector alive and
    // unchanged while using it.
    const store::Resource* found = nullptr;
    int named = 0;
    for (const auto& r : resources) {
        // An id match wins at once, even after name matches were counted. With one resource whose
        // id is "web" and two others named "web", asking for "web" gives the first and no
        // ambiguity error.
        if (r.id == name) return r;
        if (r.name == name) {
            found = &r;
            ++named;
        }
    }
    if (named == 0) throw Error("Resource not found: " + name);
    if (named > 1)
        throw Error(std::to_string(named) + " resources are named " + name +
                    "; give the resource's id instead.");
    // Exactly one name matched when control gets here, so the pointer is set.
    return *found;
}

// One resource's relationships, worded from its side as the detail panel words them.
int list_resource_relationships(Context& c, const std::string& project_id,
                                const std::string& name) {
    // Kept in a local for the whole function: the resource below is a reference into it, and the
    // name lookup is built from it as well.
    const auto resources = c.store.list_resources(project_id);
    const store::Resource& resource = named_resource(resources, name);
    const auto rows = c.store.list_resource_relationships(resource.id);
    // The JSON form gives the stored rows, with ids and not names, so it returns before the name
    // lookup is built.
    if (c.json) {
        c.out << store::to_json_array(rows).dump(2) << '\n';
        return 0;
    }
    std::unordered_map<std::string, std::string> names;
    for (const auto& r : resources)
        names.emplace(r.id, r.name);
    std::vector<std::vector<std::string>> table;
    for (const auto& r : rows) {
        // Finds which end of the relationship this resource is on, and the id of the resource at
        // the other end. The wording of the line depends on that side.
        const auto end = ingest::end_of(r, resource.id);
        auto it = names.find(end.other_id);
        // An end that is not among the project's resources is shown by its id, so the row still
        // appears.
        const std::string& other = it == names.end() ? end.other_id : it->second;
        table.push_back({ingest::relationship_line(r.relationship_type, end.side, other),
                         r.evidence_type, confidence_text(r.confidence),
                         details_text(r.evidence_details)});
    }
    print_table(c.out, {"RELATIONSHIP", "EVIDENCE", "CONFIDENCE", "DETAILS"}, table,
                "No relationships for " + resource.name + ".");
    return 0;
}

// The project id is word 2 because "relationships" and "list" come first. It is checked before
// --resource is looked at, so an unknown project is reported as such and not as a missing
// resource.
int list_relationships(Context& c) {
    const std::string& project_id = project_word(c, 2);
    if (const auto name = c.args.option("resource"))
        return list_resource_relationships(c, project_id, *name);
    const auto rows = c.store.list_project_relationships(project_id);
    if (c.json) {
        c.out << store::to_json_array(rows).dump(2) << '\n';
        return 0;
    }
    std::unordered_map<std::string, std::string> names;
    for (const auto& r : c.store.list_resources(project_id))
        names.emplace(r.id, r.name);
    // Falls back to the id for a resource that is not in the project's list, as the
    // single-resource table does.
    auto name_of = [&](const std::string& id) {
        auto it = names.find(id);
        return it == names.end() ? id : it->second;
    };
    std::vector<std::vector<std::string>> table;
    for (const auto& r : rows) {
        table.push_back({name_of(r.source_resource_id), r.relationship_type,
                         name_of(r.target_resource_id), r.direction, r.evidence_type,
                         confidence_text(r.confidence), details_text(r.evidence_details)});
    }
    print_table(c.out,
                {"SOURCE", "TYPE", "TARGET", "DIRECTION", "EVIDENCE", "CONFIDENCE", "DETAILS"},
                table, "No relationships yet. Map them with: vantrel-cli analyze " + project_id);
    return 0;
}

int list_findings(Context& c) {
    const std::string& project_id = project_word(c, 2);
    const auto rows = c.store.list_findings(project_id);
    if (c.json) {
        c.out << store::to_json_array(rows).dump(2) << '\n';
        return 0;
    }
    std::vector<std::vector<std::string>> table;
    for (const auto& f : rows) {
        // Stays 0 when the finding has no resource list, or when the stored text is malformed or
        // not an array. The text ["a","b"] gives 2.
        size_t count = 0;
        if (f.resource_ids) {
            const auto ids = nlohmann::json::parse(*f.resource_ids, nullptr, false);
            if (ids.is_array()) count = ids.size();
        }
        table.push_back(
            {f.severity, f.finding_type, f.category.value_or("-"), std::to_string(count), f.title});
    }
    print_table(c.out, {"SEVERITY", "TYPE", "CATEGORY", "RESOURCES", "TITLE"}, table,
                "No findings yet. Generate them with: vantrel-cli analyze " + project_id);
    return 0;
}

} // namespace

// The second field is the subcommand, empty for a command of one word. It decides where the
// handler finds its arguments: the project is word 1 for analyze and word 2 for the two list
// commands.
void add_analysis_commands(std::vector<Command>& table) {
    table.push_back({"analyze", "", "analyze PROJECT [--json]", analyze});
    table.push_back({"relationships", "list",
                     "relationships list PROJECT [--resource NAME] [--json]", list_relationships});
    table.push_back({"findings", "list", "findings list PROJECT [--json]", list_findings});
}

} // namespace vantrel::cli
