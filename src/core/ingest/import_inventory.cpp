/*
 * Applies the picker's rules to the offered paths, then reads the accepted file through the host
 * and hands its bytes to import_file. import_offered_files chains the two steps; a caller may also
 * run them apart, passing the PickedFile from the first to the second. Both steps turn the host's
 * errors into Refusal with text and code kept.
 */
#include "core/ingest/import_inventory.h"

#include "core/host/host.h"
#include "core/settings/import_limit.h"

#include <filesystem>

namespace vantrel::ingest {

Pick pick_offered_files(store::Store& store, host::Host& host,
                        const std::vector<std::string>& paths) {
    std::vector<OfferedFile> offered;
    offered.reserve(paths.size());
    for (const std::string& path : paths)
        offered.push_back({std::filesystem::path(path).filename().string(), 0});
    try {
        // Only a single file is checked for size; several are refused as they stand.
        if (paths.size() == 1) offered.front().size = host.input_file_size(paths.front());
    } catch (const Refusal&) {
        // Caught ahead of Error so that a Refusal from the host passes on as it is.
        throw;
    } catch (const Error& e) {
        throw Refusal(e.what(), e.code());
    }
    Pick pick;
    pick.max_mb = import_max_mb(store);
    PickerOutcome checked = check_offered_files(offered, pick.max_mb);
    pick.rejections = std::move(checked.rejections);
    // The rules take one file at a time, so an accepted file is the one at the front.
    if (checked.accepted)
        pick.accepted = PickedFile{paths.front(), checked.accepted->name, checked.accepted->size};
    return pick;
}

ImportReport import_picked_file(store::Store& store, host::Host& host,
                                const std::string& project_id, const PickedFile& file,
                                const Notify& notify, const TaskControl& control) {
    control.report("Reading " + file.name + "...");
    std::string bytes;
    try {
        // The limit is read from the store again, so a setting changed since the pick applies to
        // this read.
        bytes = host.read_input_file(file.path, settings::megabytes_to_bytes(import_max_mb(store)));
    } catch (const Error& e) {
        throw Refusal(e.what(), e.code());
    }
    // import_file is not given `control`, so this is the last check for a stop before the import
    // starts.
    control.throw_if_stopped();
    control.report("Importing " + file.name + "...");
    return import_file(
        store, project_id, file.name, bytes,
        [&host](std::string_view workbook) { return host.read_xls(workbook); }, notify);
}

std::optional<ImportReport> import_offered_files(store::Store& store, host::Host& host,
                                                 const std::string& project_id,
                                                 const std::vector<std::string>& paths,
                                                 const Notify& notify, const TaskControl& control) {
    const Pick pick = pick_offered_files(store, host, paths);
    for (const std::string& rejection : pick.rejections)
        if (notify) notify(NoticeKind::Error, rejection);
    if (!pick.accepted) return std::nullopt;
    return import_picked_file(store, host, project_id, *pick.accepted, notify, control);
}

} // namespace vantrel::ingest
