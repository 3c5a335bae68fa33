#include "core/settings/import_limit.h"

#include "core/error.h"

namespace vantrel::settings {

int parse_import_max_mb(const std::string& value) {
    const bool digits = !value.empty() && value.size() <= 4 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    const int figure = digits ? std::stoi(value) : 0;
    if (figure < 1 || figure > kLargestImportMaxMb)
        throw Error("import_max_mb must be a whole number of MB from 1 to 1024");
    return figure;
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
