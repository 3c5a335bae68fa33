// Which Azure types the deep scan inspects: the inspector registry, the api-version used to
// fetch each type's document, and the evidence category of an inspected type.
#pragma once

#include "core/discovery/inspector.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::discovery {

// The inspector registered for an Azure type in any letter case, or null.
const Inspector* find_inspector(std::string_view azure_type);
bool has_inspector(std::string_view azure_type);
// Every registered type, lower-case, sorted.
std::vector<std::string> registered_types();

// The api-version of the details request for an Azure type in any letter case.
std::optional<std::string> api_version_for(std::string_view azure_type);

// A type is inspected only when it has both an api-version and an inspector.
bool is_inspectable(std::string_view azure_type);

// "networking", "compute", "storage", "platform" or "general".
std::string evidence_category(std::string_view azure_type);

// An evidence row's value: texts as they are, true/false, numbers in their shortest form;
// null for null, objects, arrays and empty texts.
std::optional<std::string> evidence_value(const Json& value);

} // namespace vantrel::discovery
