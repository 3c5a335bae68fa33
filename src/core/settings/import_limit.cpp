/*
 * Reads the import size limit through one check used in two ways: a strict parse that throws on a
 * bad figure, and a lookup in the settings map that turns that error into the default.
 */
#include "core/settings/import_limit.h"

#include "core/error.h"
#include "core/settings/whole_number.h"

namespace vantrel::settings {

int parse_import_max_mb(const std::string& value) {
    const auto figure = whole_number(value, 1, kLargestImportMaxMb);
    if (!figure) throw Error("import_max_mb must be a whole number of MB from 1 to 1024");
    return *figure;
}

int import_max_mb(const std::map<std::string, std::string>& settings) {
    auto it = settings.find(kImportMaxMbKey);
    if (it == settings.end()) return kDefaultImportMaxMb;
    try {
        return parse_import_max_mb(it->second);
    } catch (const Error&) {
        return kDefaultImportMaxMb;
    }
}

} // namespace vantrel::settings
