// The one error form of the program: a plain message text, shown to the user as it is.
#pragma once

#include <stdexcept>

namespace vantrel {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A refusal whose text is complete as it stands (a busy project, a file that cannot be
// parsed, a rule the input breaks): screens show it unchanged, where other failures go
// through the error classifier first.
class Refusal : public Error {
public:
    using Error::Error;
};

} // namespace vantrel
