// The inventory as an Excel workbook: a sheet of resources with their columns and tags, a
// sheet of relationships and a sheet of findings, saved through the registered export write.
#pragma once

#include "core/host/models.h"
#include "core/report/export_files.h"
#include "core/task.h"

#include <string>
#include <string_view>

namespace vantrel::report {

inline constexpr std::string_view kNoResourcesToExport =
    "No resources to export. Upload data or run an Azure discovery first.";

// Tag keys beyond this many still appear in the "Tags" column, just not as columns of their own.
inline constexpr std::size_t kMaxTagColumns = 200;

// Throws kNoResourcesToExport when the project has no resources.
host::XlsxWorkbook inventory_workbook(store::Store& store, const std::string& project_id);

// Recorded in the export history with the format "xlsx".
ExportOutcome export_inventory_xlsx(store::Store& store, host::Host& host,
                                    const std::string& project_id, const std::string& path,
                                    const TaskControl& control);

} // namespace vantrel::report
