// The real host: the keychain (or any secret store) for secrets and the Azure client over
// libcurl. The cloud endpoints are read for every Azure call, so a changed setting applies
// to the next call.
#pragma once

#include "core/host/host.h"
#include "core/settings/ai_endpoints.h"
#include "core/settings/cloud.h"
#include "host/commands/ai/ai_gateway.h"
#include "host/commands/azure/azure_client.h"
#include "host/commands/export/export_registry.h"
#include "host/commands/updater/updater.h"
#include "host/secrets/secret_store.h"

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>

namespace vantrel::host {

struct NativeHostOptions {
    std::function<settings::CloudEndpoints()> cloud;     // throws vantrel::Error when unusable
    std::function<settings::AiEndpoints()> ai_endpoints; // the public hosts when null
    // Where the legacy secret file is looked for; none means there is nothing to migrate.
    std::optional<std::filesystem::path> config_dir;
    http::Timeouts timeouts;
    azure::Sleeper sleeper = azure::real_sleep;
    ai::RetrySleeper ai_sleeper = ai::real_retry_sleep;
    std::ostream* diagnostics = nullptr; // standard error when null
    // No endpoint and key by default: such a host reports updates as not configured.
    updater::UpdaterOptions updater;
    // Closes the program in its orderly way and starts it again; restart_app does nothing
    // without it (the CLI has nothing to restart).
    std::function<void()> restart;
};

// The updater settings of this build: its update host and key, the running version and
// the bundle folder of the running program (none under the system's package manager).
updater::UpdaterOptions build_updater_options();

// The options of the program's own host for a database file: cloud endpoints read from
// that file's settings at every Azure call (and the AI endpoints at every AI call), the legacy
// secret file looked for beside it.
NativeHostOptions options_for_database(const std::filesystem::path& database_file);

class NativeHost : public Host {
public:
    NativeHost(secrets::SecretStore& secrets, NativeHostOptions options);

    std::optional<std::string> get_secret(const std::string& key) override;
    void set_secret(const std::string& key, const std::string& value) override;
    void delete_secret(const std::string& key) override;
    bool migrate_legacy_secrets() override;

    TokenResponse azure_authenticate(const std::string& tenant_id, const std::string& client_id,
                                     const std::string& client_secret) override;
    AzureTestResult azure_test_connection(const std::string& tenant_id,
                                          const std::string& client_id,
                                          const std::string& client_secret) override;
    std::vector<AzureSubscription> azure_list_subscriptions(const std::string& token) override;
    std::vector<AzureResourceGroup>
    azure_list_resource_groups(const std::string& token,
                               const std::string& subscription_id) override;
    std::vector<AzureResource> azure_list_resources(const std::string& token,
                                                    const std::string& subscription_id) override;
    Json azure_get_resource_details(const std::string& token, const std::string& resource_id,
                                    const std::string& api_version) override;
    Json azure_get_resource_details(const std::string& token, const std::string& resource_id,
                                    const std::string& api_version, ThrottleGate& gate) override;

    std::int64_t input_file_size(const std::string& path) override;
    std::string read_input_file(const std::string& path, std::int64_t max_bytes) override;
    vantrel::ingest::Workbook read_xls(std::string_view bytes) override;

    AiGenerateResult generate_ai_text(const AiGenerateInput& input, std::stop_token stop) override;
    Json call_ai_provider(const ProviderRequest& input, std::stop_token stop) override;

    std::string register_export_path(const std::string& path) override;
    void write_registered_export(const std::string& token, std::string_view contents) override;
    void write_registered_text_export(const std::string& token,
                                      const std::string& contents) override;
    std::string build_xlsx(const XlsxWorkbook& book) override;
    std::optional<UpdateInfo> check_for_update(std::chrono::milliseconds timeout) override;
    void download_and_install_update(const UpdateInfo& update,
                                     const std::function<void(const DownloadEvent&)>& on_event,
                                     std::stop_token stop) override;
    bool updates_configured() override;
    std::string app_version() override;
    void restart_app() override;

private:
    azure::AzureClient azure(azure::Sleeper sleeper = {}) const;
    ai::AiGateway ai_gateway() const;

    secrets::SecretStore& secrets_;
    NativeHostOptions options_;
    exports::ExportRegistry exports_;
    std::unique_ptr<updater::Updater> updater_;
};

} // namespace vantrel::host
