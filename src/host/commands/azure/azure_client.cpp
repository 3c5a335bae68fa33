/*
 * Fetches an Azure access token with client credentials, then reads subscriptions, resource
 * groups, resources and single resources from Resource Manager with it. A caller takes the token
 * from authenticate and passes it to the reading methods, or lets test_connection run both steps.
 * The three list methods only supply a path, texts and a parser to list_pages, which follows the
 * next links. Single resources take their own path, the one that waits and retries on throttling.
 * Transport failures, bad statuses and unreadable replies all leave as Error with a text for the
 * user.
 */
#include "host/commands/azure/azure_client.h"

#include "core/error.h"
#include "host/commands/azure/azure_parse.h"

#include <curl/curl.h>

#include <thread>

namespace vantrel::host::azure {

namespace {

constexpr const char* kSubscriptionsApi = "2022-12-01";
constexpr const char* kResourcesApi = "2023-07-01";

// Turns the URL parser's std::invalid_argument into Error, the type test_connection catches and
// the other failures here use.
http::Url parse_own_url(const std::string& text, const char* context) {
    try {
        return http::Url::parse(text);
    } catch (const std::invalid_argument& e) {
        throw Error(std::string(context) + ": invalid address " + text);
    }
}

// The length is passed explicitly, so a NUL inside the text is encoded rather than ending it. The
// returned buffer belongs to curl, so it is copied and then released with curl_free.
std::string form_encode(const std::string& s) {
    std::string out;
    char* escaped = curl_easy_escape(nullptr, s.data(), static_cast<int>(s.size()));
    if (!escaped) throw Error("Authentication request failed: out of memory");
    out = escaped;
    curl_free(escaped);
    return out;
}

http::Headers bearer(const std::string& token) {
    return {{"Authorization", "Bearer " + token}};
}

} // namespace

void real_sleep(std::chrono::seconds wait) {
    std::this_thread::sleep_for(wait);
}

std::string transport_error(const std::string& context, const http::TransportError& e) {
    if (e.timed_out()) return context + ": the request timed out — try again";
    // No context is put in front here, because this message already names the peer.
    if (e.over_limit()) return e.what();
    return context + ": " + e.what();
}

// Without a usable header the wait doubles from two seconds: retries 0, 1 and 2 give 2, 4 and 8
// seconds. A header of "0" gives no wait at all, and one in date form falls back to the doubling.
std::chrono::seconds throttle_wait(const std::string* retry_after, int retries_so_far) {
    std::chrono::seconds wait{std::int64_t{1} << (retries_so_far + 1)};
    if (retry_after) {
        std::string v = *retry_after;
        if (!v.empty() && v[0] == '+') v.erase(0, 1);
        bool digits = !v.empty();
        std::int64_t n = 0;
        for (char c : v) {
            if (c < '0' || c > '9') {
                // One other character discards the whole value, so "5s" is not read as 5.
                digits = false;
                break;
            }
            // Clamping at each digit to one above the cap keeps a very long number from
            // overflowing: with a cap of 60, "999" goes 9, 61, 61 and the final min makes it 60.
            n = std::min<std::int64_t>(n * 10 + (c - '0'), kMaxThrottleWait.count() + 1);
        }
        if (digits) wait = std::chrono::seconds{n};
    }
    return std::min(wait, kMaxThrottleWait);
}

AzureClient::AzureClient(settings::CloudEndpoints cloud, http::Timeouts timeouts, Sleeper sleeper)
    : cloud_(std::move(cloud)), timeouts_(timeouts), sleeper_(std::move(sleeper)) {}

TokenResponse AzureClient::authenticate(const std::string& tenant_id, const std::string& client_id,
                                        const std::string& client_secret) const {
    const char* context = "Authentication request failed";
    const http::Url url =
        parse_own_url(cloud_.login_base + "/" + tenant_id + "/oauth2/v2.0/token", context);
    // Each value is escaped because an "&", "=" or "+" in a secret would otherwise change how the
    // form is split or decoded.
    const std::string body = "grant_type=client_credentials&client_id=" + form_encode(client_id) +
                             "&client_secret=" + form_encode(client_secret) +
                             "&scope=" + form_encode(cloud_.arm_base + "/.default");
    http::Response r;
    try {
        r = http::Client(kIdentityPlatform, timeouts_)
                .post(url, {{"Content-Type", "application/x-www-form-urlencoded"}}, body);
    } catch (const http::TransportError& e) {
        throw Error(transport_error(context, e), http::error_code(e));
    }
    if (!r.ok())
        throw Error("Authentication failed (" + http::status_text(r.status) +
                        "): " + http::excerpt(r.body),
                    error_code_for_status(r.status));
    try {
        return parse_token_response(r.body);
    } catch (const std::exception& e) {
        throw Error("Failed to parse token response: " + http::excerpt(e.what()));
    }
}

AzureTestResult AzureClient::test_connection(const std::string& tenant_id,
                                             const std::string& client_id,
                                             const std::string& client_secret) const {
    // Outside the try on purpose: a failed sign-in is thrown to the caller, while a failed listing
    // after it comes back as a result with a message.
    const TokenResponse token = authenticate(tenant_id, client_id, client_secret);
    AzureTestResult result;
    try {
        result.subscriptions = list_subscriptions(token.access_token);
    } catch (const Error& e) {
        result.message =
            std::string("Authentication succeeded but failed to list subscriptions: ") + e.what();
        return result;
    }
    result.success = true;
    result.subscription_count = result.subscriptions.size();
    result.message = "Connected successfully. Found " + std::to_string(result.subscription_count) +
                     " subscription(s).";
    return result;
}

// Gathers all pages or throws; a failure on a later page drops the items already read. The
// definition can stay in this source file because the method is private and its callers are here.
template <typename T, typename Parse>
std::vector<T> AzureClient::list_pages(const std::string& access_token,
                                       const std::string& first_path, const char* what,
                                       const char* context, const char* parse_what,
                                       Parse parse) const {
    // Taken once from the configured base, never from a reply, so a chain of links cannot move the
    // allowed origin step by step.
    const ArmTarget target = ArmTarget::from_base(cloud_.arm_base);
    const http::Client client(kResourceManager, timeouts_);
    std::vector<T> out;
    http::Url url = parse_own_url(cloud_.arm_base + first_path, context);
    for (int n = 1;; ++n) {
        // Bounds a chain of links that never ends: page 500 is still fetched, and a link to a
        // 501st throws before any request.
        if (n > kMaxPages) throw Error("Azure returned too many result pages; aborting");
        http::Response r;
        try {
            r = client.get(url, bearer(access_token));
        } catch (const http::TransportError& e) {
            throw Error(transport_error(context, e), http::error_code(e));
        }
        if (!r.ok())
            throw Error(std::string(what) + " failed (" + http::status_text(r.status) +
                            "): " + http::excerpt(r.body),
                        error_code_for_status(r.status));
        ListPage<T> page;
        try {
            page = parse(r.body);
        } catch (const std::exception& e) {
            throw Error(std::string("Failed to parse ") + parse_what + ": " +
                        http::excerpt(e.what()));
        }
        out.insert(out.end(), std::make_move_iterator(page.value.begin()),
                   std::make_move_iterator(page.value.end()));
        if (!page.next_link) return out;
        // The link comes from the reply body, and the next turn sends the bearer token to it, so
        // it must pass the origin check first.
        url = validated_arm_url(*page.next_link, target);
    }
}

std::vector<AzureSubscription> AzureClient::list_subscriptions(const std::string& token) const {
    return list_pages<AzureSubscription>(
        token, std::string("/subscriptions?api-version=") + kSubscriptionsApi, "List subscriptions",
        "Failed to list subscriptions", "subscriptions", parse_subscription_page);
}

std::vector<AzureResource> AzureClient::list_resources(const std::string& token,
                                                       const std::string& subscription_id) const {
    return list_pages<AzureResource>(
        token, "/subscriptions/" + subscription_id + "/resources?api-version=" + kResourcesApi,
        "List resources", "Failed to list resources", "resources", parse_resource_page);
}

std::vector<AzureResourceGroup>
AzureClient::list_resource_groups(const std::string& token,
                                  const std::string& subscription_id) const {
    return list_pages<AzureResourceGroup>(
        token, "/subscriptions/" + subscription_id + "/resourcegroups?api-version=" + kResourcesApi,
        "List resource groups", "Failed to list resource groups", "resource groups",
        parse_resource_group_page);
}

Json AzureClient::get_resource_details(const std::string& token, const std::string& resource_id,
                                       const std::string& api_version) const {
    // Both checks must come before the URL is joined. The leading "/" keeps the id from extending
    // the host name, and refusing "?" and "#" keeps it from adding a query or cutting off the
    // api-version.
    validate_resource_id(resource_id);
    validate_api_version(api_version);
    const http::Url url =
        validated_arm_url(cloud_.arm_base + resource_id + "?api-version=" + api_version,
                          ArmTarget::from_base(cloud_.arm_base));
    const http::Client client(kResourceManager, timeouts_);
    for (int retries = 0;; ++retries) {
        http::Response r;
        try {
            r = client.get(url, bearer(token));
        } catch (const http::TransportError& e) {
            throw Error(transport_error("Failed to get resource details", e), http::error_code(e));
        }
        if (r.ok()) {
            try {
                return Json::parse(r.body);
            } catch (const std::exception& e) {
                throw Error("Failed to parse resource details: " + http::excerpt(e.what()));
            }
        }
        // Only 429 is retried. With a limit of 3, retries 0 to 2 wait and loop, and a fourth 429
        // falls through to the error below, so at most four requests are sent.
        if (r.status == 429 && retries < kMaxThrottleRetries) {
            sleeper_(throttle_wait(r.header("retry-after"), retries));
            continue;
        }
        throw Error("Get resource details failed (" + http::status_text(r.status) +
                        "): " + http::excerpt(r.body),
                    error_code_for_status(r.status));
    }
}

} // namespace vantrel::host::azure
