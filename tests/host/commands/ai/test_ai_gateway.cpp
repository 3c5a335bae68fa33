// The AI gateway through the native host against fake OpenAI and Anthropic peers on
// 127.0.0.1: routing and headers, the retry policy with its waits, the relay's single
// attempt, transport faults, stopping, the private endpoint, and where the key may go.
#include "core/error.h"
#include "core/task.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/error_of.h"
#include "host/command_table.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace vantrel;
using vantrel::testing::error_code_from;
using vantrel::testing::error_of;
using namespace vantrel::host;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::ConnectionTrap;
using vantrel::testing::FakeAiPeer;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::ScriptedReply;

namespace {

// Drives the host's two AI calls, the text generator and the raw relay, against local fake servers
// and checks both what the servers received and what the caller got back. The host is rebuilt on
// each host() call, while endpoints, recorded waits and diagnostics stay in the fixture, so a test
// changes an endpoint and the next call uses it. Retry waits are recorded instead of slept. One
// constant key serves the tests, so it can be searched for in headers, error texts and
// diagnostics.
const std::string kKey = "sk-test-fake.key.9f8e7d6c5b4a39281706";

class AiGatewayTest : public ::testing::Test {
protected:
    // Replaces the previous host, so a reference kept from an earlier call would dangle. The tests
    // use the result within a single expression.
    NativeHost& host(http::Timeouts timeouts = {}) {
        NativeHostOptions o;
        o.ai_endpoints = [this] { return endpoints; };
        o.timeouts = timeouts;
        // Returns at once, so the 1200 and 2400 ms retry waits cost no test time and can be
        // compared as numbers.
        o.ai_sleeper = [this](std::chrono::milliseconds ms, std::stop_token) {
            waits.push_back(ms.count());
        };
        o.diagnostics = &diagnostics;
        native_ = std::make_unique<NativeHost>(secrets_, std::move(o));
        return *native_;
    }
    // Leaving out the model makes the call fall back to the default of the chosen interface.
    AiGenerateInput input(std::optional<std::string> provider,
                          std::optional<std::string> model = std::nullopt) {
        return {"Describe the estate", "You are terse", std::move(provider), std::move(model),
                kKey};
    }

    // Declared before endpoints, whose initialiser asks both peers for their addresses.
    FakeAiPeer openai, anthropic;
    settings::AiEndpoints endpoints{openai.base(), anthropic.base(), ""};
    std::vector<long long> waits;
    std::ostringstream diagnostics;

private:
    secrets::MemorySecretStore secrets_;
    // Declared last so that it is destroyed first, while the store, the diagnostics stream and the
    // members its callbacks use still exist.
    std::unique_ptr<NativeHost> native_;
};

TEST_F(AiGatewayTest, ProviderChoiceSendsToItsInterfaceWithItsHeaders) {
    // The reply must be in the format of the interface that reads it. The OpenAI peer keeps its
    // built-in default answer.
    anthropic.set_default(
        {200, FakeAiPeer::anthropic_reply(nlohmann::json::array({FakeAiPeer::text_block("A")}))});
    // The provider id is matched with its case: "Anthropic" goes to OpenAI just as a missing
    // provider does, and only "anthropic" reaches /v1/messages. No row names a model, so the model
    // column holds the default of each interface.
    const struct {
        std::optional<std::string> provider;
        FakeAiPeer* peer;
        const char* path;
        const char* model;
    } cases[] = {
        {std::nullopt, &openai, "/v1/chat/completions", "gpt-5.6-terra"},
        {"Anthropic", &openai, "/v1/chat/completions", "gpt-5.6-terra"},
        {"anthropic", &anthropic, "/v1/messages", "claude-sonnet-5"},
    };
    for (const auto& c : cases) {
        const auto result = host().generate_ai_text(input(c.provider), {});
        EXPECT_EQ(result.model, c.model);
        const auto call = c.peer->calls().back();
        EXPECT_EQ(call.path, c.path);
        EXPECT_EQ(call.json()["model"], c.model);
    }
    // Two rows went to this peer; the first of them is the one without a provider.
    const auto o = openai.calls().front();
    EXPECT_EQ(o.header("Authorization"), "Bearer " + kKey);
    EXPECT_EQ(o.header("Content-Type"), "application/json");
    // Each interface has its own key header, and the key must not appear in the other one's as
    // well.
    EXPECT_FALSE(o.has_header("x-api-key"));
    const auto a = anthropic.calls().front();
    EXPECT_EQ(a.header("x-api-key"), kKey);
    EXPECT_EQ(a.header("anthropic-version"), "2023-06-01");
    EXPECT_FALSE(a.has_header("Authorization"));
    EXPECT_EQ(a.json()["system"], "You are terse");
    // Every call succeeded at its first attempt, so the sleeper was never asked to wait.
    EXPECT_TRUE(waits.empty());
}

TEST_F(AiGatewayTest, RetryPolicy) {
    const std::string rate = R"({"error":{"message":"Slow down","type":"requests"}})";
    const std::string perms =
        R"({"error":{"message":"You have insufficient permissions for this operation."}})";
    const std::string ok = FakeAiPeer::openai_reply("fine");
    const struct {
        const char* name;
        std::vector<ScriptedReply> script;
        std::size_t attempts;
        std::vector<long long> waits;
        std::string outcome;           // answer text or error text
        std::optional<ErrorCode> code; // the error's code
    } cases[] = {
        {"429 three times",
         {{429, rate}, {429, rate}, {429, rate}},
         3,
         {1200, 2400},
         "OpenAI API error 429 Too Many Requests (requests): Slow down",
         ErrorCode::RateLimit},
        {"503 then success", {{503, "busy"}, {200, ok}}, 2, {1200}, "fine", std::nullopt},
        {"401 insufficient permissions is retried",
         {{401, perms}, {200, ok}},
         2,
         {1200},
         "fine",
         std::nullopt},
        {"other 401 is final",
         {{401, R"({"error":{"message":"Incorrect API key provided","code":"invalid_api_key"}})"}},
         1,
         {},
         "OpenAI API error 401 Unauthorized (invalid_api_key): Incorrect API key provided",
         ErrorCode::Auth},
        {"403 is final",
         {{403, R"({"error":{"message":"Project lacks access to model"}})"}},
         1,
         {},
         "OpenAI API error 403 Forbidden: Project lacks access to model",
         ErrorCode::Forbidden},
        {"400 is final",
         {{400, "bad"}, {200, ok}},
         1,
         {},
         "OpenAI API error 400 Bad Request: bad",
         ErrorCode::General},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeAiPeer peer;
        for (const auto& r : c.script)
            peer.push(r);
        endpoints.openai_base = peer.base();
        waits.clear();
        std::string outcome;
        std::optional<ErrorCode> code;
        try {
            outcome = host().generate_ai_text(input("openai", "gpt-4o"), {}).text;
        } catch (const Error& e) {
            outcome = e.what();
            code = e.code();
        }
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(peer.calls().size(), c.attempts);
        EXPECT_EQ(waits, c.waits);
    }
    EXPECT_THAT(diagnostics.str(), HasSubstr("Transient AI provider error (attempt 1/3): 429\n"));
    EXPECT_THAT(diagnostics.str(), HasSubstr("Transient AI provider error (attempt 2/3): 429\n"));
    EXPECT_THAT(diagnostics.str(), Not(HasSubstr("attempt 3/3")));
}

TEST_F(AiGatewayTest, TransportFaultsAreRetriedThenReported) {
    FakeAiPeer slow;
    slow.set_default({200, FakeAiPeer::openai_reply("late"), true});
    endpoints.openai_base = slow.base();
    std::optional<ErrorCode> code;
    const std::string timed_out = error_of([&] {
        try {
            host({std::chrono::milliseconds(2000), std::chrono::milliseconds(150)})
                .generate_ai_text(input("openai"), {});
        } catch (const Error& e) {
            code = e.code();
            throw;
        }
    });
    EXPECT_EQ(timed_out, "The AI request timed out \u2014 try again");
    EXPECT_EQ(code, ErrorCode::Timeout);
    EXPECT_EQ(slow.calls().size(), 3u);
    EXPECT_EQ(waits, (std::vector<long long>{1200, 2400}));
    EXPECT_THAT(diagnostics.str(),
                HasSubstr("Transient AI transport error (attempt 2/3): The AI request timed out"));
    slow.release();

    // Nothing listens on a port just closed.
    int closed_port = 0;
    { closed_port = ConnectionTrap().port(); }
    endpoints.openai_base = "http://127.0.0.1:" + std::to_string(closed_port);
    EXPECT_THAT(error_of([&] { host().generate_ai_text(input("openai"), {}); }),
                ::testing::StartsWith("Request failed: "));
    EXPECT_EQ(error_code_from([&] { host().generate_ai_text(input("openai"), {}); }),
              ErrorCode::Network);
}

// The relay hands the caller's body to the provider unchanged and makes one attempt. The 503 that
// the text generator would retry comes straight back as an error, with the provider named as the
// caller wrote it.
TEST_F(AiGatewayTest, RelaySendsTheBodyOnceAndReturnsTheReply) {
    anthropic.push(
        {503, R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})"});
    ProviderRequest request{"anthropic", kKey,
                            Json::parse(R"({"model":"m","tools":[{"name":"t"}],"messages":[]})")};
    EXPECT_EQ(error_of([&] { host().call_ai_provider(request, {}); }),
              "anthropic API error 503 Service Unavailable (overloaded_error): Overloaded");
    EXPECT_EQ(anthropic.calls().size(), 1u);
    EXPECT_TRUE(waits.empty());

    // The unknown member x and the empty tool_calls list must survive. Comparing dumps also fixes
    // the member order, so the relay may not rebuild the reply from the fields it knows.
    const std::string reply = R"({"id":"r","choices":[{"message":{"tool_calls":[]}}],"x":1})";
    openai.push({200, reply});
    request.provider = "OpenAI";
    const Json got = host().call_ai_provider(request, {});
    EXPECT_EQ(got.dump(), reply);
    EXPECT_EQ(openai.calls().back().body, request.body.dump());
    EXPECT_EQ(openai.calls().back().header("Authorization"), "Bearer " + kKey);

    // A status of 200 is not enough: a body that is not JSON is an error too.
    openai.push({200, "not json"});
    EXPECT_THAT(error_of([&] { host().call_ai_provider(request, {}); }), HasSubstr("parse error"));
}

// A stop must end a request that is already waiting for its reply, and must surface as Stopped
// instead of an ordinary error text.
TEST_F(AiGatewayTest, StopAbandonsTheTransferInFlight) {
    openai.set_default({200, FakeAiPeer::openai_reply("never"), true});
    std::stop_source stop;
    std::thread stopper([&] {
        // Waits until the peer holds the request. A stop requested earlier could end the call
        // before it had sent anything.
        openai.wait_for_held();
        stop.request_stop();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_THROW(host().generate_ai_text(input("openai"), stop.get_token()), Stopped);
    stopper.join();
    // The reply stays held until release() below, so returning within this generous bound means
    // that the stop ended the wait.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    EXPECT_EQ(openai.calls().size(), 1u); // no retry after a stop
    openai.release();
}

TEST_F(AiGatewayTest, PrivateEndpointNeedsNoKeyOnLoopbackAndAModelName) {
    FakeAiPeer local;
    // The address already ends in /v1/, and the path seen must still be /v1/chat/completions, with
    // neither v1 nor the slash doubled.
    endpoints.compatible_base = local.base() + "/v1/";
    AiGenerateInput in = input("openai-compatible", "llama-3.1-8b");
    // With no key the Authorization header must be left out altogether, not sent with an empty
    // bearer.
    in.api_key.clear();
    EXPECT_EQ(host().generate_ai_text(in, {}).text, "Default answer");
    ASSERT_EQ(local.calls().size(), 1u);
    EXPECT_EQ(local.calls()[0].path, "/v1/chat/completions");
    EXPECT_FALSE(local.calls()[0].has_header("Authorization"));
    EXPECT_EQ(local.calls()[0].json()["temperature"], 0.3);

    // A 500 is retried, so all three attempts need a scripted failure. With fewer, the peer's
    // default answer would turn the call into a success.
    local.push({500, R"({"error":{"message":"model not loaded"}})"});
    local.push({500, R"({"error":{"message":"model not loaded"}})"});
    local.push({500, R"({"error":{"message":"model not loaded"}})"});
    EXPECT_EQ(error_of([&] { host().generate_ai_text(in, {}); }),
              "OpenAI-compatible API error 500 Internal Server Error: model not loaded");

    // The compatible interface has no default model, unlike the other two, so a missing name is an
    // error.
    in.model.reset();
    EXPECT_THAT(error_of([&] { host().generate_ai_text(in, {}); }), HasSubstr("model name"));
    endpoints.compatible_base.clear();
    in.model = "m";
    EXPECT_THAT(error_of([&] { host().generate_ai_text(in, {}); }), HasSubstr("no base address"));
}

TEST_F(AiGatewayTest, TheKeyGoesOnlyToTheConfiguredHost) {
    // A redirect is never followed, so the other peer sees nothing.
    FakeHttpServer elsewhere;
    FakeHttpServer redirector;
    redirector.server().Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        res.status = 307;
        res.set_header("Location", elsewhere.base() + "/v1/chat/completions");
    });
    endpoints.openai_base = redirector.base();
    const std::string redirected = error_of([&] { host().generate_ai_text(input("openai"), {}); });
    EXPECT_THAT(redirected, HasSubstr("307"));
    EXPECT_TRUE(elsewhere.seen().empty());

    // Plain HTTP to a host that is not loopback is refused before any connection.
    endpoints.openai_base = "http://ai-gateway.example.invalid";
    const std::string refused = error_of([&] { host().generate_ai_text(input("openai"), {}); });
    EXPECT_THAT(refused, HasSubstr("must be an https:// address"));

    // Failures of every kind carry no key, neither in the error nor on the diagnostics.
    openai.push({401, "bad key " + kKey.substr(0, 6)});
    endpoints.openai_base = openai.base();
    const std::string rejected = error_of([&] { host().generate_ai_text(input("openai"), {}); });
    for (const std::string& text : {redirected, refused, rejected, diagnostics.str()})
        EXPECT_THAT(text, Not(HasSubstr(kKey)));
}

// The command table checks arguments before it calls the host and names a nested one by its path,
// such as input.api_key.
TEST_F(AiGatewayTest, CommandTableChecksTheInputAndReturnsTheResult) {
    openai.push({200, FakeAiPeer::openai_reply("hello", "stop", 4, 6)});
    const Json result = invoke(host(), "generate_ai_text",
                               Json{{"input",
                                     {{"user_prompt", "u"},
                                      {"system_prompt", "s"},
                                      {"api_key", kKey},
                                      {"model", "gpt-4o"}}}});
    // The total of 10 is the sum of 4 and 6. Comparing the dump also fixes the member order of the
    // result.
    EXPECT_EQ(
        result.dump(),
        R"({"text":"hello","prompt_tokens":4,"completion_tokens":6,"total_tokens":10,"truncated":false,"model":"gpt-4o"})");
    const struct {
        const char* command;
        Json arguments;
        const char* error;
    } refusals[] = {
        {"generate_ai_text", Json::object(),
         "Command generate_ai_text: missing required argument `input`"},
        {"generate_ai_text", Json{{"input", "text"}},
         "Command generate_ai_text: argument `input` must be an object"},
        {"generate_ai_text", Json{{"input", {{"user_prompt", "u"}, {"system_prompt", "s"}}}},
         "Command generate_ai_text: missing required argument `input.api_key`"},
        {"generate_ai_text",
         Json{{"input", {{"user_prompt", "u"}, {"system_prompt", "s"}, {"api_key", 1}}}},
         "Command generate_ai_text: argument `input.api_key` must be a string"},
        {"call_ai_provider", Json{{"input", {{"provider", "openai"}, {"api_key", "k"}}}},
         "Command call_ai_provider: missing required argument `input.body`"},
    };
    for (const auto& r : refusals)
        EXPECT_EQ(error_of([&] { invoke(host(), r.command, r.arguments); }), r.error);
    // Only the first, valid command reached the peer; the refusals sent nothing.
    EXPECT_EQ(openai.calls().size(), 1u);
}

} // namespace
