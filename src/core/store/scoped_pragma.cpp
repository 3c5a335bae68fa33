#include "core/store/scoped_pragma.h"

#include <SQLiteCpp/Database.h>

#include <utility>

namespace vantrel::store {

ScopedPragma::ScopedPragma(SQLite::Database& db, std::string name)
    : db_(db), name_(std::move(name)) {}

ScopedPragma::~ScopedPragma() {
    try {
        restore();
    } catch (...) {
        // A connection that cannot set a pragma is already failing its caller; only the
        // setting is left as it was during the work, which is already decided.
    }
}

long long ScopedPragma::read() const {
    return db_.execAndGet("PRAGMA " + name_).getInt64();
}

void ScopedPragma::change(const std::string& value, long long previous) {
    db_.exec("PRAGMA " + name_ + " = " + value);
    previous_ = previous;
}

void ScopedPragma::restore() {
    if (!previous_) return;
    const long long previous = *std::exchange(previous_, std::nullopt);
    db_.exec("PRAGMA " + name_ + " = " + std::to_string(previous));
}

} // namespace vantrel::store
