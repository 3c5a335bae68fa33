// The one error form of the program: a plain message text, shown to the user as it is.
#pragma once

#include <stdexcept>

namespace vantrel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace vantrel
