/*
 * Turns an assessment into CSV text, either from a result in hand or from the project's latest
 * stored document, which is parsed first. Every cell, headers included, passes through the same
 * guard and quoting, so list texts joined with "; " need no escaping of their own.
 */
#include "core/migration/migration_csv.h"

#include "core/error.h"
#include "core/ingest/type_vocabulary.h"
#include "core/migration/assessment_json.h"
#include "core/migration/classification.h"
#include "core/store/store.h"

namespace vantrel::migration {

namespace {

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const auto& s : items) {
        if (!out.empty()) out += "; ";
        out += s;
    }
    return out;
}

} // namespace

std::string csv_cell(std::string_view value) {
    std::string cell;
    // The guard comes before quoting so that the apostrophe ends up inside the quotes: =A1,B1
    // becomes '=A1,B1 and then "'=A1,B1".
    if (!value.empty() &&
        std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos)
        cell += '\'';
    cell += value;
    if (cell.find_first_of("\",\n\r") == std::string::npos) return cell;
    std::string quoted = "\"";
    for (char c : cell) {
        // A quote inside a quoted cell is doubled, as CSV readers expect.
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

std::string assessment_csv(const AssessmentResult& result) {
    std::string out;
    auto row = [&out](std::initializer_list<std::string_view> cells) {
        if (!out.empty()) out += '\n';
        bool first = true;
        for (auto c : cells) {
            if (!first) out += ',';
            first = false;
            out += csv_cell(c);
        }
    };
    row({"Resource Name", "Resource Type", "Classification", "Dependency Group", "Prerequisites",
         "Limitations", "Notes"});
    // The cells are views, some of temporary strings; those live until the call ends, so row must
    // copy them and not keep them.
    for (const auto& r : result.resources)
        row({r.resource_name, ingest::effective_type(r.resource_type),
             short_label(r.classification), r.dependency_group_id.value_or(""),
             joined(r.prerequisites), joined(r.limitations), joined(r.manual_review_notes)});
    return out;
}

std::string latest_assessment_csv(store::Store& store, const std::string& project_id) {
    const auto latest = store.latest_assessment(project_id);
    // A missing assessment and an unreadable one both end as nullopt and give the same error.
    const auto parsed = latest ? parse_assessment(latest->assessment_data) : std::nullopt;
    if (!parsed) throw Error(std::string(kNoAssessment));
    return assessment_csv(*parsed);
}

} // namespace vantrel::migration
