/*
 * Builds a command's keychain and native host from the --db file or, without one, the default
 * database; the keychain comes first because the host takes it.
 */
#include "cli/host_session.h"

#include "host/build_config.h"
#include "host/db/database.h"

namespace vantrel::cli {

namespace {

std::filesystem::path database_file(const Context& c) {
    return c.args.option("db") ? std::filesystem::path(*c.args.option("db"))
                               : host::db::default_database_path();
}

} // namespace

HostSession::HostSession(const Context& c)
    : keychain_(build::kAppIdentifier),
      native_(keychain_, host::options_for_database(database_file(c))) {}

} // namespace vantrel::cli
