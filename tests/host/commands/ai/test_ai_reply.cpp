// The provider formats without a network: request bodies, the transient rule, error texts
// and the reading of replies, each as a table of cases.
#include "core/error.h"
#include "fakes/fake_ai_peer.h"
#include "host/commands/ai/ai_reply.h"

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::host;
using namespace vantrel::host::ai;
using vantrel::testing::FakeAiPeer;

namespace {

// Follows an AI call through its stages without sending it: the id picks an interface, interface
// and model shape the body, status and body decide whether a failure is worth a retry and how it
// reads, and a good reply becomes text with token counts. Most expectations are whole strings, so
// wording and member order are part of what is checked. Ids are matched with their case, and
// whatever is neither "anthropic" nor "openai-compatible" falls to OpenAI, "gemini" included.
TEST(AiReply, ProviderIdsChooseTheInterface) {
    const struct {
        const char* id;
        Provider expected;
    } cases[] = {{"anthropic", Provider::Anthropic}, {"Anthropic", Provider::OpenAi},
                 {"openai", Provider::OpenAi},       {"", Provider::OpenAi},
                 {"gemini", Provider::OpenAi},       {"openai-compatible", Provider::Compatible}};
    for (const auto& c : cases)
        EXPECT_EQ(provider_of(c.id), c.expected) << c.id;
}

// Three shapes are expected. The models o3-mini, o4-mini and gpt-5.5 get max_completion_tokens and
// no temperature; gpt-4o and the compatible interface get max_tokens and temperature 0.3;
// Anthropic takes the system prompt as a member of its own, outside the messages. The limit is
// 8192 in each.
TEST(AiReply, RequestBodiesFollowTheModelKind) {
    const struct {
        Provider provider;
        const char* model;
        const char* expected;
    } cases[] = {
        {Provider::OpenAi, "o3-mini",
         R"({"model":"o3-mini","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_completion_tokens":8192})"},
        {Provider::OpenAi, "gpt-5.5",
         R"({"model":"gpt-5.5","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_completion_tokens":8192})"},
        {Provider::OpenAi, "o4-mini",
         R"({"model":"o4-mini","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_completion_tokens":8192})"},
        {Provider::OpenAi, "gpt-4o",
         R"({"model":"gpt-4o","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_tokens":8192,"temperature":0.3})"},
        {Provider::Compatible, "llama-3.1-8b",
         R"({"model":"llama-3.1-8b","messages":[{"role":"system","content":"S"},{"role":"user","content":"U"}],"max_tokens":8192,"temperature":0.3})"},
        {Provider::Anthropic, "claude-sonnet-5",
         R"({"model":"claude-sonnet-5","max_tokens":8192,"system":"S","messages":[{"role":"user","content":"U"}]})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(generate_body(c.provider, c.model, "S", "U").dump(), c.expected) << c.model;
}

// A 429 and the range 500 to 599 are transient whatever the body says; 599 and 600 mark the upper
// edge. A 401 is transient only when its message has the phrase about insufficient permissions in
// exactly this case, and the same phrase under a 403 changes nothing.
TEST(AiReply, TransientRule) {
    const struct {
        int status;
        const char* body;
        bool transient;
    } cases[] = {
        {429, "", true},
        {500, "", true},
        {503, "x", true},
        {599, "", true},
        {401, R"({"error":{"message":"You have insufficient permissions for this operation."}})",
         true},
        {401, R"({"error":{"message":"Insufficient Permissions"}})", false},
        {401, R"({"error":{"message":"Incorrect API key provided"}})", false},
        {400, "", false},
        {403, "insufficient permissions", false},
        {600, "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(is_transient_provider_error(c.status, c.body), c.transient) << c.status;
}

// The text is built as provider, status, reason phrase, an optional detail in parentheses and the
// message. The code wins over the type: the first row shows rate_limit_exceeded and not requests.
// With a null code and no type the parentheses disappear, and a body that is not JSON is quoted
// whole.
TEST(AiReply, ProviderErrorTexts) {
    const struct {
        const char* provider;
        int status;
        const char* body;
        const char* expected;
    } cases[] = {
        {"OpenAI", 429,
         R"({"error":{"message":"Rate limit reached","type":"requests","code":"rate_limit_exceeded"}})",
         "OpenAI API error 429 Too Many Requests (rate_limit_exceeded): Rate limit reached"},
        {"Anthropic", 400,
         R"({"type":"error","error":{"type":"invalid_request_error","message":"max_tokens: too large"}})",
         "Anthropic API error 400 Bad Request (invalid_request_error): max_tokens: too large"},
        {"OpenAI", 500, "<html>upstream failed</html>",
         "OpenAI API error 500 Internal Server Error: <html>upstream failed</html>"},
        {"OpenAI", 404, R"({"error":{"message":"no such model","code":null}})",
         "OpenAI API error 404 Not Found: no such model"},
        // A message that is not text falls back to the whole body.
        {"anthropic", 503, R"({"error":{"message":42}})",
         R"(anthropic API error 503 Service Unavailable: {"error":{"message":42}})"},
        {"OpenAI-compatible", 502, "", "OpenAI-compatible API error 502 Bad Gateway: "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(provider_api_error(c.provider, c.status, c.body), c.expected);
    // The label comes from the caller, since OpenAI speaks of a finish reason and Anthropic of a
    // stop reason. Without a reason the text says unknown.
    EXPECT_EQ(empty_response_error("stop reason", ""),
              "The model returned no text (stop reason: unknown) \u2014 try again or adjust the "
              "request");
}

// One reply body and what reading it must give. The counts and the truncated flag are compared
// only when fails is false, so error rows leave them at their defaults.
struct ReplyCase {
    const char* name;
    Provider provider;
    std::string body;
    std::string text_or_error; // the answer, or the error text when `fails`
    bool fails = false;
    std::uint32_t prompt = 0, completion = 0, total = 0;
    bool truncated = false;
};

// Expected when the token limit cut off a reply that holds no text: finish reason length for
// OpenAI, stop reason max_tokens for Anthropic.
const char* kBudget = "The model used its entire token budget on reasoning \u2014 try a smaller "
                      "scope or different model";

// The same limit has two outcomes: with some text the answer is returned and marked truncated,
// without text it is an error. Blank text counts as none, yet a real answer keeps its outer spaces
// and line breaks.
TEST(AiReply, ReadsRepliesOfBothProviders) {
    using nlohmann::json;
    // A total given by the provider is taken as it is, 99 beside 10 and 5; a missing one is the
    // sum, 7 + 3 = 10. Counts that are negative or fractional read as 0. The Anthropic row cut at
    // max_tokens names no counts and so relies on the fake's defaults, 200 + 80 = 280.
    const ReplyCase cases[] = {
        {"openai answer kept untrimmed", Provider::OpenAi,
         FakeAiPeer::openai_reply("  ## Overview\n", "stop", 10, 5, 99), "  ## Overview\n", false,
         10, 5, 99},
        {"openai total missing is the sum", Provider::OpenAi,
         FakeAiPeer::openai_reply("hi", "stop", 7, 3), "hi", false, 7, 3, 10},
        {"openai length with text is truncated", Provider::OpenAi,
         FakeAiPeer::openai_reply("partial", "length", 1, 2, 3), "partial", false, 1, 2, 3, true},
        {"openai length and empty", Provider::OpenAi, FakeAiPeer::openai_reply("", "length"),
         kBudget, true},
        {"openai other finish and empty", Provider::OpenAi,
         FakeAiPeer::openai_reply(std::nullopt, "content_filter"),
         "The model returned no text (finish reason: content_filter) \u2014 try again or adjust "
         "the request",
         true},
        {"openai no finish reason", Provider::OpenAi,
         FakeAiPeer::openai_reply(" \n\t ", std::nullopt),
         "The model returned no text (finish reason: unknown) \u2014 try again or adjust the "
         "request",
         true},
        {"openai no choices", Provider::OpenAi, R"({"choices":[]})",
         "The model returned no text (finish reason: unknown) \u2014 try again or adjust the "
         "request",
         true},
        {"openai negative and fractional counts are 0", Provider::OpenAi,
         R"({"choices":[{"message":{"content":"x"}}],"usage":{"prompt_tokens":-4,"completion_tokens":2.5}})",
         "x", false, 0, 0, 0},
        {"compatible reads like openai", Provider::Compatible,
         FakeAiPeer::openai_reply("local", "stop", 3, 4), "local", false, 3, 4, 7},
        {"anthropic text blocks only, in order", Provider::Anthropic,
         FakeAiPeer::anthropic_reply(
             json::array(
                 {FakeAiPeer::text_block("A"),
                  {{"type", "tool_use"}, {"id", "t"}, {"name", "x"}, {"input", json::object()}},
                  FakeAiPeer::text_block("B")}),
             "end_turn", 11, 22),
         "AB", false, 11, 22, 33},
        {"anthropic max_tokens with text", Provider::Anthropic,
         FakeAiPeer::anthropic_reply(json::array({FakeAiPeer::text_block("cut")}), "max_tokens"),
         "cut", false, 200, 80, 280, true},
        {"anthropic max_tokens and empty", Provider::Anthropic,
         FakeAiPeer::anthropic_reply(json::array(), "max_tokens"), kBudget, true},
        {"anthropic content not a list", Provider::Anthropic,
         R"({"content":"text","stop_reason":"end_turn"})",
         "The model returned no text (stop reason: end_turn) \u2014 try again or adjust the "
         "request",
         true},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fails) {
            try {
                read_generate_reply(c.provider, c.body, "m");
                // Records the failure and goes on, so the remaining rows still run; FAIL would
                // leave the whole test here.
                ADD_FAILURE() << "no error";
            } catch (const Error& e) {
                EXPECT_EQ(std::string(e.what()), c.text_or_error);
            }
            // An error row has no result to compare.
            continue;
        }
        const AiGenerateResult r = read_generate_reply(c.provider, c.body, "requested-model");
        EXPECT_EQ(r.text, c.text_or_error);
        EXPECT_EQ(r.prompt_tokens, c.prompt);
        EXPECT_EQ(r.completion_tokens, c.completion);
        EXPECT_EQ(r.total_tokens, c.total);
        EXPECT_EQ(r.truncated, c.truncated);
        // The model reported is the name passed in by the caller.
        EXPECT_EQ(r.model, "requested-model");
    }
}

// Only part of the message is compared, because the rest is the JSON library's own description of
// the position and the token.
TEST(AiReply, ABodyThatIsNotJsonFailsWithTheReadersDescription) {
    try {
        read_generate_reply(Provider::OpenAi, "<html>", "m");
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("parse error"), std::string::npos) << e.what();
    }
}

TEST(AiReply, ResultJsonKeepsItsMemberOrder) {
    // The values are given by position, in the order text, prompt, completion, total, truncated
    // and model, which is also the order expected in the JSON.
    AiGenerateResult r{"t", 1, 2, 3, true, "m"};
    EXPECT_EQ(
        Json(r).dump(),
        R"({"text":"t","prompt_tokens":1,"completion_tokens":2,"total_tokens":3,"truncated":true,"model":"m"})");
}

} // namespace
