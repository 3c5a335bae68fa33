// The Azure commands: a service principal's token from the identity platform, and
// subscriptions, resource groups, resources and single resources from Resource Manager.
// Stateless between calls; every call builds its own HTTP client.
#pragma once

#include "core/host/models.h"
#include "core/settings/cloud.h"
#include "host/commands/azure/azure_guard.h"
#include "host/http/http_client.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace vantrel::host::azure {

// Waits before a throttled request is sent again; tests inject one that only records.
using Sleeper = std::function<void(std::chrono::seconds)>;
void real_sleep(std::chrono::seconds wait);

inline constexpr int kMaxPages = 500;
inline constexpr int kMaxThrottleRetries = 3;
inline constexpr std::chrono::seconds kMaxThrottleWait{60};

// A page holds up to a thousand resources of a few kilobytes each; a single resource's
// document is smaller still. A token reply is a few kilobytes.
inline const http::Peer kResourceManager{"The Resource Manager", 32 * 1024 * 1024};
inline const http::Peer kIdentityPlatform{"The identity platform", 1024 * 1024};

// "<context>: the request timed out — try again", the limit's own message ("The Resource
// Manager's reply exceeded 32 MB", "The Resource Manager stopped sending data"), or
// "<context>: <client error>".
std::string transport_error(const std::string& context, const http::TransportError& e);

// The wait a "retry-after" value asks for: digits with an optional leading "+", else the
// doubling back-off for this retry; capped at kMaxThrottleWait.
std::chrono::seconds throttle_wait(const std::string* retry_after, int retries_so_far);

class AzureClient {
public:
    AzureClient(settings::CloudEndpoints cloud, http::Timeouts timeouts = {},
                Sleeper sleeper = real_sleep);

    TokenResponse authenticate(const std::string& tenant_id, const std::string& client_id,
                               const std::string& client_secret) const;
    AzureTestResult test_connection(const std::string& tenant_id, const std::string& client_id,
                                    const std::string& client_secret) const;
    std::vector<AzureSubscription> list_subscriptions(const std::string& access_token) const;
    std::vector<AzureResource> list_resources(const std::string& access_token,
                                              const std::string& subscription_id) const;
    std::vector<AzureResourceGroup> list_resource_groups(const std::string& access_token,
                                                         const std::string& subscription_id) const;
    Json get_resource_details(const std::string& access_token, const std::string& resource_id,
                              const std::string& api_version) const;

private:
    template <typename T, typename Parse>
    std::vector<T> list_pages(const std::string& access_token, const std::string& first_path,
                              const char* what, const char* context, const char* parse_what,
                              Parse parse) const;

    settings::CloudEndpoints cloud_;
    http::Timeouts timeouts_;
    Sleeper sleeper_;
};

} // namespace vantrel::host::azure
