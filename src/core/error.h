// The one error form of the program: a message text the user can read, and a code that
// says what kind of failure it is, so front ends decide by the code and never by the text.
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

enum class ErrorCode {
    General,         // nothing more specific is known; the text alone describes it
    NotFound,        // the record asked for (a profile, a resource, ...) does not exist
    ProjectNotFound, // the project asked for does not exist (any more)
    Busy,            // another task holds the project or the database
    Stopped,         // the user stopped the action
    Network,         // the remote service could not be reached
    Timeout,         // the remote service did not answer in time
    Auth,            // the credentials were rejected (HTTP 401)
    Forbidden,       // the credentials lack a permission (HTTP 403)
    RateLimit,       // too many requests (HTTP 429)
    InvalidInput,    // a file, an argument or an option the program cannot accept
    MissingKey,      // the AI provider's key is not stored; the text says where to set it
};

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, ErrorCode code = ErrorCode::General)
        : std::runtime_error(message), code_(code) {}
    explicit Error(const char* message, ErrorCode code = ErrorCode::General)
        : std::runtime_error(message), code_(code) {}

    ErrorCode code() const { return code_; }

private:
    ErrorCode code_;
};

// A refusal whose text is complete as it stands (a busy project, a file that cannot be
// parsed, a rule the input breaks): screens show it unchanged, where other failures go
// through the error classifier first.
class Refusal : public Error {
public:
    using Error::Error;
};

// Every read of or action on a project that does not exist (any more) fails with this.
inline Error project_not_found() {
    return Error("Project not found", ErrorCode::ProjectNotFound);
}

// The code of any caught exception: a vantrel::Error's own, Busy for SQLite's busy and
// locked failures, General for the rest.
ErrorCode error_code_of(const std::exception& e);

// The code of an HTTP reply status outside 200-299.
ErrorCode error_code_for_status(int status);

} // namespace vantrel
