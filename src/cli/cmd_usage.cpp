// usage: token consumption by month, or one month by operation, project and model.
#include "cli/command.h"
#include "core/error.h"
#include "core/store/records_json.h"
#include "core/store/store.h"

#include <cctype>
#include <ostream>

namespace vantrel::cli {

namespace {

// A month is exactly seven characters with a dash at index 4, digits elsewhere and a last part
// from 01 to 12. "2024-07" passes, "2024-7" fails on length and "2024-13" on range; the year
// itself has no range check.
bool is_month(const std::string& s) {
    if (s.size() != 7 || s[4] != '-') return false;
    // The cast matters because std::isdigit is undefined for negative values, which a plain char
    // can hold for non-ASCII input.
    for (size_t i = 0; i < s.size(); ++i)
        if (i != 4 && !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    // Both characters are known digits by now, so "07" gives 0 * 10 + 7 = 7.
    const int month = (s[5] - '0') * 10 + (s[6] - '0');
    return month >= 1 && month <= 12;
}

// Only an absent text gets the fallback; one that is set but empty comes back empty.
std::string or_text(const store::OptText& s, const char* fallback) {
    return s ? *s : fallback;
}

int usage(Context& c) {
    const auto month = c.args.option("month");
    if (!month) {
        const auto rows = c.store.usage_by_month();
        if (c.json) {
            c.out << store::to_json_array(rows).dump(2) << '\n';
            return 0;
        }
        std::vector<std::vector<std::string>> table;
        for (const auto& r : rows)
            table.push_back({r.month, std::to_string(r.calls), std::to_string(r.prompt_tokens),
                             std::to_string(r.completion_tokens), std::to_string(r.total_tokens)});
        print_table(c.out, {"MONTH", "CALLS", "PROMPT", "COMPLETION", "TOTAL"}, table,
                    "No token usage recorded yet.");
        return 0;
    }
    // Checked before the month reaches a query. The Error travels up to run(), which prints it and
    // exits with 1.
    if (!is_month(*month)) throw Error("--month takes a month as YYYY-MM");
    const auto ops = c.store.usage_by_operation(*month);
    // An empty operation list is taken to mean the month has no usage, so the other two queries
    // are skipped. JSON output goes on regardless, so that a script gets the same four keys for
    // every valid month.
    if (!c.json && ops.empty()) {
        c.out << "No token usage recorded in " << *month << ".\n";
        return 0;
    }
    const auto projects = c.store.usage_by_project(*month);
    const auto models = c.store.usage_by_model(*month);
    if (c.json) {
        store::Json j{{"month", *month},
                      {"by_operation", store::to_json_array(ops)},
                      {"by_project", store::to_json_array(projects)},
                      {"by_model", store::to_json_array(models)}};
        c.out << j.dump(2) << '\n';
        return 0;
    }
    // One buffer serves all three tables and has to be cleared between them, or the project table
    // would repeat the operation rows.
    std::vector<std::vector<std::string>> rows;
    for (const auto& r : ops)
        rows.push_back({r.operation, std::to_string(r.calls), std::to_string(r.total_tokens)});
    c.out << "By operation (" << *month << ")\n";
    print_table(c.out, {"OPERATION", "CALLS", "TOTAL"}, rows);
    rows.clear();
    for (const auto& r : projects)
        rows.push_back({or_text(r.project_name, "(deleted or no project)"), std::to_string(r.calls),
                        std::to_string(r.total_tokens)});
    c.out << "\nBy project\n";
    print_table(c.out, {"PROJECT", "CALLS", "TOTAL"}, rows);
    rows.clear();
    for (const auto& r : models)
        rows.push_back({or_text(r.provider, "-"), or_text(r.model, "-"), std::to_string(r.calls),
                        std::to_string(r.prompt_tokens), std::to_string(r.completion_tokens),
                        std::to_string(r.total_tokens)});
    c.out << "\nBy model\n";
    print_table(c.out, {"PROVIDER", "MODEL", "CALLS", "PROMPT", "COMPLETION", "TOTAL"}, rows);
    return 0;
}

} // namespace

// The empty action makes find_command match on the group alone.
void add_usage_commands(std::vector<Command>& table) {
    table.push_back({"usage", "", "usage [--month YYYY-MM] [--json]", usage});
}

} // namespace vantrel::cli
