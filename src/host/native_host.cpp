/*
 * Connects the host interface to the code that does the work, with most methods passing their
 * arguments straight to one helper. Each Azure or AI call builds a short-lived client from
 * endpoints fetched at that moment, so nothing about the endpoints is cached between calls. The
 * secret store, the options, the export registry and the updater live as long as the host and are
 * shared by its calls. A caller normally obtains its options from options_for_database(), may fill
 * in the remaining fields, and then constructs the host with them.
 */
#include "host/native_host.h"

#include "core/build_config.h"
#include "host/commands/updater/update_config.h"

#include "core/error.h"
#include "core/store/store.h"
#include "host/commands/export/xlsx_writer.h"
#include "host/db/database.h"
#include "host/ingest/input_file.h"
#include "host/ingest/xls_reader.h"
#include "host/secrets/legacy_migration.h"

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <iostream>

namespace vantrel::host {

// The callbacks capture the path by value, so they stay valid after the caller's path is gone.
// Nothing is opened here: a database that cannot be read shows up at the first Azure or AI call,
// not at construction.
NativeHostOptions options_for_database(const std::filesystem::path& database_file) {
    NativeHostOptions o;
    // Azure calls run on worker threads, so each read uses a connection of its own.
    o.cloud = [database_file] {
        auto db = db::connect(database_file);
        return settings::cloud_endpoints(store::Store(*db).get_settings());
    };
    o.ai_endpoints = [database_file] {
        auto db = db::connect(database_file);
        return settings::ai_endpoints(store::Store(*db).get_settings());
    };
    // Made absolute before the parent is taken: a bare "data.db" has an empty parent path, while
    // its absolute form gives the working directory.
    o.config_dir = std::filesystem::absolute(database_file).parent_path();
    o.updater = build_updater_options();
    return o;
}

updater::UpdaterOptions build_updater_options() {
    updater::UpdaterOptions o;
    // An empty host leaves the endpoint empty, which updates_configured() reports as false. One
    // trailing slash is dropped before joining, so "h" and "h/" both give "h/updates/latest.json".
    const std::string host = updater::config::kUpdateHost;
    if (!host.empty())
        o.endpoint =
            (host.back() == '/' ? host.substr(0, host.size() - 1) : host) + "/updates/latest.json";
    o.public_key = updater::config::kPublicKey;
    o.allow_loopback_http = updater::config::kAllowLoopbackHttp;
    o.current_version = build::kVersion;
    // Read while the program still runs from where it was started: an installation
    // renames the folder it came from.
    std::error_code ec;
    // The error_code form keeps a failed lookup from throwing. The bundle then stays unset, as it
    // does when the executable is not inside a bundle folder, and the other settings still hold.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        if (auto root = updater::bundle_root_of(executable))
            o.bundle = updater::BundleLayout{*root};
    }
    return o;
}

// The updater is built from options_, not from the parameter, which has already been moved from.
// This depends on options_ being declared before updater_ in the class, since members are
// initialised in declaration order. The secret store is held by reference and must outlive the
// host.
NativeHost::NativeHost(secrets::SecretStore& secrets, NativeHostOptions options)
    : secrets_(secrets), options_(std::move(options)),
      updater_(std::make_unique<updater::Updater>(options_.updater)) {}

std::optional<UpdateInfo> NativeHost::check_for_update(std::chrono::milliseconds timeout) {
    return updater_->check(timeout);
}

void NativeHost::download_and_install_update(
    const UpdateInfo& update, const std::function<void(const DownloadEvent&)>& on_event,
    std::stop_token stop) {
    updater_->download_and_install(update, on_event, std::move(stop));
}

// Both parts are needed: a host without a key, or a key without a host, counts as not configured.
bool NativeHost::updates_configured() {
    return !options_.updater.endpoint.empty() && !options_.updater.public_key.empty();
}

// Options that were not filled by build_updater_options() may carry no version, so the build's own
// version stands in.
std::string NativeHost::app_version() {
    return options_.updater.current_version.empty() ? build::kVersion
                                                    : options_.updater.current_version;
}

void NativeHost::restart_app() {
    if (options_.restart) options_.restart();
}

std::optional<std::string> NativeHost::get_secret(const std::string& key) {
    return secrets_.get(key);
}

void NativeHost::set_secret(const std::string& key, const std::string& value) {
    secrets_.set(key, value);
}

void NativeHost::delete_secret(const std::string& key) {
    secrets_.remove(key);
}

// The namespace is spelled out because this member hides the free function of the same name.
bool NativeHost::migrate_legacy_secrets() {
    return secrets::migrate_legacy_secrets(
        options_.config_dir, secrets_, options_.diagnostics ? *options_.diagnostics : std::cerr);
}

// Builds a new client for each call. An empty sleeper, the default argument, selects the one in
// the options; the throttled overload below passes its own. An error thrown by the cloud callback
// leaves here before any request is made.
azure::AzureClient NativeHost::azure(azure::Sleeper sleeper) const {
    settings::CloudEndpoints cloud =
        options_.cloud ? options_.cloud() : settings::cloud_endpoints({});
    return azure::AzureClient(std::move(cloud), options_.timeouts,
                              sleeper ? std::move(sleeper) : options_.sleeper);
}

TokenResponse NativeHost::azure_authenticate(const std::string& tenant_id,
                                             const std::string& client_id,
                                             const std::string& client_secret) {
    return azure().authenticate(tenant_id, client_id, client_secret);
}

AzureTestResult NativeHost::azure_test_connection(const std::string& tenant_id,
                                                  const std::string& client_id,
                                                  const std::string& client_secret) {
    return azure().test_connection(tenant_id, client_id, client_secret);
}

std::vector<AzureSubscription> NativeHost::azure_list_subscriptions(const std::string& token) {
    return azure().list_subscriptions(token);
}

std::vector<AzureResourceGroup>
NativeHost::azure_list_resource_groups(const std::string& token,
                                       const std::string& subscription_id) {
    return azure().list_resource_groups(token, subscription_id);
}

std::vector<AzureResource> NativeHost::azure_list_resources(const std::string& token,
                                                            const std::string& subscription_id) {
    return azure().list_resources(token, subscription_id);
}

Json NativeHost::azure_get_resource_details(const std::string& token,
                                            const std::string& resource_id,
                                            const std::string& api_version) {
    return azure().get_resource_details(token, resource_id, api_version);
}

// Works like the overload above, but shares its pauses with the other requests that use the same
// gate. The gate is captured by reference, which is enough because the client and its sleeper are
// gone when this call returns.
Json NativeHost::azure_get_resource_details(const std::string& token,
                                            const std::string& resource_id,
                                            const std::string& api_version, ThrottleGate& gate) {
    // Passing the gate first keeps a new request from going out while an earlier one has the gate
    // held.
    gate.wait_open();
    // The throttled request waits like everyone else: by holding the gate, then passing it.
    return azure([&gate](std::chrono::seconds wait) {
               gate.hold_for(wait);
               gate.wait_open();
           })
        .get_resource_details(token, resource_id, api_version);
}

// The size is given only for a regular file. A directory may set no error code, so the all-ones
// value marks it as refused; file_size() returns the same value when it fails, and one test covers
// both cases.
std::int64_t NativeHost::input_file_size(const std::string& path) {
    ingest::check_input_file(path);
    std::error_code ec;
    const auto size = std::filesystem::is_regular_file(path, ec)
                          ? std::filesystem::file_size(path, ec)
                          : static_cast<std::uintmax_t>(-1);
    if (ec || size == static_cast<std::uintmax_t>(-1)) throw Error("No such file: " + path);
    return static_cast<std::int64_t>(size);
}

std::string NativeHost::read_input_file(const std::string& path, std::int64_t max_bytes) {
    return ingest::read_input_file(path, max_bytes);
}

// Uses read_xls() and not read_xls_in_process(), which would run FreeXL inside this process.
vantrel::ingest::Workbook NativeHost::read_xls(std::string_view bytes) {
    return ingest::read_xls(bytes);
}

// Follows the pattern of azure(): the endpoints are fetched anew for each gateway, and an unset
// callback falls back to those of empty settings. The diagnostics stream is not owned, so it has
// to outlive the calls that write to it.
ai::AiGateway NativeHost::ai_gateway() const {
    settings::AiEndpoints endpoints =
        options_.ai_endpoints ? options_.ai_endpoints() : settings::ai_endpoints({});
    return ai::AiGateway(std::move(endpoints), options_.timeouts, options_.ai_sleeper,
                         options_.diagnostics ? *options_.diagnostics : std::cerr);
}

AiGenerateResult NativeHost::generate_ai_text(const AiGenerateInput& input, std::stop_token stop) {
    return ai_gateway().generate(input, std::move(stop));
}

Json NativeHost::call_ai_provider(const ProviderRequest& input, std::stop_token stop) {
    return ai_gateway().relay(input, std::move(stop));
}

// The first half of an export: the token returned here is what the two write methods below take in
// place of a path.
std::string NativeHost::register_export_path(const std::string& path) {
    return exports_.register_path(path);
}

void NativeHost::write_registered_export(const std::string& token, std::string_view contents) {
    exports_.write(token, contents);
}

void NativeHost::write_registered_text_export(const std::string& token,
                                              const std::string& contents) {
    exports_.write(token, contents);
}

std::string NativeHost::build_xlsx(const XlsxWorkbook& book) {
    return exports::write_xlsx(book);
}

} // namespace vantrel::host
