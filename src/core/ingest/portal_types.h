// The portal's own names for resource types that the short vocabulary folds together
// ("App Service plan" and "App Service" are both "app-service"), so a row exported with a
// friendly type can still be judged as the Azure type it names.
#pragma once

#include <optional>
#include <string_view>

namespace vantrel::ingest {

// The Azure type (lower-case) a portal type name stands for, compared without regard to
// case or surrounding spaces; nothing for names the table does not hold.
std::optional<std::string_view> azure_type_of_portal_name(std::string_view name);

} // namespace vantrel::ingest
