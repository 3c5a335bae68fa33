// How the diagram names and draws things: icon paths per resource type, edge styles by
// evidence and confidence, relationship and container captions, confidence colours.
#pragma once

#include "core/topology/document.h"

#include <string>
#include <string_view>

namespace vantrel::topology {

inline constexpr const char* kIconRoot = "/icons/azure/Icons/";
inline constexpr const char* kGenericIcon = "general/10001-icon-service-All-Resources.svg";

// "/icons/azure/Icons/<category>/<file>.svg" for a normalised type, the generic icon else.
std::string icon_path(std::string_view normalised_type);

// True for the normalised types that have an icon of their own.
bool has_own_icon(std::string_view normalised_type);

EdgeStyle edge_style(std::string_view evidence_type, double confidence);

// "connects_to" -> "connects to"; unknown types as they are.
std::string relationship_caption(std::string_view type);

// "Resource Group" for "resource-group", etc.; the raw type otherwise.
std::string container_caption(std::string_view container_type);

// Border colour of a resource node by confidence: confirmed emerald, inferred amber, any
// other value red.
std::string confidence_colour(std::string_view confidence);

} // namespace vantrel::topology
