/*
 * Translates between the neutral conversation and two wire formats, chosen by comparing the
 * provider name with "anthropic". On the way out request_body turns messages and tools into a JSON
 * body; on the way back parse_reply reads text, tool calls, usage and stop reason into a
 * TurnResult. Replies are read through member, text_of and count_of, so a missing or mistyped
 * field becomes null, an empty string or 0 instead of an exception. The parsers fill in the usage
 * before they check for an empty turn, because the error carries it.
 */
#include "core/ai/agent/provider_format.h"
#include "core/text/strings.h"

#include "core/settings/ai_settings.h"

#include <algorithm>

namespace vantrel::ai::agent {

namespace {

constexpr const char* kBudgetError = "The model used its entire token budget on reasoning. Try a "
                                     "smaller scope or different model";
constexpr const char* kRefusalError = "The model declined this request (safety refusal). "
                                      "Rephrase the question or switch models in Settings";

std::string no_text_error(const std::string& label, const std::string& reason) {
    return "The model returned no text (" + label + ": " + reason +
           "). Try again or adjust the request";
}

// Returns a reference to the member or to a shared null, so lookups can be nested without checks.
// The reference points into `object`, which must outlive it.
const Json& member(const Json& object, const char* name) {
    static const Json kNull;
    if (!object.is_object()) return kNull;
    auto it = object.find(name);
    return it == object.end() ? kNull : *it;
}

std::string text_of(const Json& value) {
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::int64_t count_of(const Json& value) {
    return value.is_number_integer() || value.is_number_unsigned() ? value.get<std::int64_t>() : 0;
}

std::string model_of(const Json& reply, const std::string& requested) {
    const std::string named = text_of(member(reply, "model"));
    return named.empty() ? requested : named;
}

Json openai_messages(const TurnRequest& r) {
    Json out = Json::array();
    out.push_back({{"role", "system"}, {"content", r.system}});
    for (const Message& m : *r.messages) {
        switch (m.role) {
        case Message::Role::User:
            out.push_back({{"role", "user"}, {"content", m.text}});
            break;
        case Message::Role::Assistant: {
            Json msg{{"role", "assistant"}};
            // A turn that only called tools has no text, and its content is null instead of an
            // empty string.
            msg["content"] = m.text.empty() ? Json(nullptr) : Json(m.text);
            if (!m.tool_calls.empty()) {
                Json calls = Json::array();
                // OpenAI wants the arguments as JSON text inside a string, so {"limit":5} is
                // dumped here; arguments_of turns such text back into an object.
                for (const ToolCall& c : m.tool_calls)
                    calls.push_back(
                        {{"id", c.id},
                         {"type", "function"},
                         {"function", {{"name", c.name}, {"arguments", c.args.dump()}}}});
                msg["tool_calls"] = std::move(calls);
            }
            out.push_back(std::move(msg));
            break;
        }
        case Message::Role::Tool:
            out.push_back(
                {{"role", "tool"}, {"tool_call_id", m.tool_call_id}, {"content", m.result}});
            break;
        }
    }
    return out;
}

Json openai_body(const TurnRequest& r) {
    Json body{{"model", r.model}, {"messages", openai_messages(r)}};
    // tool_choice is tied to the tools, as OpenAI rejects it in a request without any.
    if (r.tools && !r.tools->empty()) {
        Json tools = Json::array();
        for (const Tool& t : *r.tools)
            tools.push_back({{"type", "function"},
                             {"function",
                              {{"name", t.name},
                               {"description", t.description},
                               {"parameters", t.input_schema}}}});
        body["tools"] = std::move(tools);
        body["tool_choice"] = r.tool_choice.value_or("auto");
        if (r.model.starts_with("gpt-5.6")) body["reasoning_effort"] = "none";
    }
    // OpenAI's reasoning models refuse max_tokens and a custom temperature, so they get the other
    // limit field and no temperature.
    if (settings::is_reasoning_model(r.model)) {
        body["max_completion_tokens"] = r.max_tokens;
    } else {
        body["max_tokens"] = r.max_tokens;
        body["temperature"] = 0.2;
    }
    return body;
}

Json anthropic_messages(const TurnRequest& r) {
    Json out = Json::array();
    const auto& messages = *r.messages;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const Message& m = messages[i];
        if (m.role == Message::Role::User) {
            out.push_back({{"role", "user"}, {"content", m.text}});
        } else if (m.role == Message::Role::Assistant) {
            // Content blocks from an earlier reply go back unchanged, which keeps blocks that text
            // and tool_calls do not hold. Without them the turn is rebuilt below.
            if (m.raw_content.is_array() && !m.raw_content.empty()) {
                out.push_back({{"role", "assistant"}, {"content", m.raw_content}});
                continue;
            }
            Json blocks = Json::array();
            // Anthropic rejects empty text blocks, so a turn with tool calls alone gets no text
            // block.
            if (!m.text.empty()) blocks.push_back({{"type", "text"}, {"text", m.text}});
            for (const ToolCall& c : m.tool_calls)
                blocks.push_back(
                    {{"type", "tool_use"}, {"id", c.id}, {"name", c.name}, {"input", c.args}});
            out.push_back({{"role", "assistant"}, {"content", std::move(blocks)}});
        } else {
            // A run of tool results answers one assistant turn: one user message.
            Json results = Json::array();
            for (; i < messages.size() && messages[i].role == Message::Role::Tool; ++i)
                results.push_back({{"type", "tool_result"},
                                   {"tool_use_id", messages[i].tool_call_id},
                                   {"content", messages[i].result}});
            // The inner loop stops one past the last result and the outer loop adds one more. With
            // results at 2 and 3, i ends at 4, goes back to 3, and the next round starts at 4;
            // without this step message 4 would be skipped.
            --i;
            out.push_back({{"role", "user"}, {"content", std::move(results)}});
        }
    }
    return out;
}

Json anthropic_body(const TurnRequest& r) {
    Json body{{"model", r.model},
              {"max_tokens", r.max_tokens},
              {"system", r.system},
              {"messages", anthropic_messages(r)}};
    if (r.tools && !r.tools->empty()) {
        Json tools = Json::array();
        for (const Tool& t : *r.tools)
            tools.push_back({{"name", t.name},
                             {"description", t.description},
                             {"input_schema", t.input_schema}});
        body["tools"] = std::move(tools);
        // Other values, or none, leave the field out, and Anthropic then lets the model choose.
        // With "none" the tools stay in the body, since earlier tool_use blocks in the
        // conversation need their definitions.
        if (r.tool_choice == "none") body["tool_choice"] = {{"type", "none"}};
    }
    return body;
}

// Accepts an object as it is or a string holding one. Cut or invalid text, such as {"id": from a
// truncated reply, gives {}, so a tool call has an object in any case.
Json arguments_of(const Json& arguments) {
    if (arguments.is_object()) return arguments;
    if (arguments.is_string()) {
        Json parsed = Json::parse(arguments.get<std::string>(), nullptr, false);
        if (parsed.is_object()) return parsed;
    }
    return Json::object();
}

TurnResult parse_openai(const Json& reply, const std::string& requested_model) {
    TurnResult t;
    const Json& choices = member(reply, "choices");
    // The conditional yields a copy here, not a reference into reply; binding it to choice keeps
    // it alive to the end of the function, which message and calls rely on.
    const Json& choice = choices.is_array() && !choices.empty() ? choices[0] : Json::object();
    const Json& message = member(choice, "message");
    t.text = text_of(member(message, "content"));
    const Json& calls = member(message, "tool_calls");
    if (calls.is_array())
        for (const Json& c : calls) {
            const Json& function = member(c, "function");
            t.tool_calls.push_back({text_of(member(c, "id")), text_of(member(function, "name")),
                                    arguments_of(member(function, "arguments"))});
        }
    const std::string finish = text_of(member(choice, "finish_reason"));
    t.truncated = finish == "length";
    const Json& usage = member(reply, "usage");
    t.usage = {count_of(member(usage, "prompt_tokens")),
               count_of(member(usage, "completion_tokens"))};
    t.model = model_of(reply, requested_model);
    if (t.tool_calls.empty() && text::is_blank(t.text)) {
        if (t.truncated) throw EmptyCompletionError(kBudgetError, t.usage);
        throw EmptyCompletionError(
            no_text_error("finish reason", finish.empty() ? "unknown" : finish), t.usage);
    }
    // Tool calls win over the provider's word: finish "tool_calls", or "stop" with a call, gives
    // "tool_use", the name Anthropic uses. A reply cut by length keeps truncated set either way.
    t.stop_reason = !t.tool_calls.empty() ? "tool_use" : !finish.empty() ? finish : "end";
    return t;
}

TurnResult parse_anthropic(const Json& reply, const std::string& requested_model) {
    TurnResult t;
    const Json& content = member(reply, "content");
    if (content.is_array()) {
        // Kept whole, including block types the loop passes over, in the form anthropic_messages
        // can send back.
        t.raw_content = content;
        for (const Json& block : content) {
            const std::string type = text_of(member(block, "type"));
            if (type == "text") {
                t.text += text_of(member(block, "text"));
            } else if (type == "tool_use") {
                const Json& input = member(block, "input");
                t.tool_calls.push_back({text_of(member(block, "id")),
                                        text_of(member(block, "name")),
                                        input.is_object() ? input : Json::object()});
            }
        }
    }
    const std::string stop = text_of(member(reply, "stop_reason"));
    t.stop_reason = stop.empty() ? "end" : stop;
    t.truncated = t.stop_reason == "max_tokens";
    const Json& usage = member(reply, "usage");
    t.usage = {count_of(member(usage, "input_tokens")), count_of(member(usage, "output_tokens"))};
    t.model = model_of(reply, requested_model);
    if (t.tool_calls.empty() && text::is_blank(t.text)) {
        // A refusal is tested first to give its own advice; one that still has text is returned as
        // a normal turn.
        if (t.stop_reason == "refusal") throw EmptyCompletionError(kRefusalError, t.usage);
        if (t.truncated) throw EmptyCompletionError(kBudgetError, t.usage);
        throw EmptyCompletionError(no_text_error("stop reason", t.stop_reason), t.usage);
    }
    return t;
}

} // namespace

Json request_body(const TurnRequest& request) {
    return request.provider == kAnthropicProvider ? anthropic_body(request) : openai_body(request);
}

// The provider must be the one the body was built for, as the format is picked by name and not by
// the reply's shape.
TurnResult parse_reply(const std::string& provider, const Json& reply,
                       const std::string& requested_model) {
    return provider == kAnthropicProvider ? parse_anthropic(reply, requested_model)
                                          : parse_openai(reply, requested_model);
}

} // namespace vantrel::ai::agent
