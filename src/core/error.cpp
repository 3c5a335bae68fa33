#include "core/error.h"

#include "core/store/busy.h"

namespace vantrel {

ErrorCode error_code_of(const std::exception& e) {
    if (const auto* own = dynamic_cast<const Error*>(&e)) return own->code();
    if (store::is_busy(e)) return ErrorCode::Busy;
    return ErrorCode::General;
}

ErrorCode error_code_for_status(int status) {
    switch (status) {
    case 401:
        return ErrorCode::Auth;
    case 403:
        return ErrorCode::Forbidden;
    case 404:
        return ErrorCode::NotFound;
    case 408:
    case 504:
        return ErrorCode::Timeout;
    case 409:
        return ErrorCode::Busy;
    case 429:
        return ErrorCode::RateLimit;
    default:
        return ErrorCode::General;
    }
}

} // namespace vantrel
