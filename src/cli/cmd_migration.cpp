// assess: runs and stores a move assessment; migration-report: the AI migration analysis of
// the latest assessment, generated or shown; move-rules: lists the move-support catalogue as
// the Move Rules page filters it.
#include "cli/command.h"
#include "core/ai/migration_analysis.h"
#include "core/error.h"
#include "core/ingest/type_vocabulary.h"
#include "core/migration/assessment.h"
#include "core/migration/catalogue.h"
#include "core/migration/classification.h"
#include "core/migration/migration_csv.h"
#include "core/migration/rule_search.h"
#include "core/migration/run_assessment.h"
#include "core/settings/move_support_docs.h"
#include "core/store/store.h"

#include <nlohmann/json.hpp>

#include <iostream>
#include <ostream>

namespace vantrel::cli {

namespace {

using migration::kDifferentSubscription;
using migration::kSameSubDifferentRg;

// Both options are checked or copied into input before run_assessment is called, so a misspelt
// scenario ends the command with an error and no assessment is run. Text output starts only after
// the run has returned.
int assess(Context& c) {
    const std::string& project_id = c.args.word(1, "project id");
    migration::AssessmentInput input;
    // Without --scenario the field keeps whatever default AssessmentInput gives it; the two
    // constants are compared exactly, so a different letter case is refused.
    if (const auto scenario = c.args.option("scenario")) {
        if (*scenario != kDifferentSubscription && *scenario != kSameSubDifferentRg)
            throw Error("--scenario must be different_subscription or same_sub_different_rg");
        input.scenario = *scenario;
    }
    // The option result is assigned as it is: a missing --scope leaves the scope unset, which the
    // text form later shows as "All Resource Groups".
    input.scope = c.args.option("scope");
    const auto run = migration::run_assessment(c.store, project_id, input);
    // The JSON form writes the assessment_data text of the returned row unchanged, with no parsing
    // or new indentation, so its layout is decided where the row is built.
    if (c.json) {
        c.out << run.row.assessment_data << '\n';
        return 0;
    }
    const auto& r = run.result;
    const auto& s = r.summary;
    c.out << "Assessment complete: " << s.total << " resources evaluated\n";
    if (const auto line = migration::excluded_containers_line(r.excluded_containers); !line.empty())
        c.out << line << '\n';
    c.out << '\n';
    // Values are built as strings up front so that one loop can print labels of different lengths
    // in a single aligned column.
    const std::pair<const char*, std::string> lines[] = {
        {"Scenario", r.scenario},
        {"Scope", r.scope.value_or("All Resource Groups")},
        {"Complexity", r.complexity + " (" + std::to_string(s.unknown) + " unknown)"},
        {migration::kTotalLabel, std::to_string(s.total)},
        {migration::kMovableLabel, std::to_string(s.movable())},
        {migration::kBlockedLabel, std::to_string(s.blocked())}};
    // Each value starts at column 30: "Scope" has 5 characters, then 2 for the colon and space,
    // then 28 - 5 = 23 spaces. A label must not exceed 28 characters, because the subtraction is
    // unsigned and would wrap to a huge count.
    for (const auto& [label, value] : lines)
        c.out << label << ": " << std::string(28 - std::string_view(label).size(), ' ') << value
              << '\n';
    std::vector<std::vector<std::string>> counts;
    // The order must match migration::kClassifications, since the loop below pairs label and count
    // by index alone. A classification added or moved there needs the same change here.
    const std::int64_t values[] = {s.supported,     s.supported_with_prereqs, s.conditional,
                                   s.not_supported, s.requires_recreation,    s.unknown};
    // A classification with a count of 0 still gets its row, so the table has the same shape for
    // every project.
    for (std::size_t i = 0; i < std::size(migration::kClassifications); ++i)
        counts.push_back(
            {std::string(migration::kClassifications[i].short_label), std::to_string(values[i])});
    c.out << '\n';
    print_table(c.out, {"CLASSIFICATION", "RESOURCES"}, counts);
    // The blockers and dependency group sections are left out entirely, heading included, when
    // they have no entries.
    if (!r.blockers.empty()) {
        c.out << "\nBlockers (" << r.blockers.size() << ")\n";
        std::vector<std::vector<std::string>> rows;
        for (const auto& b : r.blockers)
            rows.push_back({b.resource_name, ingest::effective_display(b.resource_type).label,
                            std::string(migration::short_label(b.classification))});
        print_table(c.out, {"RESOURCE", "TYPE", "CLASSIFICATION"}, rows);
    }
    if (!r.dependency_groups.empty()) {
        c.out << "\nDependency Groups (" << r.dependency_groups.size() << ")\n";
        for (const auto& g : r.dependency_groups) {
            // The separator goes in front of each name except the first, so vm1 and nic1 become
            // "vm1, nic1" with nothing to trim at the end.
            std::string names;
            for (const auto& n : g.resource_names)
                names += (names.empty() ? "" : ", ") + n;
            c.out << "  " << g.reason << ": " << names << '\n';
        }
    }
    return 0;
}

// The analysis is generated anew on each call; show_report is the one that only reads. Its
// positional index is 2 because the command and subcommand words take 0 and 1.
int generate_report(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    const auto run = ai::generate_migration_analysis(c.store, c.host(), project, {});
    // The truncation warning goes to standard error, so standard output holds just the report or
    // the JSON document. A truncated report still exits with 0, and scripts can test the
    // "truncated" member instead.
    if (run.truncated) std::cerr << ai::kMigrationTruncated << '\n';
    if (c.json) {
        // ordered_json keeps the members in the order written here, where plain nlohmann::json
        // would sort them by key.
        c.out << nlohmann::ordered_json{{"assessment_id", run.assessment_id},
                                        {"report", run.report},
                                        {"truncated", run.truncated}}
                     .dump(2)
              << '\n';
        return 0;
    }
    c.out << run.report << '\n';
    return 0;
}

// Reads what is stored and never calls the AI. A project without an assessment is an error, while
// an assessment without a report is a normal answer with exit code 0.
int show_report(Context& c) {
    const std::string& project = c.args.word(2, "PROJECT");
    c.store.get_project(project); // "Project not found"
    // Looked up after the project itself, so a mistyped id is not reported as a project that lacks
    // an assessment.
    const auto latest = c.store.latest_assessment(project);
    if (!latest) throw Error(std::string(migration::kNoAssessment));
    const auto& report = latest->ai_analysis_report;
    // A missing report and an empty one count as the same thing: null in JSON, a one-line notice
    // in text.
    const bool has_report = report && !report->empty();
    if (c.json) {
        // Both branches of the conditional are wrapped in ordered_json because a string and
        // nullptr have no common type. The "report" key is present either way.
        c.out << nlohmann::ordered_json{{"assessment_id", latest->id},
                                        {"created_at", latest->created_at},
                                        {"report", has_report ? nlohmann::ordered_json(*report)
                                                              : nlohmann::ordered_json(nullptr)}}
                     .dump(2)
              << '\n';
        return 0;
    }
    c.out << (has_report ? *report : std::string("No migration analysis generated yet")) << '\n';
    return 0;
}

// Builds one catalogue entry for --json. In the nested braces, a list made up of pairs that each
// start with a string becomes a JSON object. The documentation base address is a parameter so that
// the caller reads the settings once, not once per rule.
nlohmann::ordered_json rule_json(const migration::MoveRule& rule, const std::string& docs) {
    return {{"azureType", rule.azure_type},
            {"displayName", rule.display_name},
            {"moveSupport",
             {{"resourceGroup", rule.move_support.resource_group},
              {"subscription", rule.move_support.subscription}}},
            {"prerequisites", rule.prerequisites},
            {"limitations", rule.limitations},
            {"dependencyNotes", rule.dependency_notes},
            {"documentationUrl", migration::documentation_url(rule, docs)},
            {"confidenceLevel", rule.confidence_level},
            {"lastReviewed", rule.last_reviewed},
            {"source", rule.source}};
}

// Query and filters are combined in one RuleFilter before the search. An invalid filter value
// throws before anything is printed.
int move_rules(Context& c) {
    migration::RuleFilter filter;
    // The words after the command are joined with single spaces, so an unquoted "move-rules
    // virtual machines" searches for "virtual machines". With no words the query stays empty.
    for (std::size_t i = 1; i < c.args.positional.size(); ++i)
        filter.query += (i > 1 ? " " : "") + c.args.positional[i];
    // Validity is decided by classification_info, but the error text spells the values out by
    // hand, so a new classification must be added there too.
    if (const auto value = c.args.option("classification")) {
        if (!migration::classification_info(*value))
            throw Error("--classification must be one of SUPPORTED, SUPPORTED_WITH_PREREQUISITES, "
                        "CONDITIONALLY_SUPPORTED, NOT_SUPPORTED, REQUIRES_MANUAL_RECREATION, "
                        "UNKNOWN_REQUIRES_REVIEW");
        filter.classification = *value;
    }
    if (const auto value = c.args.option("source")) {
        if (*value != migration::kSourceCurated && *value != migration::kSourceMatrix)
            throw Error("--source must be curated or microsoft-matrix");
        filter.source = *value;
    }
    // The search result holds pointers to rules, so the catalogue is bound to a local name that
    // stays valid until the last row is printed.
    const auto& catalogue = migration::catalogue();
    const auto rules = migration::search_rules(catalogue, filter);
    const std::string docs = settings::move_support_docs_url(c.store.get_settings());
    if (c.json) {
        auto out = nlohmann::ordered_json::array();
        for (const auto* rule : rules)
            out.push_back(rule_json(*rule, docs));
        c.out << out.dump(2) << '\n';
        return 0;
    }
    // One width serves the description, the table and the closing note, so they all wrap to the
    // same edge.
    const size_t width = output_width();
    c.out << wrapped(migration::catalogue_description(catalogue), width) << "\n\n";
    if (rules.empty()) {
        c.out << "No matching rules\n";
        return 0;
    }
    // Subscription comes before resource group here, the reverse of the order in rule_json. Any
    // source other than the curated one is shown as "Microsoft matrix".
    std::vector<std::vector<std::string>> rows;
    for (const auto* rule : rules)
        rows.push_back(
            {rule->azure_type, rule->display_name,
             std::string(migration::short_label(rule->move_support.subscription)),
             std::string(migration::short_label(rule->move_support.resource_group)),
             rule->source == migration::kSourceCurated ? "Curated" : "Microsoft matrix"});
    // Matrix rows carry long names and types; a line wider than the terminal wraps into an
    // unreadable table, and --json has every text in full.
    const auto left_out =
        print_table_within(c.out, {"TYPE", "NAME", "SUBSCRIPTION", "RESOURCE GROUP", "SOURCE"},
                           std::move(rows), width, {1, 4});
    // The first number counts the matches and the second the whole catalogue, so the effect of the
    // filters is visible.
    c.out << '\n' << rules.size() << " of " << catalogue.rules().size() << " rules\n";
    // Counting from zero, the indexes 1 and 4 in the table call are NAME and SOURCE. If both are
    // dropped, the note begins "NAME and SOURCE left out"; joining with "and" reads well for up to
    // two names.
    if (!left_out.empty()) {
        std::string names;
        for (const auto& n : left_out)
            names += (names.empty() ? "" : " and ") + n;
        c.out << wrapped(names + " left out to fit the terminal; --json shows every column.", width)
              << '\n';
    }
    return 0;
}

} // namespace

// Each entry holds command, subcommand, usage text and handler. The second field fixes where
// arguments start: with an empty subcommand the handlers read from position 1, while the
// migration-report handlers read from position 2. Changing one means changing the other.
void add_migration_commands(std::vector<Command>& table) {
    table.push_back({"assess", "",
                     "assess PROJECT [--scenario different_subscription|same_sub_different_rg] "
                     "[--scope RG] [--json]",
                     assess});
    table.push_back({"migration-report", "generate", "migration-report generate PROJECT [--json]",
                     generate_report});
    table.push_back(
        {"migration-report", "show", "migration-report show PROJECT [--json]", show_report});
    table.push_back({"move-rules", "",
                     "move-rules [QUERY] [--classification VALUE] [--source curated|"
                     "microsoft-matrix] [--json]",
                     move_rules});
}

} // namespace vantrel::cli
