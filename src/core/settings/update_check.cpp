/*
 * Parsing accepts exactly "true" or "false", while reading treats everything but a stored "false"
 * as on, so a damaged value never throws.
 */
#include "core/settings/update_check.h"

#include "core/error.h"

namespace vantrel::settings {

bool parse_update_check_on_start(const std::string& value) {
    if (value == "true") return true;
    if (value == "false") return false;
    throw Error("update_check_on_start must be true or false");
}

bool update_check_on_start(const std::map<std::string, std::string>& settings) {
    auto it = settings.find(kUpdateCheckOnStartKey);
    return it == settings.end() || it->second != "false";
}

} // namespace vantrel::settings
