#include "core/ingest/pipeline.h"

#include "core/error.h"
#include "core/ingest/resource_channel.h"
#include "core/project_lock.h"
#include "core/settings/import_limit.h"
#include "core/store/bulk_replacement.h"
#include "core/store/busy.h"
#include "core/store/savepoint.h"
#include "core/store/store.h"
#include "core/text/strings.h"

#include <SQLiteCpp/Database.h>

#include <exception>
#include <future>
#include <optional>
#include <utility>

namespace vantrel::ingest {

namespace {

std::optional<std::string> nonempty(std::string_view s) {
    const std::string_view t = text::trim(s);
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

// Converts each parsed resource into its stored row on the parsing thread and hands it on.
class ChannelSink final : public ResourceSink {
public:
    ChannelSink(ResourceChannel& channel, const std::string& project_id)
        : channel_(channel), project_id_(project_id) {}
    void expect(std::size_t at_most) override { channel_.expect(at_most); }
    void take(ParsedResource&& r) override {
        channel_.push(to_new_resource(std::move(r), project_id_));
    }

private:
    ResourceChannel& channel_;
    const std::string& project_id_;
};

// Memory only: runs beside the replacement on the connection's thread (see import_file).
StreamSummary parse_into(ResourceChannel& channel, const std::string& project_id,
                         const std::string& file_name, std::string_view bytes,
                         const XlsReader& read_xls) {
    ChannelSink sink(channel, project_id);
    try {
        StreamSummary summary = stream_inventory_file(file_name, bytes, read_xls, sink);
        channel.close();
        return summary;
    } catch (const Error& e) {
        channel.close();
        throw Refusal(std::string(e.what()) + std::string(kNotModified), ErrorCode::InvalidInput);
    } catch (...) {
        channel.close();
        throw;
    }
}

// Lets the parsing thread run to its end whichever way the connection's side leaves.
struct AbandonOnExit {
    ResourceChannel& channel;
    ~AbandonOnExit() { channel.abandon(); }
};

} // namespace

ImportReport import_file(store::Store& store, const std::string& project_id,
                         const std::string& file_name, std::string_view bytes,
                         const XlsReader& read_xls, const Notify& notify) {
    if (!store.find_project(project_id)) throw project_not_found();
    // Every front door passes through here, so a file that slipped past its picker check
    // (or grew after it) is still held to the configured figure.
    const int max_mb = import_max_mb(store);
    if (static_cast<std::int64_t>(bytes.size()) > settings::megabytes_to_bytes(max_mb))
        throw Refusal(too_large_text(file_name, max_mb), ErrorCode::InvalidInput);
    ProjectLock lock(project_id, store.database().getFilename());

    // The file is parsed on a side thread while this thread, which owns the connection,
    // begins the replacement, removes the previous rows and inserts the new ones as they
    // come: a few batches of rows are in memory at a time, never the whole inventory. Only
    // when the whole file has been read is the replacement committed, so a file that
    // cannot be parsed (even late in the file) still wins over a failed removal or insert,
    // and leaves the project as it was.
    ResourceChannel channel;
    auto parsing = std::async(std::launch::async, [&] {
        return parse_into(channel, project_id, file_name, bytes, read_xls);
    });
    const AbandonOnExit abandon_on_exit{channel};
    const std::string kind = file_kind(file_name);
    const auto size = static_cast<std::int64_t>(bytes.size());
    ImportReport report;
    std::optional<store::BulkReplacement> replacement;
    std::exception_ptr failure;
    try {
        replacement.emplace(store.database());
        report.replaced = store.get_project(project_id).resource_count;
        store.reset_project_data(project_id);
        if (const store::NewResource* first = channel.next()) {
            report.data_source = store.create_data_source(project_id, kind, file_name, size);
            report.imported = store.import_resources(
                project_id, report.data_source.id,
                [&, first]() mutable {
                    return first ? std::exchange(first, nullptr) : channel.next();
                },
                channel.expected());
        }
    } catch (...) {
        failure = std::current_exception();
    }
    channel.abandon();

    StreamSummary parsed;
    try {
        parsed = parsing.get();
    } catch (...) {
        replacement.reset();
        throw;
    }
    if (parsed.skipped_rows_warning && notify)
        notify(NoticeKind::Warning, *parsed.skipped_rows_warning);
    if (parsed.resources == 0) {
        replacement.reset();
        throw Refusal("No resources found in " + file_name +
                          ". Check that the file has a header row plus at least one data row." +
                          std::string(kNotModified),
                      ErrorCode::InvalidInput);
    }
    if (parsed.duplicates_skipped && notify)
        notify(NoticeKind::Info, duplicates_message(parsed.duplicates_skipped));

    try {
        if (failure) std::rethrow_exception(failure);
        replacement->commit();
        replacement.reset();
    } catch (const std::exception& e) {
        // The whole replacement is rolled back; the attempt is still on record.
        replacement.reset();
        const bool busy = store::is_busy(e);
        const std::string message = busy ? store::kDatabaseBusy : e.what();
        record_failed_source(store, project_id, kind, file_name, size, message);
        if (busy) throw Refusal(message, ErrorCode::Busy);
        throw Error(message, error_code_of(e));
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
