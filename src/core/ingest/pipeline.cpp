#include "core/ingest/pipeline.h"

#include "core/error.h"
#include "core/ingest/text.h"
#include "core/project_lock.h"
#include "core/settings/import_limit.h"
#include "core/store/bulk_replacement.h"
#include "core/store/busy.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"

#include <SQLiteCpp/Database.h>

#include <exception>
#include <future>
#include <optional>

namespace vantrel::ingest {

namespace {

std::optional<std::string> nonempty(std::string_view s) {
    const std::string_view t = trim(s);
    if (t.empty()) return std::nullopt;
    return std::string(t);
}

void record_failed_source(store::Store& store, const std::string& project_id,
                          const std::string& kind, const std::string& file_name, std::int64_t size,
                          const std::string& message) {
    try {
        store::Savepoint tx(store.database());
        const auto ds = store.create_data_source(project_id, kind, file_name, size);
        store.mark_data_source(ds.id, "failed", message);
        tx.commit();
    } catch (...) {
        // The import's own failure is what the user is told about.
    }
}

} // namespace

std::string duplicates_message(std::size_t n) {
    return std::to_string(n) + (n == 1 ? " duplicate" : " duplicates") +
           " skipped (same Azure resource ID).";
}

store::NewResource to_new_resource(ParsedResource&& r, const std::string& project_id) {
    store::NewResource row;
    row.project_id = project_id;
    row.properties = properties_json(r);
    row.raw_data = raw_data_json(r);
    row.name = std::move(r.name);
    row.type = std::move(r.type);
    row.resource_group = std::move(r.resource_group);
    row.subscription = std::move(r.subscription);
    row.location = std::move(r.location);
    row.sku = std::move(r.sku);
    row.azure_resource_id = std::move(r.azure_resource_id);
    if (r.tags) row.tags = tags_json(*r.tags);
    return row;
}

int import_max_mb(store::Store& store) {
    return settings::import_max_mb(store.get_settings());
}

namespace {

struct ParsedRows {
    ParseResult parsed; // its resources moved into `rows`
    std::vector<store::NewResource> rows;
};

// Memory only: runs beside the replacement's first statements (see import_file).
ParsedRows parse_rows(const std::string& project_id, const std::string& file_name,
                      std::string_view bytes, const XlsReader& read_xls) {
    ParsedRows out;
    try {
        out.parsed = parse_inventory_file(file_name, bytes, read_xls);
    } catch (const Error& e) {
        throw Refusal(std::string(e.what()) + std::string(kNotModified));
    }
    out.rows.reserve(out.parsed.resources.size());
    for (ParsedResource& r : out.parsed.resources)
        out.rows.push_back(to_new_resource(std::move(r), project_id));
    return out;
}

} // namespace

ImportReport import_file(store::Store& store, const std::string& project_id,
                         const std::string& file_name, std::string_view bytes,
                         const XlsReader& read_xls, const Notify& notify) {
    if (!store.find_project(project_id)) throw Error("Project not found");
    // Every front door passes through here, so a file that slipped past its picker check
    // (or grew after it) is still held to the configured figure.
    const int max_mb = import_max_mb(store);
    if (static_cast<std::int64_t>(bytes.size()) > settings::megabytes_to_bytes(max_mb))
        throw Refusal(too_large_text(file_name, max_mb));
    ProjectLock lock(project_id, store.database().getFilename());

    // Removing the previous rows takes about as long as parsing the file, and the two share
    // nothing: the file is parsed on a side thread while this thread, which owns the
    // connection, begins the replacement and removes them. A file that cannot be parsed
    // still wins over a failed removal, and the removal is rolled back.
    auto parsing = std::async(std::launch::async,
                              [&] { return parse_rows(project_id, file_name, bytes, read_xls); });
    const std::string kind = file_kind(file_name);
    const auto size = static_cast<std::int64_t>(bytes.size());
    ImportReport report;
    std::optional<store::BulkReplacement> replacement;
    std::exception_ptr failure;
    try {
        replacement.emplace(store.database());
        report.replaced = store.get_project(project_id).resource_count;
        store.reset_project_data(project_id);
    } catch (...) {
        failure = std::current_exception();
        replacement.reset();
    }

    ParsedRows parsed = parsing.get();
    if (parsed.parsed.skipped_rows_warning && notify)
        notify(NoticeKind::Warning, *parsed.parsed.skipped_rows_warning);
    if (parsed.rows.empty()) {
        throw Refusal("No resources found in " + file_name +
                      ". Check that the file has a header row plus at least one data row." +
                      std::string(kNotModified));
    }
    if (parsed.parsed.duplicates_skipped && notify)
        notify(NoticeKind::Info, duplicates_message(parsed.parsed.duplicates_skipped));

    try {
        if (failure) std::rethrow_exception(failure);
        report.data_source = store.create_data_source(project_id, kind, file_name, size);
        report.imported = store.import_resources(project_id, report.data_source.id, parsed.rows);
        replacement->commit();
        replacement.reset();
    } catch (const std::exception& e) {
        // The whole replacement is rolled back; the attempt is still on record.
        replacement.reset();
        const bool busy = store::is_busy(e);
        const std::string message = busy ? store::kDatabaseBusy : e.what();
        record_failed_source(store, project_id, kind, file_name, size, message);
        if (busy) throw Refusal(message);
        throw Error(message);
    }
    report.data_source.status = "parsed";
    report.data_source.record_count = report.imported;
    report.message = "Parsed " + std::to_string(report.imported) + " resources from " + file_name;
    return report;
}

store::Resource add_manual_resource(store::Store& store, const std::string& project_id,
                                    const ManualResource& input) {
    const auto name = nonempty(input.name);
    const auto type = nonempty(input.type);
    if (!name) throw Error("Resource name is required");
    if (!type) throw Error("Resource type is required");
    ProjectLock lock(project_id, store.database().getFilename());
    store::NewResource row;
    row.project_id = project_id;
    row.name = *name;
    row.type = *type;
    row.resource_group = nonempty(input.resource_group);
    row.subscription = nonempty(input.subscription);
    row.location = nonempty(input.location);
    row.sku = nonempty(input.sku);
    return store.add_resource(row);
}

void clear_project_data(store::Store& store, const std::string& project_id) {
    ProjectLock lock(project_id, store.database().getFilename());
    store.reset_project_data(project_id);
}

} // namespace vantrel::ingest
