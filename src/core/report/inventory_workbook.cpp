/*
 * Turns a project's stored resources, relationships and findings into a three-sheet workbook, and
 * saves that as an xlsx file. The resources are read first, because the other two sheets name them
 * through an id-to-label map built from that list. Column widths are fitted last, when the rows
 * and the tag columns are complete. The export function then renders the workbook to bytes, writes
 * them and records the export, with its stop checks placed before the write.
 */
#include "core/report/inventory_workbook.h"

#include "core/discovery/azure_type.h"
#include "core/error.h"
#include "core/host/host.h"
#include "core/host/save_export.h"
#include "core/ingest/tags.h"
#include "core/ingest/text.h"
#include "core/ingest/type_vocabulary.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace vantrel::report {

namespace {

constexpr double kMinWidth = 8;
constexpr double kMaxWidth = 60;

// An absent value becomes an empty cell.
std::string text_of(const std::optional<std::string>& value) {
    return value ? ingest::valid_utf8(*value) : std::string();
}

// Counts UTF-8 characters by skipping continuation bytes, those of the form 10xxxxxx, so "é"
// counts as one although it takes two bytes.
std::size_t characters(std::string_view s) {
    return static_cast<std::size_t>(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Wide enough for the header and the longest cell, within bounds a screen can show.
void fit_widths(host::XlsxSheet& sheet) {
    std::vector<std::size_t> longest(sheet.header.size());
    for (std::size_t c = 0; c < sheet.header.size(); ++c)
        longest[c] = characters(sheet.header[c]) + 3; // room for the filter button
    for (std::size_t r = 0; r < sheet.rows.size(); ++r) {
        const auto row = sheet.rows[r];
        // A row may be shorter than the header but must not be longer, since its cell index is
        // used directly on longest, which has one entry per header.
        for (std::size_t c = 0; c < row.size(); ++c)
            longest[c] = std::max(longest[c], characters(row[c]));
    }
    sheet.widths.clear();
    // The header "SKU" counts 3 + 3 = 6 and gets width 8; a cell of 100 characters asks for 102
    // and is held at 60.
    for (const auto n : longest)
        sheet.widths.push_back(std::clamp(static_cast<double>(n) + 2, kMinWidth, kMaxWidth));
}

// Joins the tags into one cell, such as "env: prod; owner: ops".
std::string tags_text(const ingest::Tags& tags) {
    std::string out;
    for (const auto& [key, value] : tags) {
        if (!out.empty()) out += "; ";
        out += key + ": " + value;
    }
    return out;
}

host::XlsxSheet resource_sheet(const std::vector<store::Resource>& resources) {
    host::XlsxSheet sheet;
    sheet.name = "Resources";
    sheet.header = {"Name",         "Type",     "Azure Type", "Resource Group",
                    "Subscription", "Location", "SKU",        "Azure Resource ID",
                    "Tags"};
    // Taken before tag columns are appended to the header, so fixed - 1 stays the index of the
    // "Tags" column.
    const std::size_t fixed = sheet.header.size();
    // Tag key to column index, shared by all the rows so that the same key lands in the same
    // column. Columns stand in the order their keys are first met.
    std::unordered_map<std::string, std::size_t> tag_column;
    // The label the resources table shows: a stored "Microsoft.KeyVault/vaults" is a key
    // vault, not "Other".
    ingest::EffectiveTypes effective;
    for (const auto& r : resources) {
        // The Azure type the row's id names (or a full type stored as such), never the short
        // key the label stands for: a reader takes "app-service" here for a type Azure has.
        const std::string type = ingest::valid_utf8(r.type);
        auto azure = r.azure_resource_id ? discovery::type_of_resource_id(*r.azure_resource_id)
                                         : std::nullopt;
        // Used when the id gave no type. The slash tells a full type from a short key, which
        // leaves the cell empty.
        if (!azure && type.find('/') != std::string::npos) azure = text::ascii_lower(type);
        std::vector<std::string> row{ingest::valid_utf8(r.name),
                                     ingest::type_display_or_other(effective.of(r.type)).label,
                                     azure ? ingest::valid_utf8(*azure) : std::string(),
                                     text_of(r.resource_group),
                                     text_of(r.subscription),
                                     text_of(r.location),
                                     text_of(r.sku),
                                     text_of(r.azure_resource_id),
                                     {}};
        if (r.tags) {
            // Tags that do not parse leave the "Tags" cell empty and add no columns.
            if (auto tags = ingest::parse_tags_text(ingest::valid_utf8(*r.tags))) {
                // Must come before the loop, which moves the values out of the parsed tags.
                row[fixed - 1] = tags_text(*tags);
                for (auto& [key, value] : *tags) {
                    auto it = tag_column.find(key);
                    if (it == tag_column.end()) {
                        // At the limit only unknown keys are skipped; going on with the loop still
                        // fills the columns of keys already known.
                        if (tag_column.size() == kMaxTagColumns) continue;
                        // The header's size is the index the new column gets from the push_back
                        // below: 9 for the first tag key.
                        it = tag_column.emplace(key, sheet.header.size()).first;
                        sheet.header.push_back("Tag: " + key);
                    }
                    // A row grows only as far as its own tags need, from 9 cells to 10 for the
                    // first tag column, so rows differ in length.
                    if (row.size() <= it->second) row.resize(it->second + 1);
                    row[it->second] = std::move(value);
                }
            }
        }
        sheet.rows.push_back(std::move(row));
    }
    return sheet;
}

// What the other sheets show for a resource id: its cleaned name and its display type.
struct ResourceLabel {
    std::string name, type;
};

host::XlsxSheet relationship_sheet(store::Store& store, const std::string& project_id,
                                   const std::unordered_map<std::string, ResourceLabel>& by_id) {
    host::XlsxSheet sheet;
    sheet.name = "Relationships";
    sheet.header = {"Source",    "Source Type", "Relationship", "Target", "Target Type",
                    "Direction", "Evidence",    "Confidence",   "Details"};
    const auto label = [&](const std::string& id) {
        const auto it = by_id.find(id);
        // An id without a listed resource stands in as its own name, with an empty type, so the
        // relationship is still exported.
        return it != by_id.end() ? it->second : ResourceLabel{ingest::valid_utf8(id), {}};
    };
    store.visit_project_relationships(project_id, [&](store::Relationship&& rel) {
        // label returns copies, so the moves below empty these locals and leave the map whole for
        // later rows.
        auto source = label(rel.source_resource_id);
        auto target = label(rel.target_resource_id);
        sheet.rows.push_back({std::move(source.name), std::move(source.type),
                              ingest::valid_utf8(rel.relationship_type), std::move(target.name),
                              std::move(target.type), ingest::valid_utf8(rel.direction),
                              ingest::valid_utf8(rel.evidence_type),
                              ingest::number_text(rel.confidence), text_of(rel.evidence_details)});
    });
    return sheet;
}

// The names of the resources a finding is about, from its stored list of ids.
std::string finding_resources(const std::optional<std::string>& ids,
                              const std::unordered_map<std::string, ResourceLabel>& by_id) {
    if (!ids) return {};
    // With exceptions turned off, malformed JSON yields a discarded value, which is not an array
    // and so gives an empty cell.
    const auto parsed = nlohmann::json::parse(*ids, nullptr, false);
    if (!parsed.is_array()) return {};
    std::string out;
    for (const auto& id : parsed) {
        if (!id.is_string()) continue;
        const auto it = by_id.find(id.get<std::string>());
        if (!out.empty()) out += "; ";
        // As on the relationship sheet, an id missing from the map is shown itself.
        out += it != by_id.end() ? it->second.name : ingest::valid_utf8(id.get<std::string>());
    }
    return out;
}

host::XlsxSheet finding_sheet(const std::vector<store::Finding>& findings,
                              const std::unordered_map<std::string, ResourceLabel>& by_id) {
    host::XlsxSheet sheet;
    sheet.name = "Findings";
    sheet.header = {"Severity", "Title", "Type", "Category", "Description", "Resources"};
    for (const auto& f : findings)
        sheet.rows.push_back({ingest::valid_utf8(f.severity), ingest::valid_utf8(f.title),
                              ingest::valid_utf8(f.finding_type), text_of(f.category),
                              text_of(f.description), finding_resources(f.resource_ids, by_id)});
    return sheet;
}

} // namespace

host::XlsxWorkbook inventory_workbook(store::Store& store, const std::string& project_id) {
    // Each list is let go once its sheet is made, so the peak is the largest sheet with its
    // rows rather than every list at once.
    std::unordered_map<std::string, ResourceLabel> by_id;
    host::XlsxWorkbook book;
    {
        const auto resources = store.list_resource_fields(project_id);
        // Resources are required: a project holding only findings or relationships is refused too.
        if (resources.empty()) throw Error(std::string(kNoResourcesToExport));
        by_id.reserve(resources.size());
        ingest::EffectiveTypes effective;
        for (const auto& r : resources)
            by_id.emplace(r.id,
                          ResourceLabel{ingest::valid_utf8(r.name),
                                        ingest::type_display_or_other(effective.of(r.type)).label});
        book.sheets.push_back(resource_sheet(resources));
    }
    // The order of these calls is the order of the sheets in the workbook.
    book.sheets.push_back(relationship_sheet(store, project_id, by_id));
    book.sheets.push_back(finding_sheet(store.list_findings(project_id), by_id));
    // Fitting has to wait until here, as resource_sheet adds header columns while it is still
    // adding rows.
    for (auto& sheet : book.sheets)
        fit_widths(sheet);
    return book;
}

ExportOutcome export_inventory_xlsx(store::Store& store, host::Host& host,
                                    const std::string& project_id, const std::string& path,
                                    const TaskControl& control) {
    const auto book = inventory_workbook(store, project_id);
    control.throw_if_stopped();
    const std::string bytes = host.build_xlsx(book);
    // The last point at which a stop takes effect; past it the file is written and recorded.
    control.throw_if_stopped();
    host::save_export(host, path, bytes);
    // Comes after the save, so a save that throws leaves no entry in the history.
    store.record_export(project_id, "xlsx", path);
    return {path, bytes.size(), 0, {}};
}

} // namespace vantrel::report
