// Replies are bounded in size and in pace, whoever sends them: fake AI and Resource Manager
// peers on 127.0.0.1 send an endless body, announce a body far beyond the limit, answer
// with a 300 MB error document, or trickle. Each call fails in seconds with a message
// naming the peer, and the process's peak resident memory stays far below what the peers
// offered.
#include "core/error.h"
#include "fakes/fake_http.h"
#include "fixtures/error_of.h"
#include "host/commands/azure/azure_client.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

using namespace vantrel;
using namespace vantrel::host;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::error_of;
using vantrel::testing::FakeHttpServer;

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer keeps freed memory aside (256 MB by default) before reusing it, which a
// peak resident size would count as held; the fake peers in this process free a buffer for
// every chunk they send.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=8";
}
#endif

namespace {

const std::string kKey = "sk-test-fake.key.limits.7c6b5a49";

// A value of /proc/self/status in kilobytes ("VmHWM", "VmRSS").
long status_kb(const std::string& field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field + ":", 0) == 0) return std::stol(line.substr(field.size() + 1));
    return -1;
}

// Starts a new peak: the kernel sets VmHWM back to the present resident size.
void reset_peak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

enum class Behaviour { Endless, HugeLength, HugeErrorBody, Trickle };

constexpr std::size_t kChunk = 64 * 1024;
constexpr std::uint64_t kHuge = 1536ull * 1024 * 1024; // announced, never held anywhere
constexpr std::uint64_t kErrorBody = 300ull * 1024 * 1024;

// Every request is answered with `b`; bodies are made chunk by chunk as the client reads.
void behave(FakeHttpServer& peer, Behaviour b, std::atomic<std::uint64_t>& sent) {
    auto handler = [b, &sent](const httplib::Request&, httplib::Response& res) {
        const auto chunk = std::make_shared<std::string>(kChunk, 'x');
        switch (b) {
        case Behaviour::Endless:
            res.set_chunked_content_provider("application/json",
                                             [chunk, &sent](std::size_t, httplib::DataSink& sink) {
                                                 sent += chunk->size();
                                                 return sink.write(chunk->data(), chunk->size());
                                             });
            break;
        case Behaviour::HugeLength:
        case Behaviour::HugeErrorBody:
            if (b == Behaviour::HugeErrorBody) res.status = 500;
            res.set_content_provider(
                b == Behaviour::HugeLength ? kHuge : kErrorBody, "application/json",
                [chunk, &sent](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    const std::size_t n = std::min(length, chunk->size());
                    sent += n;
                    (void)offset;
                    return sink.write(chunk->data(), n);
                });
            break;
        case Behaviour::Trickle:
            res.set_chunked_content_provider(
                "application/json", [&sent](std::size_t, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    ++sent;
                    return sink.write("{", 1);
                });
            break;
        }
    };
    peer.server().Post(".*", handler);
    peer.server().Get(".*", handler);
}

TEST(ReplyLimits, OversizedEndlessAndTricklingRepliesFailQuicklyWithBoundedMemory) {
    struct Case {
        const char* peer; // "ai" or "arm"
        Behaviour behaviour;
        const char* message;
        std::chrono::seconds within;
    };
    const Case cases[] = {
        {"ai", Behaviour::Endless, "The AI provider's reply exceeded 16 MB",
         std::chrono::seconds(10)},
        {"ai", Behaviour::HugeLength, "The AI provider's reply exceeded 16 MB",
         std::chrono::seconds(5)},
        {"ai", Behaviour::HugeErrorBody, "OpenAI API error 500 Internal Server Error: xxx",
         std::chrono::seconds(10)},
        {"ai", Behaviour::Trickle, "The AI provider stopped sending data",
         std::chrono::seconds(15)},
        {"arm", Behaviour::Endless, "The Resource Manager's reply exceeded 32 MB",
         std::chrono::seconds(10)},
        {"arm", Behaviour::HugeLength, "The Resource Manager's reply exceeded 32 MB",
         std::chrono::seconds(5)},
        {"arm", Behaviour::HugeErrorBody,
         "List subscriptions failed (500 Internal Server Error): xxx", std::chrono::seconds(10)},
        {"arm", Behaviour::Trickle, "The Resource Manager stopped sending data",
         std::chrono::seconds(10)},
    };
    // Short figures for the stall watch: a byte every 400 ms is below 4 bytes a second.
    http::Timeouts timeouts;
    timeouts.overall = std::chrono::seconds(60);
    timeouts.stall_window = std::chrono::milliseconds(1500);
    timeouts.min_bytes_per_second = 4;

    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.peer) + " " + c.message);
        std::atomic<std::uint64_t> sent{0};
        std::string message;
        long peak_growth_kb = 0;
        std::chrono::steady_clock::duration took{};
        {
            FakeHttpServer peer;
            behave(peer, c.behaviour, sent);
            secrets::MemorySecretStore secrets;
            std::ostringstream diagnostics;
            NativeHostOptions options;
            options.ai_endpoints = [&] { return settings::AiEndpoints{peer.base(), "", ""}; };
            options.timeouts = timeouts;
            options.ai_sleeper = [](std::chrono::milliseconds, std::stop_token) {};
            options.diagnostics = &diagnostics;
            NativeHost host(secrets, std::move(options));
            const azure::AzureClient arm({peer.base(), peer.base()}, timeouts,
                                         [](std::chrono::seconds) {});

            reset_peak();
            const long before_kb = status_kb("VmRSS");
            const auto start = std::chrono::steady_clock::now();
            message = error_of([&] {
                if (std::string(c.peer) == "ai")
                    host.generate_ai_text({"Describe", "Be terse", std::string("openai"),
                                           std::string("gpt-test"), kKey},
                                          {});
                else
                    arm.list_subscriptions("token");
            });
            took = std::chrono::steady_clock::now() - start;
            peak_growth_kb = status_kb("VmHWM") - before_kb;
            EXPECT_THAT(diagnostics.str(), Not(HasSubstr(kKey)));
            EXPECT_LT(diagnostics.str().size(), 2000u);
        }
        EXPECT_THAT(message, HasSubstr(c.message));
        EXPECT_THAT(message, Not(HasSubstr(kKey)));
        EXPECT_LT(message.size(), 600u) << "an error body is cut to a short excerpt";
        EXPECT_LT(took, c.within);
        // Far below the peers' offers (an endless stream, 1.5 GB, 300 MB); the limits
        // themselves are 16 and 32 MB.
        EXPECT_LT(peak_growth_kb, 160 * 1024);
        if (c.behaviour == Behaviour::HugeErrorBody) {
            EXPECT_LT(sent.load(), 64ull << 20) << "the error body was read to its end";
        }
    }
}

// A streamed download (the update package's) is held to its peer's ceiling too, whether
// the peer announces more or keeps sending; the sink never sees a byte beyond it.
TEST(ReplyLimits, StreamedBodiesStopAtTheCeiling) {
    for (const Behaviour b : {Behaviour::HugeLength, Behaviour::Endless}) {
        std::atomic<std::uint64_t> sent{0};
        FakeHttpServer peer;
        behave(peer, b, sent);
        const http::Client client({"The update host", 1024 * 1024});
        std::uint64_t delivered = 0;
        http::StreamSink sink{[](const http::Response& head) { return head.ok(); },
                              [&](std::string_view chunk) { delivered += chunk.size(); }};
        try {
            client.get_streamed(http::Url::parse(peer.base() + "/package.tar.gz"), {}, sink);
            ADD_FAILURE() << "the download went through";
        } catch (const http::TransportError& e) {
            EXPECT_EQ(e.kind(), http::TransportError::Kind::TooLarge);
            EXPECT_STREQ(e.what(), "The update host's reply exceeded 1 MB");
        }
        EXPECT_LE(delivered, 1024u * 1024u);
        if (b == Behaviour::HugeLength) {
            EXPECT_EQ(delivered, 0u) << "refused by its head";
        }
    }
}

} // namespace
