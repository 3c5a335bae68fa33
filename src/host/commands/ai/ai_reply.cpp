/*
 * Holds what differs between the AI providers: paths, default models, request bodies, error texts
 * and reply formats. An id becomes a Provider first, and the other functions branch on that.
 * Replies are read leniently, so a missing or mistyped member counts as absent; only invalid JSON
 * or a reply without text throws. The functions keep no state.
 */
#include "host/commands/ai/ai_reply.h"
#include "core/text/strings.h"

#include "core/error.h"
#include "host/http/http_client.h"

#include <limits>

namespace vantrel::host::ai {

namespace {

const char* kTokenBudgetError =
    "The model used its entire token budget on reasoning — try a smaller scope or different "
    "model";

// A JSON text member, or nothing when absent or of another type.
const std::string* text_member(const Json& object, const char* name) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(name);
    // The pointer looks into `object`, so the caller must keep that JSON value alive while using
    // the text.
    return it != object.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

// A non-negative integer that fits the result's 32 bits, else 0.
std::uint32_t count_member(const Json& object, const char* name, bool* present = nullptr) {
    if (present) *present = false;
    if (!object.is_object()) return 0;
    auto it = object.find(name);
    if (it == object.end()) return 0;
    if (it->is_number_unsigned()) {
        const auto v = it->get<std::uint64_t>();
        // A count above 4,294,967,295 is treated as absent, not clamped.
        if (v > std::numeric_limits<std::uint32_t>::max()) return 0;
        if (present) *present = true;
        return static_cast<std::uint32_t>(v);
    }
    // The parser stores non-negative integers as unsigned, so this branch serves signed values set
    // from code; negative ones fall through to 0.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        const auto v = it->get<std::int64_t>();
        if (v > std::numeric_limits<std::uint32_t>::max()) return 0;
        if (present) *present = true;
        return static_cast<std::uint32_t>(v);
    }
    return 0;
}

// Adds in 64 bits and clamps: 4,000,000,000 + 500,000,000 gives 4,294,967,295 instead of wrapping
// round to 205,032,704.
std::uint32_t saturating_sum(std::uint32_t a, std::uint32_t b) {
    const std::uint64_t sum = std::uint64_t{a} + b;
    return sum > std::numeric_limits<std::uint32_t>::max()
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(sum);
}

} // namespace

// Any id other than these two, an empty one included, means OpenAI.
Provider provider_of(const std::string& id) {
    if (id == "anthropic") return Provider::Anthropic;
    if (id == "openai-compatible") return Provider::Compatible;
    return Provider::OpenAi;
}

const char* provider_name(Provider p) {
    switch (p) {
    case Provider::Anthropic:
        return "Anthropic";
    case Provider::Compatible:
        return "OpenAI-compatible";
    default:
        return "OpenAI";
    }
}

const char* provider_path(Provider p) {
    return p == Provider::Anthropic ? "/v1/messages" : "/v1/chat/completions";
}

std::string default_model(Provider p) {
    switch (p) {
    case Provider::Anthropic:
        return "claude-sonnet-5";
    case Provider::Compatible:
        // No default fits an endpoint the user picks; generate refuses an empty model.
        return {};
    default:
        return "gpt-5.6-terra";
    }
}

Json generate_body(Provider p, const std::string& model, const std::string& system_prompt,
                   const std::string& user_prompt) {
    // Anthropic takes the system prompt as a member of its own, the chat format as the first
    // message.
    if (p == Provider::Anthropic) {
        return Json{{"model", model},
                    {"max_tokens", kMaxOutputTokens},
                    {"system", system_prompt},
                    {"messages", Json::array({Json{{"role", "user"}, {"content", user_prompt}}})}};
    }
    Json body{{"model", model},
              {"messages", Json::array({Json{{"role", "system"}, {"content", system_prompt}},
                                        Json{{"role", "user"}, {"content", user_prompt}}})}};
    // Reasoning models reject max_tokens and a custom temperature, so they get the newer limit
    // member and no temperature.
    if (is_reasoning_model(model)) {
        body["max_completion_tokens"] = kMaxOutputTokens;
    } else {
        body["max_tokens"] = kMaxOutputTokens;
        body["temperature"] = 0.3;
    }
    return body;
}

// Rate limits and server errors may pass on a second try. A 401 counts only with this wording in
// its body; any other 401, such as a wrong key, fails at once.
bool is_transient_provider_error(int status, const std::string& body) {
    if (status == 429 || (status >= 500 && status <= 599)) return true;
    return status == 401 && body.find("insufficient permissions") != std::string::npos;
}

std::string provider_api_error(const std::string& provider, int status, const std::string& body) {
    // Parsing without exceptions yields a discarded value for a body that is not JSON, such as a
    // proxy's HTML page. Then no member is found and the message falls back to an excerpt of the
    // raw body.
    const Json doc = Json::parse(body, nullptr, false);
    const Json error = doc.is_object() && doc.contains("error") ? doc["error"] : Json();
    const std::string* message = text_member(error, "message");
    const std::string* code = text_member(error, "code");
    // The code can be null or missing; the error's type then stands in, giving for example "
    // (rate_limit_error)".
    if (!code) code = text_member(error, "type");
    std::string out = provider + " API error " + http::status_text(status);
    if (code) out += " (" + *code + ")";
    return out + ": " + http::excerpt(message ? *message : body);
}

std::string empty_response_error(const std::string& label, const std::string& reason) {
    return "The model returned no text (" + label + ": " + (reason.empty() ? "unknown" : reason) +
           ") — try again or adjust the request";
}

AiGenerateResult read_generate_reply(Provider p, const std::string& body,
                                     const std::string& requested_model) {
    Json doc;
    try {
        doc = Json::parse(body);
    } catch (const std::exception& e) {
        throw Error(http::excerpt(e.what())); // a parse error quotes what it read
    }
    AiGenerateResult result;
    result.model = requested_model;
    std::string reason;
    if (p == Provider::Anthropic) {
        const Json content = doc.is_object() && doc.contains("content") ? doc["content"] : Json();
        if (content.is_array()) {
            // Text may be split over several blocks, which are joined in order; blocks of other
            // types, such as thinking, are skipped.
            for (const Json& block : content) {
                const std::string* type = text_member(block, "type");
                const std::string* text = text_member(block, "text");
                if (type && *type == "text" && text) result.text += *text;
            }
        }
        if (const std::string* r = text_member(doc, "stop_reason")) reason = *r;
        result.truncated = reason == "max_tokens";
        const Json usage = doc.is_object() && doc.contains("usage") ? doc["usage"] : Json();
        result.prompt_tokens = count_member(usage, "input_tokens");
        result.completion_tokens = count_member(usage, "output_tokens");
        // Anthropic reports no total, so it is the sum of both counts.
        result.total_tokens = saturating_sum(result.prompt_tokens, result.completion_tokens);
    } else {
        const Json choices = doc.is_object() && doc.contains("choices") ? doc["choices"] : Json();
        // Only the first choice is read. A null content leaves the text empty, which the blank
        // check at the end catches.
        if (choices.is_array() && !choices.empty()) {
            const Json& first = choices[0];
            if (first.is_object() && first.contains("message")) {
                if (const std::string* t = text_member(first["message"], "content"))
                    result.text = *t;
            }
            if (const std::string* r = text_member(first, "finish_reason")) reason = *r;
        }
        result.truncated = reason == "length";
        const Json usage = doc.is_object() && doc.contains("usage") ? doc["usage"] : Json();
        result.prompt_tokens = count_member(usage, "prompt_tokens");
        result.completion_tokens = count_member(usage, "completion_tokens");
        bool has_total = false;
        const std::uint32_t total = count_member(usage, "total_tokens", &has_total);
        // has_total tells a reported total of 0 from a missing or unusable one; only the latter is
        // replaced by the sum.
        result.total_tokens =
            has_total ? total : saturating_sum(result.prompt_tokens, result.completion_tokens);
    }
    // A cut-off reply with some text is returned with `truncated` set. Only a blank one throws:
    // with the token budget text when the limit was hit, otherwise with the provider's own reason,
    // or "unknown" if it gave none.
    if (text::is_blank(result.text)) {
        if (result.truncated) throw Error(kTokenBudgetError);
        throw Error(empty_response_error(p == Provider::Anthropic ? "stop reason" : "finish reason",
                                         reason));
    }
    return result;
}

} // namespace vantrel::host::ai
