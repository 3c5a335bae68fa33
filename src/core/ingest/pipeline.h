// The import pipeline: parse first, then replace the project's data with the file's
// resources in one transaction, so a failure at any step leaves the project as it was.
#pragma once

#include "core/ingest/file_import.h"
#include "core/store/records.h"

#include <functional>
#include <string>
#include <string_view>

namespace vantrel::store {
class Store;
}

namespace vantrel::ingest {

inline constexpr std::string_view kNotModified = " Existing project data was not modified.";

enum class NoticeKind { Error, Warning, Info };
using Notify = std::function<void(NoticeKind, const std::string&)>;

struct ImportReport {
    std::int64_t imported = 0;
    std::int64_t replaced = 0; // the project's resources before the import, now gone
    std::string message;       // "Parsed <n> resources from <file name>"
    store::DataSource data_source;
};

// "<n> duplicate(s) skipped (same Azure resource ID)."
std::string duplicates_message(std::size_t n);

// The row to store for a parsed resource; the resource's texts are moved into it.
store::NewResource to_new_resource(ParsedResource&& r, const std::string& project_id);

// The configured import size limit in MB (the "import_max_mb" setting, 10 by default).
int import_max_mb(store::Store& store);

// Imports one file into a project, replacing its data. A file larger than the configured
// limit is refused with the picker's text before it is parsed. Notices (the skipped-rows
// warning, the duplicates information) go to `notify` as they arise. Parse failures and
// files without rows throw vantrel::Refusal with the user-facing text ending in
// kNotModified; a
// storage failure throws the database's text after the data source is recorded "failed".
ImportReport import_file(store::Store& store, const std::string& project_id,
                         const std::string& file_name, std::string_view bytes,
                         const XlsReader& read_xls, const Notify& notify = {});

// The manual entry form's input.
struct ManualResource {
    std::string name, type;
    std::string resource_group, subscription, location, sku;
};

// Appends one resource by hand (no data source); refused while an import runs.
store::Resource add_manual_resource(store::Store& store, const std::string& project_id,
                                    const ManualResource& input);

// Removes the project's data ("Clear & Re-discover"); refused while an import runs.
void clear_project_data(store::Store& store, const std::string& project_id);

} // namespace vantrel::ingest
