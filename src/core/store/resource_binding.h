// Binds one inventory row to an INSERT naming the resources columns in table order, from
// `id` to `raw_data`, then the creation time ($14, used for both timestamps). No bound text
// is copied: every string must outlive the statement's next step.
#pragma once

#include "core/store/records.h"

#include <string>

namespace SQLite {
class Statement;
}

namespace vantrel::store {

void bind_resource(SQLite::Statement& st, const std::string& id, const std::string& project_id,
                   const OptText& data_source_id, const NewResource& r, const std::string& now);

} // namespace vantrel::store
