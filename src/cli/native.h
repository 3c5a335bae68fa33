// The program's own host for a CLI command: the keychain and the Azure client, with the
// cloud endpoints of the database the command works on.
#pragma once

#include "cli/command.h"
#include "host/build_config.h"
#include "host/db/database.h"
#include "host/native_host.h"
#include "host/secrets/keychain_secret_store.h"

namespace vantrel::cli {

class CliHost {
public:
    explicit CliHost(const Args& args)
        : keychain_(build::kAppIdentifier),
          native_(keychain_, host::options_for_database(
                                 args.option("db") ? std::filesystem::path(*args.option("db"))
                                                   : host::db::default_database_path())) {}
    host::NativeHost& host() { return native_; }

private:
    host::secrets::KeychainSecretStore keychain_;
    host::NativeHost native_;
};

} // namespace vantrel::cli
