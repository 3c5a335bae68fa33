// A fake identity platform and Resource Manager on 127.0.0.1 serving a whole estate:
// subscriptions, paged resource lists, full resource documents, with per-request latency,
// throttling, a failing subscription and token refusal, and counts of what it was asked.
#pragma once

#include "fakes/fake_http.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

// Plays both the login service and Resource Manager for tests, from plain public fields a test
// fills in beforehand. A client first posts its secret to the login server and gets a numbered
// token. It then lists subscriptions, follows the resource pages of each and asks for single
// documents. Handlers run on the servers' worker threads, so the counters are atomic and the data
// that changes while serving is guarded by one mutex; the other settings are read without a lock
// and have to stay unchanged once requests start.
class FakeAzureEstate {
public:
    using Json = nlohmann::ordered_json;

    struct Subscription {
        std::string id, name;
        std::vector<Json> resources; // elements of the generic resource list
        bool fails = false;          // its resource listing answers 500
    };

    // What the fake answers and how; set before the first request.
    std::string secret = "estate-secret~LEAKCHECK";
    // Only reported in the token reply; the fake itself does not age tokens, so a granted token
    // keeps working unless its number is in refused_grants.
    std::uint64_t expires_in = 3599;
    // Must be above zero, or a page would hold nothing and its nextLink would point back to
    // itself.
    std::size_t page_size = 1000;
    std::vector<Subscription> subscriptions;
    std::map<std::string, Json> documents; // resource id (as listed) -> full document
    // Latency of each details request: fixed, or a random pick in [0, max) when random.
    std::chrono::milliseconds details_latency{0};
    bool random_latency = false;
    // Ids whose details request answers 429 with "Retry-After: <seconds>" this many times.
    std::map<std::string, int> throttle_times;
    int retry_after_seconds = 1;
    // Ids refused with InvalidAuthenticationToken whatever the token.
    std::set<std::string> always_refused;
    // Tokens (by number of the grant, from 1) refused on details requests.
    std::set<int> refused_grants;
    // Refuses every grant with the same 401 that a wrong secret gets.
    bool login_fails = false;

    FakeAzureEstate() {
        login_.server().Post(
            R"(/[^/]+/oauth2/v2\.0/token)",
            [this](const httplib::Request& req, httplib::Response& res) { token(req, res); });
        // Answers in a single page and looks at no token, unlike the two routes below.
        arm_.server().Get(
            "/subscriptions", [this](const httplib::Request&, httplib::Response& res) {
                Json value = Json::array();
                for (const Subscription& s : subscriptions)
                    value.push_back(
                        {{"subscriptionId", s.id}, {"displayName", s.name}, {"state", "Enabled"}});
                res.set_content(Json{{"value", value}}.dump(), "application/json");
            });
        // The pattern must match the whole path and its group stops at a slash, so longer resource
        // ids fall through to the details route.
        arm_.server().Get(
            R"(/subscriptions/([^/]+)/resources)",
            [this](const httplib::Request& req, httplib::Response& res) { list(req, res); });
        arm_.server().Get(
            R"(/subscriptions/.+/providers/.+)",
            [this](const httplib::Request& req, httplib::Response& res) { details(req, res); });
    }

    std::string login_base() const { return login_.base(); }
    std::string arm_base() const { return arm_.base(); }

    // Tokens issued so far; refused logins are not counted.
    int grants() const { return grants_.load(); }
    // Counts every details request on arrival, including those later throttled, refused or not
    // found.
    int details_requests() const { return details_requests_.load(); }
    // The most details requests being served at one moment, their simulated latency included.
    int max_in_flight() const { return max_in_flight_.load(); }
    std::vector<SeenRequest> arm_seen() const { return arm_.seen(); }
    std::vector<SeenRequest> login_seen() const { return login_.seen(); }
    // Called with each details request's resource id as it arrives (on the server's thread).
    std::function<void(const std::string&)> on_details;

    // Must keep the prefix that grant_of() strips, since the number in the token is how later
    // requests are tied to a grant.
    static std::string token_of(int grant) { return "estate-token-" + std::to_string(grant); }

private:
    void token(const httplib::Request& req, httplib::Response& res) {
        if (login_fails || req.get_param_value("client_secret") != secret) {
            res.status = 401;
            res.set_content(R"({"error":"invalid_client"})", "application/json");
            return;
        }
        // The atomic increment gives parallel logins different numbers; the first token is
        // estate-token-1.
        const int n = ++grants_;
        res.set_content(Json{{"token_type", "Bearer"},
                             {"expires_in", expires_in},
                             {"access_token", token_of(n)}}
                            .dump(),
                        "application/json");
    }

    // Reads the grant number back from the bearer token: "Bearer estate-token-3" gives 3. A
    // missing header, another prefix or a tail without digits gives 0, which callers treat as no
    // valid token.
    int grant_of(const httplib::Request& req) const {
        const std::string auth = req.get_header_value("Authorization");
        const std::string prefix = "Bearer estate-token-";
        if (auth.rfind(prefix, 0) != 0) return 0;
        return std::atoi(auth.c_str() + prefix.size());
    }

    void list(const httplib::Request& req, httplib::Response& res) {
        const std::string id = req.matches[1];
        const Subscription* sub = nullptr;
        for (const Subscription& s : subscriptions)
            if (s.id == id) sub = &s;
        // An unknown subscription, one set to fail and a request without a usable token all get
        // the same 500. refused_grants is not consulted here, so those tokens can still list.
        if (!sub || sub->fails || grant_of(req) == 0) {
            res.status = 500;
            res.set_content(R"({"error":{"code":"InternalServerError","message":"boom"}})",
                            "application/json");
            return;
        }
        const std::size_t from =
            req.has_param("skip") ? std::stoul(req.get_param_value("skip")) : 0;
        // With 2500 resources and a page size of 1000, the pages cover 0-999, 1000-1999 and
        // 2000-2499. A skip beyond the end gives an empty page without a link.
        const std::size_t to = std::min(sub->resources.size(), from + page_size);
        Json value = Json::array();
        for (std::size_t i = from; i < to; ++i)
            value.push_back(sub->resources[i]);
        Json page{{"value", std::move(value)}};
        // The link is absolute and carries the next offset; its absence is what tells the client
        // that the listing is complete.
        if (to < sub->resources.size())
            page["nextLink"] = arm_.base() + "/subscriptions/" + id +
                               "/resources?api-version=2023-07-01&skip=" + std::to_string(to);
        res.set_content(page.dump(), "application/json");
    }

    void details(const httplib::Request& req, httplib::Response& res) {
        ++details_requests_;
        // Counted before the hook and the latency, so requests that are sleeping still overlap in
        // the maximum.
        const int now = ++in_flight_;
        // Raises the maximum without a lock. If now is 5 and seen is 3 but another thread stores 4
        // first, the exchange fails, reloads seen as 4 and tries again; a stored 6 ends the loop.
        for (int seen = max_in_flight_.load();
             now > seen && !max_in_flight_.compare_exchange_weak(seen, now);) {
        }
        // The path leaves out the query, so the api-version does not get in the way of looking up
        // the id.
        const std::string id = req.path;
        // Runs with no lock held and possibly on several threads at once, so the hook has to do
        // its own locking.
        if (on_details) on_details(id);
        std::chrono::milliseconds wait = details_latency;
        if (random_latency && details_latency.count() > 0) {
            // The generator is shared by the workers. The lock covers the draw alone, so the sleep
            // below does not serialise requests.
            std::lock_guard lock(mutex_);
            wait = std::chrono::milliseconds(
                std::uniform_int_distribution<long>(0, details_latency.count() - 1)(random_));
        }
        if (wait.count() > 0) std::this_thread::sleep_for(wait);
        answer(req, res, id);
        --in_flight_;
    }

    // Checks throttling first, then the token, then the document, so a throttled request uses up
    // one 429 even if its token would be refused.
    void answer(const httplib::Request& req, httplib::Response& res, const std::string& id) {
        {
            std::lock_guard lock(mutex_);
            auto t = throttle_times.find(id);
            if (t != throttle_times.end() && t->second > 0) {
                // A count of 2 gives two 429 replies, after which the id is answered normally.
                --t->second;
                res.status = 429;
                res.set_header("Retry-After", std::to_string(retry_after_seconds));
                res.set_content(R"({"error":{"code":"TooManyRequests"}})", "application/json");
                return;
            }
        }
        const int grant = grant_of(req);
        if (grant == 0 || refused_grants.contains(grant) || always_refused.contains(id)) {
            res.status = 401;
            res.set_content(
                R"({"error":{"code":"InvalidAuthenticationToken","message":"The access token is invalid."}})",
                "application/json");
            return;
        }
        // Ids are compared exactly, case included, so the client must ask with the id as the key
        // spells it.
        const auto doc = documents.find(id);
        if (doc == documents.end()) {
            res.status = 404;
            res.set_content(R"({"error":{"code":"ResourceNotFound"}})", "application/json");
            return;
        }
        res.set_content(doc->second.dump(), "application/json");
    }

    // More workers than any scan's concurrency, so the fake never queues requests.
    FakeHttpServer login_{4}, arm_{24};
    std::atomic<int> grants_{0}, details_requests_{0}, in_flight_{0}, max_in_flight_{0};
    // Guards throttle_times and random_, the non-atomic state that handlers change.
    std::mutex mutex_;
    // The fixed seed repeats the same sequence of delays in each run, though which request gets
    // which delay depends on arrival order.
    std::mt19937 random_{20261216};
};

} // namespace vantrel::testing
