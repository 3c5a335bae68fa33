// The agent tool loop against the fake OpenAI and Anthropic peers, scripted turn by turn:
// the bodies each turn sends, the steps it runs, the retry policy, the forced final turn,
// empty replies, stopping, and what a failed run still reports.
#include "core/ai/agent/agent_loop.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <thread>

using namespace vantrel;
using namespace vantrel::ai::agent;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::FakeAiPeer;
using TC = FakeAiPeer::ToolCallSpec;

namespace {

// The tests compare this exact text with the authorization headers the peer receives, and search
// the diagnostics for it to show that the key is not written there.
const std::string kKey = "sk-fake.agent.loop.key.9a8b7c";

// Joins the agent loop to a fake peer. The peer, the native host, the secrets and the diagnostics
// stream come from the AiPeerHost base. A test scripts replies with peer.push, calls run or
// failure, then reads the requests back from peer.calls(). The fixture adds two records filled by
// callbacks: the waits asked for between attempts and the names of the reported steps.
class AgentLoop : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    // Builds the request the tests start from, with one tool that succeeds and one that throws.
    // The step callback captures the fixture, so a request must not outlive its test. Tests change
    // single members afterwards, such as max_iterations or on_step.
    AgentRequest request(const std::string& provider, const std::string& model) {
        AgentRequest r;
        r.provider = provider;
        r.model = model;
        r.api_key = kKey;
        r.system = "You are a test analyst.";
        r.user_prompt = "What is there?";
        r.tools = {{"echo", "Repeats its arguments.", Json{{"type", "object"}},
                    [](const Json& args) { return "echo " + args.dump(); }},
                   {"boom", "Always fails.", Json{{"type", "object"}},
                    [](const Json&) -> std::string { throw Error("disk on fire"); }}};
        // Collected apart from LoopResult::steps, so a test can check that steps are reported as
        // they run as well as listed in the result.
        r.on_step = [this](const Step& s) { reported.push_back(s.name); };
        return r;
    }

    // The wait callback only records the duration and returns, so a retry costs the test no real
    // time.
    LoopResult run(const AgentRequest& r, const TaskControl& control = {}) {
        return run_agent(
            {native, control, [this](auto wait, auto) { waits.push_back(wait); }, &diagnostics}, r);
    }

    // Turns the expected exception into a value whose usage, steps and cause can be checked.
    // Another exception type is not caught here and fails the test by escaping.
    AgentRunError failure(const AgentRequest& r, const TaskControl& control = {}) {
        try {
            run(r, control);
        } catch (const AgentRunError& e) {
            return e;
        }
        // ADD_FAILURE records the failure but does not leave the function, so a blank error still
        // has to be returned below.
        ADD_FAILURE() << "the run did not fail";
        return AgentRunError("", {}, {}, 0, nullptr, false);
    }

    std::vector<std::chrono::milliseconds> waits;
    std::vector<std::string> reported;
};

TEST_F(AgentLoop, OpenAiTurnsRunToolsInOrderAndSendTheWholeConversation) {
    // Turn one mixes a known tool with one that is not in the request. The unknown call must
    // become an error result for the model and must not end the run.
    peer.push({200, FakeAiPeer::openai_tool_reply(
                        {{"c1", "echo", R"({"typeContains":"vm"})"}, {"c2", "drop_tables", "{}"}},
                        "Looking.", 100, 10)});
    // Turn two sends arguments that do not parse and arguments that parse to an array. This reply
    // has no text, which matters for the null content checked further down.
    peer.push({200, FakeAiPeer::openai_tool_reply(
                        {{"c3", "echo", "{not json"}, {"c4", "boom", "[1,2]"}}, {}, 150, 15)});
    peer.push({200, FakeAiPeer::openai_reply("Two VMs.", "stop", 200, 30)});

    const LoopResult r = run(request("openai", "gpt-5.6-terra"));
    EXPECT_EQ(r.answer, "Two VMs.");
    EXPECT_EQ(r.iterations, 3);
    // Usage is the sum over all turns: 100 + 150 + 200 prompt tokens and 10 + 15 + 30 completion
    // tokens.
    EXPECT_EQ(r.usage.prompt_tokens, 450);
    EXPECT_EQ(r.usage.completion_tokens, 55);
    // The result carries the model name from the reply, not the one that was requested.
    EXPECT_EQ(r.model, "gpt-reply-name");
    EXPECT_FALSE(r.truncated);
    // Two calls in each of the first two turns. The unknown tool and the throwing one count as
    // steps too.
    ASSERT_EQ(r.steps.size(), 4u);
    EXPECT_EQ(r.steps[0].result, R"(echo {"typeContains":"vm"})");
    EXPECT_EQ(r.steps[1].result, "Error: unknown tool \"drop_tables\".");
    EXPECT_EQ(r.steps[2].args, Json::object()); // not JSON: executed with no arguments
    EXPECT_EQ(r.steps[2].result, "echo {}");
    EXPECT_EQ(r.steps[3].args, Json::object()); // JSON, but not an object
    EXPECT_EQ(r.steps[3].result, "Error executing boom: disk on fire");
    EXPECT_THAT(reported, ElementsAre("echo", "drop_tables", "echo", "boom"));

    const auto calls = peer.calls();
    ASSERT_EQ(calls.size(), 3u);
    // The third request is the one to inspect, because each turn sends the conversation again and
    // this one holds both earlier rounds.
    const auto body = calls[2].json();
    EXPECT_EQ(body["model"], "gpt-5.6-terra");
    EXPECT_EQ(body["max_completion_tokens"], 8192);
    EXPECT_FALSE(body.contains("max_tokens"));
    EXPECT_FALSE(body.contains("temperature"));
    EXPECT_EQ(body["tool_choice"], "auto");
    EXPECT_EQ(body["reasoning_effort"], "none");
    EXPECT_EQ(body["tools"][0], (nlohmann::json{{"type", "function"},
                                                {"function",
                                                 {{"name", "echo"},
                                                  {"description", "Repeats its arguments."},
                                                  {"parameters", {{"type", "object"}}}}}}));
    EXPECT_EQ(body["tools"][1]["function"]["name"], "boom");
    const auto& m = body["messages"];
    // Eight messages: system, user, then twice an assistant turn followed by its two tool results.
    ASSERT_EQ(m.size(), 8u);
    EXPECT_EQ(m[0], (nlohmann::json{{"role", "system"}, {"content", "You are a test analyst."}}));
    EXPECT_EQ(m[1], (nlohmann::json{{"role", "user"}, {"content", "What is there?"}}));
    EXPECT_EQ(m[2]["content"], "Looking.");
    EXPECT_EQ(m[2]["tool_calls"][0],
              (nlohmann::json{
                  {"id", "c1"},
                  {"type", "function"},
                  {"function", {{"name", "echo"}, {"arguments", R"({"typeContains":"vm"})"}}}}));
    EXPECT_EQ(m[3], (nlohmann::json{{"role", "tool"},
                                    {"tool_call_id", "c1"},
                                    {"content", R"(echo {"typeContains":"vm"})"}}));
    EXPECT_EQ(m[4]["tool_call_id"], "c2");
    EXPECT_TRUE(m[5]["content"].is_null()); // an assistant turn without text
    // The history repeats the arguments the tool was run with, not the model's broken text, so
    // "{not json" and "[1,2]" both go back as an empty object.
    EXPECT_EQ(m[5]["tool_calls"][0]["function"]["arguments"], "{}");
    EXPECT_EQ(m[5]["tool_calls"][1]["function"]["arguments"], "{}");
    EXPECT_EQ(m[6]["tool_call_id"], "c3");
    EXPECT_EQ(m[7]["content"], "Error executing boom: disk on fire");
    EXPECT_EQ(calls[0].header("Authorization"), "Bearer " + kKey);
}

// Each row gives a model name and the members its request must have. The two flags are separate
// because gpt-5.5 and o4-mini take max_completion_tokens but get no reasoning_effort, while
// gpt-5.6-luna gets both.
TEST_F(AgentLoop, OutputLimitMembersFollowTheModel) {
    struct Case {
        const char* model;
        bool reasoning, effort;
    } cases[] = {{"gpt-5.6-luna", true, true},
                 {"gpt-5.5", true, false},
                 {"o4-mini", true, false},
                 {"llama-3.1-8b", false, false}};
    for (const Case& c : cases) {
        peer.push({200, FakeAiPeer::openai_reply("ok")});
        run(request("openai", c.model));
        // The peer keeps the calls of all rows, so the last one belongs to the current model.
        const auto body = peer.calls().back().json();
        EXPECT_EQ(body.contains("max_completion_tokens"), c.reasoning) << c.model;
        EXPECT_EQ(body.contains("max_tokens"), !c.reasoning) << c.model;
        EXPECT_EQ(body.contains("temperature"), !c.reasoning) << c.model;
        // The body is const, and reading a missing key through a const nlohmann object is
        // undefined, so the value is read only where the member is expected.
        if (!c.reasoning) {
            EXPECT_EQ(body["temperature"], 0.2) << c.model;
        }
        EXPECT_EQ(body.contains("reasoning_effort"), c.effort) << c.model;
    }
}

// Checks that an assistant turn goes back to Anthropic as the text that was received, including a
// block the loop cannot interpret, and that the results of one turn share a single user message.
TEST_F(AgentLoop, AnthropicEchoesItsOwnBlocksAndGroupsToolResults) {
    // Keys in an order no serialiser would pick, and a block type the loop does not know.
    const std::string unknown =
        R"({"type":"server_reasoning","signature":"c2lnbmVk","data":{"z":[1,"two",null],"a":true}})";
    // Built as raw text so that the same bytes can be looked for in the next request. The second
    // tool_use has no input member, which must be run as an empty object.
    const std::string content = R"([{"type":"text","text":"Checking."},)" + unknown +
                                R"(,{"type":"tool_use","id":"t1","name":"echo","input":{"b":2}},)"
                                R"({"type":"tool_use","id":"t2","name":"boom"}])";
    peer.push(
        {200, R"({"model":"claude-reply-name","content":)" + content +
                  R"(,"stop_reason":"tool_use","usage":{"input_tokens":300,"output_tokens":40}})"});
    // The answer is split over two text blocks. They are joined with nothing between them, so "All
    // " and "good." give "All good."
    peer.push({200, FakeAiPeer::anthropic_reply(
                        {FakeAiPeer::text_block("All "), FakeAiPeer::text_block("good.")},
                        "end_turn", 500, 60)});

    const LoopResult r = run(request("anthropic", "claude-sonnet-5"));
    EXPECT_EQ(r.answer, "All good.");
    EXPECT_EQ(r.iterations, 2);
    EXPECT_EQ(r.usage.prompt_tokens, 800);
    EXPECT_EQ(r.usage.completion_tokens, 100);
    EXPECT_EQ(r.model, "claude-reply-name");
    ASSERT_EQ(r.steps.size(), 2u);
    EXPECT_EQ(r.steps[1].args, Json::object()); // tool_use without input

    const auto calls = peer.calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].path, "/v1/messages");
    EXPECT_EQ(calls[1].header("x-api-key"), kKey);
    // Searches the raw body on purpose. Comparing parsed JSON would hide a change of key order or
    // spacing, and the point is that the content array is passed on unaltered.
    EXPECT_THAT(calls[1].body, HasSubstr(R"({"role":"assistant","content":)" + content + "}"));
    const auto body = calls[1].json();
    EXPECT_EQ(body["max_tokens"], 8192);
    EXPECT_EQ(body["system"], "You are a test analyst.");
    EXPECT_FALSE(body.contains("temperature"));
    EXPECT_FALSE(body.contains("tool_choice"));
    EXPECT_EQ(body["tools"][0], (nlohmann::json{{"name", "echo"},
                                                {"description", "Repeats its arguments."},
                                                {"input_schema", {{"type", "object"}}}}));
    const auto& m = body["messages"];
    // The system prompt travels in its own top-level member here, so the messages are the user
    // prompt, the echoed assistant turn and one message with both tool results.
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0], (nlohmann::json{{"role", "user"}, {"content", "What is there?"}}));
    EXPECT_EQ(
        m[2],
        (nlohmann::json{
            {"role", "user"},
            {"content",
             {{{"type", "tool_result"}, {"tool_use_id", "t1"}, {"content", R"(echo {"b":2})"}},
              {{"type", "tool_result"},
               {"tool_use_id", "t2"},
               {"content", "Error executing boom: disk on fire"}}}}}));
}

TEST_F(AgentLoop, AModelThatNeverStopsAskingGetsOneFinalTurnWithoutTools) {
    for (const std::string provider : {"openai", "anthropic"}) {
        SCOPED_TRACE(provider);
        // Each provider gets its own peer and host, so the call indexes below start at zero and
        // the default reply does not leak into the next round.
        FakeAiPeer endless;
        const bool anthropic = provider == "anthropic";
        const std::string asking =
            anthropic ? FakeAiPeer::anthropic_reply(
                            nlohmann::json::array({FakeAiPeer::tool_use_block("t", "echo", {})}),
                            "tool_use", 10, 1)
                      : FakeAiPeer::openai_tool_reply({{"c", "echo", "{}"}}, {}, 10, 1);
        // Nothing is pushed, so each request gets this default reply and the model asks for a tool
        // without end. Only the iteration limit can finish the run.
        endless.set_default({200, asking});
        // Left empty: the run uses the key carried in the request.
        host::secrets::MemorySecretStore none;
        host::NativeHost h(none, vantrel::testing::ai_peer_host_options(endless, &diagnostics));
        AgentRequest r = request(provider, anthropic ? "claude-sonnet-5" : "gpt-5.6-terra");
        r.max_iterations = 2;
        reported.clear();
        // No wait callback is given, since the peer answers each request with 200 and there is
        // nothing to retry.
        const LoopResult result = run_agent({h, TaskControl{}, {}, &diagnostics}, r);

        EXPECT_EQ(result.answer, kNoFinalAnswer);
        // The final turn is not counted as an iteration, although three requests are sent in all.
        EXPECT_EQ(result.iterations, 2);
        EXPECT_EQ(result.steps.size(), 2u); // the final turn's calls are never run
        // The final turn's tokens do count: three replies of 10 prompt tokens make 30.
        EXPECT_EQ(result.usage.prompt_tokens, 30);
        const auto calls = endless.calls();
        ASSERT_EQ(calls.size(), 3u);
        const auto first = calls[0].json(), last = calls[2].json();
        // The notice is appended to the caller's system prompt after a blank line, it does not
        // replace it. OpenAI carries the result in the first message, Anthropic in the system
        // member.
        const std::string suffix = "You are a test analyst.\n\nYou have reached the investigation "
                                   "limit. Give your best final answer now using what you've "
                                   "gathered.";
        if (anthropic) {
            EXPECT_EQ(last["system"], suffix);
            EXPECT_EQ(last["tool_choice"], (nlohmann::json{{"type", "none"}}));
            EXPECT_FALSE(first.contains("tool_choice"));
        } else {
            EXPECT_EQ(last["messages"][0]["content"], suffix);
            EXPECT_EQ(last["tool_choice"], "none");
            EXPECT_EQ(first["tool_choice"], "auto");
        }
        // The tool definitions are still sent in the final turn. Only the tool choice forbids
        // their use.
        EXPECT_EQ(last["tools"].size(), 2u);
    }
}

TEST_F(AgentLoop, TheForcedFinalTurnAnswersWhenTheModelGivesText) {
    peer.push({200, FakeAiPeer::openai_tool_reply({{"c", "echo", "{}"}})});
    peer.push({200, FakeAiPeer::openai_reply("Best guess.", "stop", 5, 5)});
    AgentRequest r = request("openai", "gpt-5.6-terra");
    // The echo turn uses up the single iteration, so the second scripted reply answers the forced
    // final turn and the count stays at 1.
    r.max_iterations = 1;
    const LoopResult result = run(r);
    EXPECT_EQ(result.answer, "Best guess.");
    EXPECT_EQ(result.iterations, 1);
}

// Two 429 replies followed by a success stay within the three attempts allowed for one turn. The
// failing run further down uses up all three.
TEST_F(AgentLoop, ThrottlingIsRetriedTwiceWithGrowingWaits) {
    const std::string throttled = R"({"error":{"message":"Rate limited","code":"rate_limit"}})";
    peer.push({429, throttled});
    peer.push({429, throttled});
    peer.push({200, FakeAiPeer::openai_reply("Done.")});
    const LoopResult r = run(request("openai", "gpt-5.6-terra"));
    EXPECT_EQ(r.answer, "Done.");
    // Repeated attempts belong to the same turn and do not raise the iteration count.
    EXPECT_EQ(r.iterations, 1);
    EXPECT_EQ(peer.calls().size(), 3u);
    // The second wait is twice the first. This is checked before the failing run below, which
    // appends its own waits to the same vector.
    EXPECT_THAT(waits,
                ElementsAre(std::chrono::milliseconds(1200), std::chrono::milliseconds(2400)));
    EXPECT_THAT(diagnostics.str(), HasSubstr("Transient provider error (attempt 1/3), retrying: "));
    EXPECT_THAT(diagnostics.str(), HasSubstr("Transient provider error (attempt 2/3), retrying: "));
    EXPECT_THAT(diagnostics.str(), Not(HasSubstr(kKey)));

    // A third throttled reply ends the run with the host's text.
    for (int i = 0; i < 3; ++i)
        peer.push({429, throttled});
    const AgentRunError e = failure(request("openai", "gpt-5.6-terra"));
    EXPECT_THAT(e.what(), HasSubstr("429"));
    // Three calls from the first run and three from this one, so there is no fourth attempt.
    EXPECT_EQ(peer.calls().size(), 6u);
}

TEST_F(AgentLoop, ARefusedConnectionIsNotRetried) {
    host::NativeHostOptions o = vantrel::testing::ai_peer_host_options(peer, &diagnostics);
    // Points the host at port 1 of the local machine, where a connection is expected to be
    // refused, so the request fails without reaching the fake peer.
    o.ai_endpoints = [] {
        return settings::AiEndpoints{"http://127.0.0.1:1", "http://127.0.0.1:1", ""};
    };
    host::NativeHost refused(secrets, o);
    try {
        run_agent(
            {refused, TaskControl{}, [this](auto w, auto) { waits.push_back(w); }, &diagnostics},
            request("openai", "gpt-5.6-terra"));
        // Reached only when run_agent returns normally.
        FAIL() << "no failure";
    } catch (const AgentRunError& e) {
        EXPECT_THAT(e.what(), ::testing::StartsWith("Request failed: "));
        // No turn was completed, so the count is zero. The stopped flag stays false because this
        // is a failure and not a stop by the caller.
        EXPECT_EQ(e.iterations(), 0);
        EXPECT_FALSE(e.stopped());
    }
    EXPECT_TRUE(waits.empty());
}

TEST_F(AgentLoop, AnEmptyReplyFailsAtOnceAndKeepsItsTokensAndTheStepsSoFar) {
    peer.push({200, FakeAiPeer::openai_tool_reply({{"c1", "echo", "{}"}, {"c2", "echo", "{}"}}, {},
                                                  100, 10)});
    // No text, a "length" finish and 8192 completion tokens, which equals the output limit sent
    // with the request. This combination selects the message about the token budget.
    peer.push({200, FakeAiPeer::openai_reply(std::nullopt, "length", 700, 8192)});
    const AgentRunError e = failure(request("openai", "gpt-5.6-terra"));
    EXPECT_STREQ(e.what(), "The model used its entire token budget on reasoning. Try a smaller "
                           "scope or different model");
    // The failed turn was still spent, so it is included: 100 + 700 prompt and 10 + 8192
    // completion tokens.
    EXPECT_EQ(e.usage().prompt_tokens, 800);
    EXPECT_EQ(e.usage().completion_tokens, 8202);
    EXPECT_EQ(e.steps().size(), 2u);
    // Only the tool turn counts as an iteration, while the usage above covers both turns.
    EXPECT_EQ(e.iterations(), 1);
    EXPECT_EQ(peer.calls().size(), 2u); // never retried
    EXPECT_TRUE(waits.empty());
    // The original exception is kept as the cause and carries the usage of its own turn alone,
    // 8192 against the run's total of 8202.
    try {
        std::rethrow_exception(e.cause());
    } catch (const EmptyCompletionError& cause) {
        EXPECT_EQ(cause.usage().completion_tokens, 8192);
    }
}

TEST_F(AgentLoop, StopAbortsTheTurnInFlightAndKeepsWhatWasDone) {
    peer.push({200, FakeAiPeer::openai_tool_reply({{"c1", "echo", "{}"}}, {}, 100, 10)});
    // The last member makes the peer hold this reply, so the second turn is still open when the
    // stop arrives.
    peer.push({200, FakeAiPeer::openai_reply("late"), true});
    std::stop_source source;
    TaskControl control{source.get_token(), {}};
    // The run blocks the test thread, so the stop must come from another one. Waiting for the held
    // request first makes sure the stop hits a turn in flight and not the gap before it.
    std::thread stopper([&] {
        peer.wait_for_held();
        source.request_stop();
    });
    const AgentRunError e = failure(request("openai", "gpt-5.6-terra"), control);
    // Joined before the source leaves scope, as the thread uses it by reference.
    stopper.join();
    EXPECT_TRUE(e.stopped());
    EXPECT_EQ(e.steps().size(), 1u);
    // The aborted turn adds no tokens and no iteration. What remains is the first turn's 100
    // prompt tokens and its one step.
    EXPECT_EQ(e.usage().prompt_tokens, 100);
    EXPECT_EQ(e.iterations(), 1);
}

TEST_F(AgentLoop, StopBetweenTurnsSendsNoFurtherTurn) {
    peer.push({200, FakeAiPeer::openai_tool_reply({{"c1", "echo", "{}"}, {"c2", "echo", "{}"}})});
    std::stop_source source;
    AgentRequest r = request("openai", "gpt-5.6-terra");
    // Replaces the fixture's callback and asks for the stop during the first turn's steps. Asking
    // again at the second step has no further effect.
    r.on_step = [&](const Step&) { source.request_stop(); };
    const AgentRunError e = failure(r, TaskControl{source.get_token(), {}});
    EXPECT_TRUE(e.stopped());
    EXPECT_EQ(e.steps().size(), 2u); // the turn's calls are finished, then the run ends
    EXPECT_EQ(peer.calls().size(), 1u);
}

} // namespace
