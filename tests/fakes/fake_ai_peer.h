// A fake AI provider on 127.0.0.1 that speaks both wire formats: OpenAI's chat completions
// ("/v1/chat/completions") and Anthropic's messages ("/v1/messages"). Replies are scripted
// in order (the default reply once the script runs out); every request is logged with its
// path, headers and body. A reply may be held back until released, to test stopping. A
// responder may instead answer each request from its content (for calls made in parallel),
// and every answer may be delayed, as a slow model is.
#pragma once

#include "fakes/fake_http.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vantrel::testing {

struct ScriptedReply {
    int status = 200;
    std::string body;
    bool hold = false; // wait for release() (or the peer's end) before answering
    httplib::Headers headers = {};
};

struct ReceivedCall {
    std::string path;
    httplib::Headers headers;
    std::string body;
    std::string header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? "" : it->second;
    }
    bool has_header(const std::string& name) const { return headers.count(name) > 0; }
    nlohmann::json json() const { return nlohmann::json::parse(body); }
};

class FakeAiPeer {
public:
    FakeAiPeer() {
        auto handle = [this](const httplib::Request& req, httplib::Response& res) {
            ScriptedReply reply;
            std::chrono::milliseconds delay{0};
            {
                std::unique_lock lock(mutex_);
                calls_.push_back({req.path, req.headers, req.body});
                delay = delay_;
                if (!script_.empty()) {
                    reply = script_.front();
                    script_.pop_front();
                } else if (responder_) {
                    reply = responder_(calls_.back());
                } else {
                    reply = fallback_;
                }
                if (reply.hold) {
                    ++held_;
                    cv_.notify_all();
                    cv_.wait(lock, [this] { return released_; });
                }
            }
            if (delay.count() > 0) std::this_thread::sleep_for(delay);
            res.status = reply.status;
            for (const auto& [k, v] : reply.headers)
                res.set_header(k, v);
            res.set_content(reply.body, "application/json");
        };
        server_.server().Post("/v1/chat/completions", handle);
        server_.server().Post("/v1/messages", handle);
    }
    ~FakeAiPeer() { release(); }

    std::string base() const { return server_.base(); }
    void push(ScriptedReply reply) {
        std::lock_guard lock(mutex_);
        script_.push_back(std::move(reply));
    }
    void set_default(ScriptedReply reply) {
        std::lock_guard lock(mutex_);
        fallback_ = std::move(reply);
    }
    // Answers every request the script does not (called under the peer's lock).
    void set_responder(std::function<ScriptedReply(const ReceivedCall&)> responder) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(responder);
    }
    void set_delay(std::chrono::milliseconds delay) {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }
    std::vector<ReceivedCall> calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Blocks until a held reply is waiting.
    void wait_for_held(int at_least = 1) {
        std::unique_lock lock(mutex_);
        cv_.wait(lock, [&] { return held_ >= at_least; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }

    // Reply bodies as the providers send them.
    static std::string openai_reply(const std::optional<std::string>& content,
                                    const std::optional<std::string>& finish_reason = "stop",
                                    int prompt = 120, int completion = 45,
                                    std::optional<int> total = std::nullopt) {
        nlohmann::json message{{"role", "assistant"}};
        message["content"] = content ? nlohmann::json(*content) : nlohmann::json(nullptr);
        nlohmann::json choice{{"index", 0}, {"message", message}};
        choice["finish_reason"] =
            finish_reason ? nlohmann::json(*finish_reason) : nlohmann::json(nullptr);
        nlohmann::json usage{{"prompt_tokens", prompt}, {"completion_tokens", completion}};
        if (total) usage["total_tokens"] = *total;
        return nlohmann::json{{"id", "chatcmpl-1"},
                              {"object", "chat.completion"},
                              {"created", 1765000000},
                              {"model", "gpt-reply-name"},
                              {"choices", nlohmann::json::array({choice})},
                              {"usage", usage}}
            .dump();
    }
    static std::string anthropic_reply(const nlohmann::json& content_blocks,
                                       const std::string& stop_reason = "end_turn", int input = 200,
                                       int output = 80) {
        return nlohmann::json{{"id", "msg_1"},
                              {"type", "message"},
                              {"role", "assistant"},
                              {"model", "claude-reply-name"},
                              {"content", content_blocks},
                              {"stop_reason", stop_reason},
                              {"stop_sequence", nullptr},
                              {"usage", {{"input_tokens", input}, {"output_tokens", output}}}}
            .dump();
    }
    static nlohmann::json text_block(const std::string& text) {
        return {{"type", "text"}, {"text", text}};
    }
    static nlohmann::json tool_use_block(const std::string& id, const std::string& name,
                                         const nlohmann::json& input) {
        return {{"type", "tool_use"}, {"id", id}, {"name", name}, {"input", input}};
    }
    // One OpenAI turn asking for tools; `arguments` is the text the provider sends, which
    // need not be valid JSON.
    struct ToolCallSpec {
        std::string id, name, arguments;
    };
    static std::string openai_tool_reply(const std::vector<ToolCallSpec>& calls,
                                         const std::optional<std::string>& content = std::nullopt,
                                         int prompt = 100, int completion = 20) {
        nlohmann::json tool_calls = nlohmann::json::array();
        for (const auto& c : calls)
            tool_calls.push_back({{"id", c.id},
                                  {"type", "function"},
                                  {"function", {{"name", c.name}, {"arguments", c.arguments}}}});
        nlohmann::json message{{"role", "assistant"}, {"tool_calls", tool_calls}};
        message["content"] = content ? nlohmann::json(*content) : nlohmann::json(nullptr);
        return nlohmann::json{
            {"model", "gpt-reply-name"},
            {"choices", {{{"index", 0}, {"message", message}, {"finish_reason", "tool_calls"}}}},
            {"usage", {{"prompt_tokens", prompt}, {"completion_tokens", completion}}}}
            .dump();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<ScriptedReply> script_;
    ScriptedReply fallback_{200, openai_reply("Default answer")};
    std::function<ScriptedReply(const ReceivedCall&)> responder_;
    std::chrono::milliseconds delay_{0};
    std::vector<ReceivedCall> calls_;
    int held_ = 0;
    bool released_ = false;
    // Last, so it stops (joining its handlers) before the state they use goes away.
    FakeHttpServer server_;
};

} // namespace vantrel::testing
