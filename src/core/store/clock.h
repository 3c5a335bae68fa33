// New row ids and store timestamps, the two values every insert of the data layer needs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantrel::store {

// A random version-4 UUID in canonical lower-case form, from a cryptographic source.
std::string new_id();

// `count` such ids in ascending text order. A bulk insert that hands them out in order
// appends to the id index instead of touching a random page of it per row.
std::vector<std::string> new_ids_ascending(std::size_t count);

// The current UTC time as "YYYY-MM-DD HH:MM:SS": text order is time order and the
// first seven characters are the month.
std::string now_timestamp();

} // namespace vantrel::store
