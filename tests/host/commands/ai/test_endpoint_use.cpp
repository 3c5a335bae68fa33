// Endpoint settings are checked when set and again when a call uses them: a value written
// straight into the database (by an older build or another program) never takes the AI
// key or the Azure token anywhere, and the peers it names see no request at all.
#include "core/error.h"
#include "core/settings/known_settings.h"
#include "fakes/fake_http.h"
#include "fixtures/error_of.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace vantrel;
using namespace vantrel::host;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::error_of;
using vantrel::testing::FakeHttpServer;
using vantrel::testing::TestDb;

namespace {

const std::string kKey = "sk-test-fake.key.5e4d3c2b1a09f8e7";
const std::string kToken = "eyFakeBearerToken.0123456789";

// Answers every interface a call here may reach, in that interface's wire format.
void answer_everything(FakeHttpServer& peer) {
    peer.server().Post("/v1/chat/completions", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"choices":[{"message":{"content":"ok"},"finish_reason":"stop"}]})",
                      "application/json");
    });
    peer.server().Post("/v1/messages", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"content":[{"type":"text","text":"ok"}],"stop_reason":"end_turn"})",
                      "application/json");
    });
    peer.server().Get("/subscriptions", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"({"value":[]})", "application/json");
    });
}

std::string fill(std::string text, const FakeHttpServer& a, const FakeHttpServer& b) {
    for (const auto& [mark, port] : {std::pair{"{A}", a.port()}, std::pair{"{B}", b.port()}})
        for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
            text.replace(at, 3, std::to_string(port));
    return text;
}

TEST(EndpointUse, StoredValuesAreCheckedAgainBeforeAnyKeyIsSent) {
    struct Case {
        const char* key;
        const char* value; // {A}, {B}: ports of two listening peers
        const char* provider;
        const char* refusal; // empty: accepted, and the call reaches peer B
    };
    const Case cases[] = {
        {"ai_openai_base", "http://127.0.0.1:{B}", "openai", ""},
        {"ai_anthropic_base", "http://127.0.0.1:{B}/", "anthropic", ""},
        {"ai_compatible_base", "http://localhost:{B}/v1", "openai-compatible", ""},
        {"azure_arm_base", "http://127.0.0.1:{B}", "azure", ""},
        // User info: a lenient parser sends the key to the port after "@".
        {"ai_openai_base", "http://127.0.0.1:{A}@127.0.0.1:{B}", "openai",
         "must not contain user info"},
        {"ai_anthropic_base", "http://127.0.0.1:{A}@127.0.0.1:{B}", "anthropic",
         "must not contain user info"},
        {"ai_compatible_base", "http://u:p@127.0.0.1:{B}", "openai-compatible",
         "must not contain user info"},
        {"azure_arm_base", "http://127.0.0.1:{A}@127.0.0.1:{B}", "azure",
         "must not contain user info"},
        // Cloud metadata and link-local addresses.
        {"ai_openai_base", "https://169.254.169.254", "openai", "link-local or cloud metadata"},
        {"ai_anthropic_base", "http://169.254.10.20:{B}", "anthropic",
         "link-local or cloud metadata"},
        {"ai_compatible_base", "https://[fd00:ec2::254]/v1", "openai-compatible",
         "accepted only as [::1]"},
        {"ai_openai_base", "https://[fe80::1%25eth0]", "openai", "accepted only as [::1]"},
        {"azure_arm_base", "https://169.254.169.254", "azure", "link-local or cloud metadata"},
        {"azure_login_base", "https://169.254.169.254", "azure", "link-local or cloud metadata"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        FakeHttpServer a, b;
        answer_everything(a);
        answer_everything(b);
        const std::string value = fill(c.value, a, b);
        const bool accepted = std::string(c.refusal).empty();

        const std::string at_set = error_of([&] { settings::check_setting(c.key, value, {}); });
        if (accepted) {
            EXPECT_EQ(at_set, "(no error)");
        } else {
            EXPECT_THAT(at_set, HasSubstr(c.refusal));
        }

        // Written around the check, as an older build or another program could.
        TestDb db;
        const bool azure = std::string(c.provider) == "azure";
        std::map<std::string, std::string> stored = {{c.key, value}};
        if (azure) {
            stored.emplace("azure_cloud", "custom");
            stored.emplace("azure_login_base", b.base());
            stored.emplace("azure_arm_base", b.base());
        }
        for (const auto& [k, v] : stored) {
            SQLite::Statement st(db.db(),
                                 "INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)");
            st.bind(1, k);
            st.bind(2, v);
            st.exec();
        }
        secrets::MemorySecretStore secrets;
        std::ostringstream diagnostics;
        NativeHostOptions options = options_for_database(db.path());
        options.diagnostics = &diagnostics;
        options.ai_sleeper = [](std::chrono::milliseconds, std::stop_token) {};
        NativeHost host(secrets, std::move(options));
        const std::string at_use = error_of([&] {
            if (azure) {
                host.azure_list_subscriptions(kToken);
            } else {
                host.generate_ai_text(
                    {"Describe", "Be terse", std::string(c.provider), std::string("model-x"), kKey},
                    {});
            }
        });

        EXPECT_TRUE(a.seen().empty());
        if (accepted) {
            EXPECT_EQ(at_use, "(no error)");
            ASSERT_EQ(b.seen().size(), 1u);
        } else {
            EXPECT_THAT(at_use, HasSubstr(c.refusal));
            EXPECT_TRUE(b.seen().empty());
            for (const std::string& text : {at_use, diagnostics.str()}) {
                EXPECT_THAT(text, Not(HasSubstr(kKey)));
                EXPECT_THAT(text, Not(HasSubstr(kToken)));
            }
        }
        for (const auto& seen : b.seen())
            EXPECT_EQ(seen.header("Authorization") + seen.header("x-api-key"),
                      azure                                    ? "Bearer " + kToken
                      : std::string(c.provider) == "anthropic" ? kKey
                                                               : "Bearer " + kKey);
    }
}

} // namespace
