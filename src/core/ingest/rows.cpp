/*
 * Gives equal column lists one shared id and makes header names unique, so each row can store an
 * id in place of its names.
 */
#include "core/ingest/rows.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace vantrel::ingest {

std::uint32_t ColumnInterner::intern(std::vector<std::string> columns) {
    std::string key;
    for (const std::string& c : columns) {
        key += c;
        // The mark after each name keeps {"ab", "c"} and {"a", "bc"} from giving the same key.
        key.push_back('\x1F');
    }
    auto [it, inserted] =
        index_.try_emplace(std::move(key), static_cast<std::uint32_t>(set_.column_lists.size()));
    if (inserted) set_.column_lists.push_back(std::move(columns));
    return it->second;
}

std::vector<std::string> unique_header_names(const std::vector<std::string>& raw) {
    std::vector<std::string> out;
    out.reserve(raw.size());
    // Next suffix to try per base name; a name is taken once it is in `taken`.
    std::unordered_map<std::string, std::size_t> next_suffix;
    std::unordered_set<std::string> taken;
    for (const std::string& name : raw) {
        const std::string base = name.empty() ? "__EMPTY" : name;
        std::string chosen = base;
        if (taken.count(base)) {
            // The suffix counter is kept per base name, yet each candidate is still checked, since
            // a header may itself read "Name_1": "Name", "Name_1", "Name" gives "Name_2" last.
            std::size_t& n = next_suffix[base];
            if (n == 0) n = 1;
            do {
                chosen = base + "_" + std::to_string(n++);
            } while (taken.count(chosen));
        }
        taken.insert(chosen);
        out.push_back(std::move(chosen));
    }
    return out;
}

} // namespace vantrel::ingest
