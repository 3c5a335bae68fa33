// Importing the inventory file a user offered, as the upload screen (drop zone and picker)
// and `vantrel-cli import` both do it: the picker's rules over the offered paths, then
// reading the accepted file through the host and the import pipeline that replaces the
// project's data. The screen runs the quick first step at once and the second on a worker.
#pragma once

#include "core/ingest/pipeline.h"
#include "core/task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::host {
class Host;
}

namespace vantrel::ingest {

struct PickedFile {
    std::string path, name;
    std::int64_t size = 0;
};

struct Pick {
    std::vector<std::string> rejections; // error texts, in order
    std::optional<PickedFile> accepted;
    int max_mb = 0; // the configured size limit the rules applied
};

// The picker's rules (one file, a known type, the "import_max_mb" size limit read from the
// store). Throws vantrel::Refusal when the one offered path is not a readable file.
Pick pick_offered_files(store::Store& store, host::Host& host,
                        const std::vector<std::string>& paths);

// Reads (at most the configured limit) and imports the accepted file. Failures the user should read
// as they are (an unreadable or unparseable file, a busy project) throw vantrel::Refusal; a storage
// failure throws vantrel::Error with the database's text.
ImportReport import_picked_file(store::Store& store, host::Host& host,
                                const std::string& project_id, const PickedFile& file,
                                const Notify& notify = {}, const TaskControl& control = {});

// Both steps: the picker's refusals reach `notify` as NoticeKind::Error first; nothing is
// imported (and nothing returned) when every file was refused.
std::optional<ImportReport> import_offered_files(store::Store& store, host::Host& host,
                                                 const std::string& project_id,
                                                 const std::vector<std::string>& paths,
                                                 const Notify& notify = {},
                                                 const TaskControl& control = {});

} // namespace vantrel::ingest
