// Turns a resource as Resource Manager listed it into the row a project stores.
#pragma once

#include "core/host/models.h"
#include "core/store/records.h"

#include <string>

namespace vantrel::discovery {

// `subscription_name` is the listing subscription's display name; when it is empty the
// subscription id is read from the resource id.
store::NewResource to_resource_row(const host::AzureResource& resource,
                                   const std::string& subscription_name,
                                   const std::string& project_id);

} // namespace vantrel::discovery
