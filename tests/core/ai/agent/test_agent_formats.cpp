// The loop's pure parts: which host failures count as transient, how replies without text
// fail, stop reasons, and the step labels shown beside tool names.
#include "core/ai/agent/model_turn.h"
#include "core/ai/agent/provider_format.h"
#include "core/ai/agent/step_labels.h"
#include "fixtures/error_of.h"

#include <gtest/gtest.h>

using namespace vantrel::ai::agent;
using vantrel::testing::error_of;

namespace {

// Works from a table of failure texts alone: is_transient_failure gets no status code, so the
// verdict has to come from the wording. Letter case does not matter, as "ERROR 503" and "Rate
// Limit reached" both count.
TEST(AgentFormats, TransientFailuresAreTheHostsThrottleServerAndTimeoutTexts) {
    // A status number counts only when it stands whole: 429 is transient, while 4290 and 5000 are
    // not, though they begin with 429 and 500. Client errors such as 400 and 401 stay permanent,
    // and so does a failure to connect.
    const std::pair<const char*, bool> cases[] = {
        {"OpenAI API error 429 Too Many Requests (rate_limit_exceeded): slow down", true},
        {"Anthropic API error 529 (overloaded_error): Overloaded", true},
        {"OpenAI API error 500 Internal Server Error: boom", true},
        {"ERROR 503", true},
        {"The AI request timed out — try again", true},
        {"Gateway Timeout", true},
        {"time out waiting", true},
        {"insufficient permissions for this model", true},
        {"Rate Limit reached", true},
        {"OpenAI API error 4290 (x)", false}, // not a whole number
        {"OpenAI API error 5000", false},
        {"OpenAI API error 400 Bad Request: unknown model", false},
        {"OpenAI API error 401 Unauthorized: bad key", false},
        {"Request failed: Couldn't connect to server", false},
        {"request id 429abc, error 4xx", false},
    };
    for (const auto& [text, transient] : cases)
        EXPECT_EQ(is_transient_failure(text), transient) << text;
}

TEST(AgentFormats, RepliesWithoutTextOrToolCallsFailWithTheirReason) {
    using J = Json;
    // Wraps one choice in a reply with fixed usage of 3 and 4 tokens, which the check on the
    // exception further down relies on. J::array is spelled out because a braced list around a
    // single JSON value can be taken as a copy of that value instead of an array.
    const auto openai = [](J choice) {
        return J{{"choices", J::array({std::move(choice)})},
                 {"usage", {{"prompt_tokens", 3}, {"completion_tokens", 4}}}};
    };
    const auto anthropic = [](J stop) {
        // The only block holds nothing but whitespace, which has to count as no text.
        J reply{{"content", J::array({{{"type", "text"}, {"text", "  \n"}}})}};
        // A null stop leaves the field out altogether, so the nullptr row covers a reply with no
        // stop_reason, reported as "end".
        if (!stop.is_null()) reply["stop_reason"] = stop;
        return reply;
    };
    // Closes the bracket each row opens, as in "(finish reason: stop" followed by "). Try again or
    // adjust the request".
    const std::string no_text = "). Try again or adjust the request";
    const struct {
        const char* provider;
        J reply;
        // Compared as a whole message, so any change of wording in the parser has to be repeated
        // here.
        std::string error;
    } cases[] = {
        {"openai", openai({{"message", {{"content", "   "}}}, {"finish_reason", "stop"}}),
         "The model returned no text (finish reason: stop" + no_text},
        {"openai", openai({{"message", {{"content", nullptr}}}}),
         "The model returned no text (finish reason: unknown" + no_text},
        {"openai", J::object(), "The model returned no text (finish reason: unknown" + no_text},
        {"openai", openai({{"message", J::object()}, {"finish_reason", "length"}}),
         "The model used its entire token budget on reasoning. Try a smaller scope or different "
         "model"},
        {"anthropic", anthropic("refusal"),
         "The model declined this request (safety refusal). Rephrase the question or switch "
         "models in Settings"},
        {"anthropic", anthropic("max_tokens"),
         "The model used its entire token budget on reasoning. Try a smaller scope or different "
         "model"},
        {"anthropic", anthropic(nullptr), "The model returned no text (stop reason: end" + no_text},
        {"anthropic", anthropic("pause_turn"),
         "The model returned no text (stop reason: pause_turn" + no_text},
    };
    for (const auto& c : cases)
        EXPECT_EQ(error_of([&] { parse_reply(c.provider, c.reply, "m"); }), c.error)
            << c.reply.dump();

    // The exception carries the usage of the failed reply, so a caller can still account for
    // tokens spent without an answer.
    try {
        parse_reply("openai", openai({{"message", J::object()}, {"finish_reason", "length"}}), "m");
    } catch (const EmptyCompletionError& e) {
        EXPECT_EQ(e.usage().prompt_tokens, 3);
        EXPECT_EQ(e.usage().completion_tokens, 4);
    }
}

TEST(AgentFormats, StopReasonsAndModels) {
    // Has neither a finish reason nor a model, so the parser falls back to "end" and to the model
    // name passed as its third argument.
    const Json text_only{{"choices", {{{"message", {{"content", "hi"}}}}}}};
    const TurnResult t = parse_reply("openai-compatible", text_only, "requested");
    EXPECT_EQ(t.stop_reason, "end");
    EXPECT_EQ(t.model, "requested");
    // The arguments are a JSON object here, not a string of JSON, and must come out unchanged; the
    // finish reason "tool_calls" becomes "tool_use".
    const Json calls{
        {"model", ""},
        {"choices",
         {{{"message",
            {{"tool_calls",
              {{{"id", "a"}, {"function", {{"name", "x"}, {"arguments", {{"k", 1}}}}}}}}}},
           {"finish_reason", "tool_calls"}}}}};
    const TurnResult c = parse_reply("openai", calls, "requested");
    EXPECT_EQ(c.stop_reason, "tool_use");
    EXPECT_EQ(c.model, "requested"); // an empty model name is not a name
    EXPECT_EQ(c.tool_calls.at(0).args, (Json{{"k", 1}}));
    const Json anthropic{{"content", {{{"type", "text"}, {"text", "ok"}}}}, {"model", "claude-x"}};
    const TurnResult a = parse_reply("anthropic", anthropic, "requested");
    EXPECT_EQ(a.stop_reason, "end");
    EXPECT_EQ(a.model, "claude-x");
    // A reply without a usage block counts as zero tokens instead of failing.
    EXPECT_EQ(a.usage.prompt_tokens, 0);
}

TEST(AgentFormats, StepLabels) {
    // Long enough to be cut: the label keeps the first 24 characters, up to "/reso", and adds an
    // ellipsis.
    const std::string long_id =
        "/subscriptions/0000/resourceGroups/rg-app/providers/Microsoft.Web/sites/web";
    // Filters that are empty or not strings are left out of the label, but a limit of 0 is shown.
    // Tools without a label of their own list their arguments, strings bare and other values as
    // JSON; with 100 x's, "q: " and 77 of them make 80 characters before the ellipsis. Null
    // arguments act like an empty object.
    const struct {
        const char* tool;
        Json args;
        std::string label;
    } cases[] = {
        {"list_resource_types", Json::object(), "counts by resource type"},
        {"list_resources", Json::object(), "all resources"},
        {"list_resources", {{"typeContains", ""}, {"resourceGroup", 7}}, "all resources"},
        {"list_resources",
         {{"typeContains", "vm"}, {"resourceGroup", "rg-app"}, {"limit", 10}},
         "type contains \"vm\" · group contains \"rg-app\" · limit 10"},
        {"list_resources", {{"limit", 0}}, "limit 0"},
        {"get_resource_details", {{"id", long_id}}, "resource /subscriptions/0000/reso…"},
        {"get_resource_details", {{"id", "short"}}, "resource short"},
        {"get_resource_details", Json::object(), "resource details"},
        {"get_findings", {{"x", 1}}, "assessment findings"},
        {"other_tool", Json::object(), ""},
        {"other_tool", {{"a", "text"}, {"b", {1, 2}}}, "a: text · b: [1,2]"},
        {"other_tool", {{"q", std::string(100, 'x')}}, "q: " + std::string(77, 'x') + "…"},
        {"list_resources", nullptr, "all resources"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(step_label(c.tool, c.args), c.label) << c.tool << " " << c.args.dump();
}

} // namespace
