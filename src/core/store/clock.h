// New row ids and store timestamps, the two values every insert of the data layer needs.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace vantrel::store {

// A random version-4 UUID in canonical lower-case form, from a cryptographic source.
std::string new_id();

// `count` such ids in ascending text order. A bulk insert that hands them out in order
// appends to the id index instead of touching a random page of it per row.
std::vector<std::string> new_ids_ascending(std::size_t count);

// The same handed out one at a time, for an insert that knows only an upper bound of its
// rows: the first `count` ids ascend; any beyond are plain new ids. Ids left unused are the
// highest ones, so a generous bound only narrows the range the used ids fall in.
class AscendingIds {
public:
    explicit AscendingIds(std::size_t count);
    std::string next();

private:
    std::vector<std::array<unsigned char, 16>> bytes_; // sorted
    std::size_t used_ = 0;
};

// The current UTC time as "YYYY-MM-DD HH:MM:SS": text order is time order and the
// first seven characters are the month.
std::string now_timestamp();

} // namespace vantrel::store
