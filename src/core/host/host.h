// The host's command interface: one method per command, named as the commands, so the
// screens and core call them directly and tests hand over a host pointed at fake peers.
// Standard C++ only: core includes this header without Qt.
#pragma once

#include "core/error.h"
#include "core/host/models.h"
#include "core/ingest/sheet.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::host {

inline constexpr const char* kUpdatesNotConfigured = "Updates are not configured for this build.";

// Shared by Resource Manager requests sent side by side: a throttled reply holds every one
// of them until the wait it asked for has passed, not only the request that got it.
class ThrottleGate {
public:
    virtual ~ThrottleGate() = default;
    // Blocks while the gate is held.
    virtual void wait_open() = 0;
    // Holds the gate for at least `wait` from now.
    virtual void hold_for(std::chrono::seconds wait) = 0;
};

// Every method throws vantrel::Error whose what() is the command's one error text.
class Host {
public:
    virtual ~Host() = default;

    // Secrets (keychain), run on the UI thread.
    virtual std::optional<std::string> get_secret(const std::string& key) = 0;
    virtual void set_secret(const std::string& key, const std::string& value) = 0;
    virtual void delete_secret(const std::string& key) = 0;
    // True when a legacy secret file was found and processed. Never throws.
    virtual bool migrate_legacy_secrets() = 0;

    // Azure Resource Manager, run on a worker thread.
    virtual TokenResponse azure_authenticate(const std::string& tenant_id,
                                             const std::string& client_id,
                                             const std::string& client_secret) = 0;
    virtual AzureTestResult azure_test_connection(const std::string& tenant_id,
                                                  const std::string& client_id,
                                                  const std::string& client_secret) = 0;
    virtual std::vector<AzureSubscription>
    azure_list_subscriptions(const std::string& access_token) = 0;
    virtual std::vector<AzureResourceGroup>
    azure_list_resource_groups(const std::string& access_token,
                               const std::string& subscription_id) = 0;
    virtual std::vector<AzureResource> azure_list_resources(const std::string& access_token,
                                                            const std::string& subscription_id) = 0;
    virtual Json azure_get_resource_details(const std::string& access_token,
                                            const std::string& resource_id,
                                            const std::string& api_version) = 0;
    // The same request behind a shared gate: it waits for the gate before sending, and a
    // throttled reply's wait is spent holding the gate for everyone.
    virtual Json azure_get_resource_details(const std::string& access_token,
                                            const std::string& resource_id,
                                            const std::string& api_version, ThrottleGate& gate) {
        gate.wait_open();
        return azure_get_resource_details(access_token, resource_id, api_version);
    }

    // Inventory files the user picked or dropped: the host is the only code that opens the
    // user's files. The size throws "No such file: <path>" for a missing file and says what
    // a folder, pipe or device is ("\"x.csv\" is a folder, not a file."); the read takes at
    // most `max_bytes` and throws a text naming the file.
    virtual std::int64_t input_file_size(const std::string& path) = 0;
    virtual std::string read_input_file(const std::string& path, std::int64_t max_bytes) = 0;
    // Legacy .xls workbooks, read in a separate program so a hostile file cannot take the
    // application down. Throws "Excel file could not be read: ...".
    virtual ingest::Workbook read_xls(std::string_view bytes) = 0;

    // AI gateway, run on a worker thread. A stop request abandons the transfer in flight
    // and the waits between attempts; the call then throws vantrel::Stopped.
    virtual AiGenerateResult generate_ai_text(const AiGenerateInput& input,
                                              std::stop_token stop) = 0;
    // The provider's reply to `input.body`, sent once.
    virtual Json call_ai_provider(const ProviderRequest& input, std::stop_token stop) = 0;

    // Export files: the path the user chose is vetted and bound to a single-use token that
    // lives 300 seconds; a write consumes the token and replaces the file whole or not at all.
    virtual std::string register_export_path(const std::string& path) = 0;
    virtual void write_registered_export(const std::string& token, std::string_view contents) = 0;
    virtual void write_registered_text_export(const std::string& token,
                                              const std::string& contents) = 0;
    // The .xlsx bytes of a workbook; nothing is left on disk. Throws vantrel::Error.
    virtual std::string build_xlsx(const XlsxWorkbook& book) = 0;

    // Self-update, run on a worker thread. A build without an update host and key throws
    // kUpdatesNotConfigured from both; the defaults are such a build.
    // The newer release, or none when the running version is the newest.
    virtual std::optional<UpdateInfo> check_for_update(std::chrono::milliseconds /*timeout*/) {
        throw Error(kUpdatesNotConfigured);
    }
    // Downloads, verifies and installs `update` in place of the running installation; the
    // running process keeps its version until it restarts. One installation at a time.
    virtual void
    download_and_install_update(const UpdateInfo& update,
                                const std::function<void(const DownloadEvent&)>& on_event,
                                std::stop_token /*stop*/) {
        (void)update;
        (void)on_event;
        throw Error(kUpdatesNotConfigured);
    }
    // Whether this build has an update host and key to ask; without them it never asks.
    virtual bool updates_configured() { return false; }
    // The running version; empty when it cannot be read.
    virtual std::string app_version() { return {}; }
    // Ends the program in its orderly way and starts it again; called on the UI thread.
    virtual void restart_app() {}
};

} // namespace vantrel::host
