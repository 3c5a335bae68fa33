// Recovers a resource row's Azure type ("microsoft.sql/servers/databases") from what was
// stored at import or discovery: the deep scan picks inspectable rows by it and the move
// assessment looks rows up in the move-support catalogue by it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel::store {
struct Resource;
}

namespace vantrel::discovery {

// Looks in `raw_data`, then in `properties` (each a JSON text; invalid JSON or a non-object
// is passed over). Lower-cased, or nothing when neither names a type.
std::optional<std::string> extract_azure_type(const std::optional<std::string>& raw_data,
                                              const std::optional<std::string>& properties);
std::optional<std::string> extract_azure_type(const store::Resource& row);
// The same over texts that are not owned, for passes that read rows in place.
std::optional<std::string> extract_azure_type_of(std::optional<std::string_view> raw_data,
                                                 std::optional<std::string_view> properties);
// The Azure type an Azure resource id names (lower-case), nothing for an id without a
// provider part.
std::optional<std::string> type_of_resource_id(const std::string& id);

// The text of the type member of `raw_data` as it was written ("SQL server" from a portal
// export), trimmed; nothing without one.
std::optional<std::string> type_text_of(std::optional<std::string_view> raw_data);

// The Azure type a row itself names: extract_azure_type_of, else the type a portal type
// name (its stored `type` or its raw type member) stands for; nothing when it names none.
std::optional<std::string> named_azure_type(std::string_view type,
                                            std::optional<std::string_view> raw_data,
                                            std::optional<std::string_view> properties);

} // namespace vantrel::discovery
