// New row ids and store timestamps, the two values every insert of the data layer needs.
#pragma once

#include <string>

namespace vantrel::store {

// A random version-4 UUID in canonical lower-case form, from a cryptographic source.
std::string new_id();

// The current UTC time as "YYYY-MM-DD HH:MM:SS": text order is time order and the
// first seven characters are the month.
std::string now_timestamp();

} // namespace vantrel::store
