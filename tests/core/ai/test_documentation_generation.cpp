// Documentation runs against a fake OpenAI peer: a full run, failures that keep earlier texts
// and hand edits, one-section regeneration, concurrency that changes nothing but the time,
// and stopping.
#include "core/ai/ai_call.h"
#include "core/ai/documentation_generation.h"
#include "core/error.h"
#include "core/settings/secret_vault.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "fixtures/error_of.h"
#include "fixtures/test_db.h"
#include "host/native_host.h"
#include "host/secrets/secret_store.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

using namespace vantrel;
using ::testing::HasSubstr;
using ::testing::Not;
using vantrel::testing::error_of;
using vantrel::testing::FakeAiPeer;
using vantrel::testing::ReceivedCall;
using vantrel::testing::ScriptedReply;
using vantrel::testing::TestDb;

namespace {

// Searched for later in the raw database file and in the diagnostics, and expected in the
// authorization header.
const std::string kKey = "sk-fake.docs.key.9a8b7c6d5e";
const char* kOps = "template-technical-ops";

// The section title a request asks for, read from its system prompt.
std::string section_of(const ReceivedCall& call) {
    const nlohmann::json body = call.json();
    for (const auto& m : body["messages"]) {
        const std::string text = m["content"].get<std::string>();
        // The mark ends with the opening quote, so the title runs from there to the next quote. A
        // title containing a quote would be cut short.
        const std::string mark = "Section to generate: \"";
        auto at = text.find(mark);
        if (at == std::string::npos) continue;
        at += mark.size();
        return text.substr(at, text.find('"', at) - at);
    }
    // Reached when no message names a section. The responders then see an empty title.
    return {};
}

// Returns the content of the first user message, where the evidence and the stored summary are
// looked for.
std::string user_prompt_of(const ReceivedCall& call) {
    const nlohmann::json body = call.json();
    for (const auto& m : body["messages"])
        if (m["role"] == "user") return m["content"];
    return {};
}

// Sets up a project with three resources, one high finding and an API key, and a peer that answers
// by section title. Replies are chosen from the request and not from a queue, because parallel
// requests arrive in no fixed order. Tests compare doc(), usage_rows() and peer.calls() before and
// after a run.
class DocumentationTest : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    DocumentationTest() {
        project = db.store().create_project({"Fabrikam", "Fabrikam Ltd", "azure", "inherited", {}});
        for (auto [name, type] :
             {std::pair{"vm-web", "virtual-machine"}, std::pair{"kv-main", "key-vault"},
              std::pair{"st-logs", "storage-account"}}) {
            store::NewResource r;
            r.project_id = project.id;
            r.name = name;
            r.type = type;
            r.resource_group = "rg-prod";
            db.store().add_resource(r);
        }
        store::NewFinding f;
        f.project_id = project.id;
        f.finding_type = "rule";
        f.severity = "high";
        f.title = "Open management port";
        db.store().add_finding(f);
        // Generation takes its key from the secret store. Without this entry a run ends with
        // kNoApiKeyError, as the regeneration test shows at its end.
        secrets.set(settings::kApiKeySecret, kKey);
        answer_by_section();
    }

    // Every section answers "Text of <title>" unless `fail` names it.
    void answer_by_section(const std::string& fail = "", const std::string& cut = "") {
        // Both names are captured by value, since the responder outlives this call. With the
        // default empty `fail` no titled section fails, but a request that names no section reads
        // as empty too and gets the 400.
        peer.set_responder([fail, cut](const ReceivedCall& c) -> ScriptedReply {
            const std::string title = section_of(c);
            if (title == fail)
                return {400, R"({"error":{"message":"quota exceeded","type":"invalid_request"}})"};
            // A section named by `cut` still has its text. Only the finish reason tells that the
            // output limit was reached.
            return {200, FakeAiPeer::openai_reply("Text of " + title,
                                                  title == cut ? "length" : "stop", 100, 20)};
        });
    }
    // Passing nullopt selects the default section list, while leaving the argument out selects the
    // technical operations template.
    ai::DocumentationRun run(std::optional<std::string> template_id = kOps, int concurrency = 3,
                             const TaskControl& control = {}) {
        return ai::generate_documentation(
            db.store(), native, {project.id, std::move(template_id), concurrency}, control);
    }
    // Call this only after a run has stored documentation, as the result is dereferenced directly.
    store::DocumentationWithSections doc() { return *db.store().get_documentation(project.id); }
    // Returns a copy, so a section taken from a temporary doc() stays valid. A missing key throws
    // and ends the test.
    store::Section section(const store::DocumentationWithSections& d, const std::string& key) {
        for (const auto& s : d.sections)
            if (s.section_key == key) return s;
        throw std::runtime_error("no section " + key);
    }
    // Counts the rows of the whole table, which grows with each run, so tests after the first run
    // compare differences.
    std::int64_t usage_rows() {
        return db.count("SELECT COUNT(*) FROM token_usage WHERE operation = 'documentation'");
    }

    TestDb db;
    store::Project project;
};

TEST_F(DocumentationTest, FullRunStoresEverySectionInOrder) {
    std::vector<TaskProgress> progress;
    std::mutex m;
    TaskControl control{{}, [&](const TaskProgress& p) {
                            std::lock_guard lock(m);
                            progress.push_back(p);
                        }};
    // A reply that was cut off is not a failure: all twelve sections are saved and the title is
    // only listed in cut_off.
    answer_by_section("", "Storage");
    const auto r = run(kOps, 3, control);
    EXPECT_EQ(r.total, 12u);
    EXPECT_EQ(r.saved, 12u);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.cut_off, std::vector<std::string>{"Storage"});
    EXPECT_EQ(ai::cut_off_message(r.cut_off),
              "Some sections were cut off (Storage). Consider a smaller scope or regenerating "
              "them.");

    const auto d = doc();
    EXPECT_EQ(d.documentation.title, "Fabrikam - Technical Operations Report");
    EXPECT_EQ(d.documentation.model_used, "gpt-5.6-terra");
    // The stored row has no template id although the run was given one.
    EXPECT_FALSE(d.documentation.template_id);
    ASSERT_EQ(d.sections.size(), 12u);
    EXPECT_EQ(d.sections[0].section_key, "overview");
    EXPECT_EQ(d.sections[11].section_key, "support-notes");
    // Sort order starts at zero and has no gaps, whatever order the replies arrived in.
    for (std::size_t i = 0; i < 12; ++i) {
        EXPECT_EQ(d.sections[i].sort_order, static_cast<std::int64_t>(i));
        EXPECT_EQ(d.sections[i].content, "Text of " + d.sections[i].title);
        EXPECT_EQ(d.sections[i].is_edited, 0);
    }
    // One usage row per section, including the one that was cut off.
    EXPECT_EQ(usage_rows(), 12);
    EXPECT_EQ(db.store().get_project(project.id).status, "documented");

    // Progress walks the sections in order, after the preparation.
    ASSERT_EQ(progress.size(), 13u);
    EXPECT_EQ(progress[0].total, 0u);
    for (std::size_t i = 1; i < 13; ++i) {
        EXPECT_EQ(progress[i].done, i);
        EXPECT_EQ(progress[i].total, 12u);
        // Each report names the section just counted: progress[1] has done 1 and the title of
        // sections[0].
        EXPECT_EQ(progress[i].phase, d.sections[i - 1].title);
    }

    // Evidence goes only to sections that include it; the stored summary to none here.
    for (const auto& call : peer.calls()) {
        const std::string title = section_of(call);
        // Looks for the heading together with the finding, so a heading with an empty list would
        // not pass as evidence.
        const bool evidence = user_prompt_of(call).find("STRUCTURED FINDINGS:\n- [HIGH] Open "
                                                        "management port") != std::string::npos;
        const bool wanted = title == "Compute Resources" || title == "Networking" ||
                            title == "Security Resources" || title == "Resource Dependencies" ||
                            title == "Operational Observations & Risks";
        EXPECT_EQ(evidence, wanted) << title;
        EXPECT_EQ(call.header("Authorization"), "Bearer " + kKey);
    }

    // The default list: eleven sections and its own title.
    run(std::nullopt);
    EXPECT_EQ(doc().sections.size(), 11u);
    EXPECT_EQ(doc().documentation.title, "Fabrikam - Technical Documentation");

    // The key is in no stored byte.
    std::ifstream file(db.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(bytes.find(kKey), std::string::npos);
    EXPECT_THAT(diagnostics.str(), Not(HasSubstr(kKey)));
}

TEST_F(DocumentationTest, FailureKeepsEarlierSectionsOldTextsAndHandEdits) {
    // A complete first run gives each section an old text, so the failures below have something to
    // preserve.
    run();
    const auto before = doc();
    // Two hand edits on either side of the later failure: support-notes comes after Storage and
    // must survive, compute comes before it and is replaced.
    db.store().save_edited_section(section(before, "support-notes").id, "My own notes");
    db.store().save_edited_section(section(before, "compute").id, "Edited compute");
    const std::int64_t rows_before = usage_rows();

    // With three requests at a time, sections two and three may be answered although the first one
    // failed. Nothing may be saved in either case, because only the unbroken run of sections
    // before the failure counts.
    for (int width : {1, 3}) {
        SCOPED_TRACE(width);
        // A first-section failure stores nothing and leaves the old documentation.
        answer_by_section("Project Overview");
        auto r = run(kOps, width);
        ASSERT_TRUE(r.failure);
        EXPECT_EQ(r.saved, 0u);
        EXPECT_THAT(ai::run_failure_message(r, "quota exceeded"),
                    "Documentation generation failed on section \"Project Overview\": quota "
                    "exceeded");
        EXPECT_EQ(section(doc(), "support-notes").content, "My own notes");
        // The same row id shows that the old rows were left alone and not written again with equal
        // text.
        EXPECT_EQ(section(doc(), "overview").id, section(before, "overview").id);
        EXPECT_EQ(usage_rows(), rows_before);
    }

    // Section six fails: five new texts, and every later section keeps what it had,
    // hand edits with their mark.
    peer.set_responder([](const ReceivedCall& c) -> ScriptedReply {
        // The "New " prefix tells this run's texts from the "Text of " ones of the first run.
        const std::string title = section_of(c);
        if (title == "Storage") return {400, R"({"error":{"message":"quota exceeded"}})"};
        return {200, FakeAiPeer::openai_reply("New " + title, "stop", 100, 20)};
    });
    const auto r = run(kOps, 3);
    ASSERT_TRUE(r.failure);
    // Positions count from one, so a failure at six leaves five saved sections.
    EXPECT_EQ(r.failure->position, 6u);
    EXPECT_EQ(r.failure->title, "Storage");
    EXPECT_EQ(r.saved, 5u);
    EXPECT_EQ(ai::run_failure_message(r, "quota exceeded"),
              "Section \"Storage\" (6 of 12) failed: quota exceeded Completed sections were "
              "saved. Open the remaining sections and use the regenerate button to fill them in.");
    const auto after = doc();
    ASSERT_EQ(after.sections.size(), 12u);
    EXPECT_EQ(section(after, "overview").content, "New Project Overview");
    EXPECT_EQ(section(after, "compute").content, "New Compute Resources"); // regenerated
    // The new text clears the edit mark along with the hand edit it replaces.
    EXPECT_EQ(section(after, "compute").is_edited, 0);
    // The failed section keeps its old text as well, not just those after it.
    EXPECT_EQ(section(after, "storage").content, "Text of Storage");
    EXPECT_EQ(section(after, "support-notes").content, "My own notes");
    EXPECT_EQ(section(after, "support-notes").is_edited, 1);
    // Calls in flight past the failure are neither stored nor counted.
    EXPECT_EQ(usage_rows(), rows_before + 5);
    // Older section rows are gone for good.
    EXPECT_EQ(db.count("SELECT COUNT(*) FROM document_sections"), 12);
}

TEST_F(DocumentationTest, AFirstRunThatFailsLeavesPlaceholders) {
    answer_by_section("Networking");
    const auto r = run(std::nullopt, 2);
    // Networking is fifth in the default list, so four sections come before it. Storage comes
    // later and has no older text to keep, so it gets the placeholder.
    EXPECT_EQ(r.saved, 4u);
    const auto d = doc();
    EXPECT_EQ(section(d, "storage").content, ai::kSectionPlaceholder);
    EXPECT_EQ(section(d, "compute").content, "Text of Compute Resources");
}

// Runs each template with one and with six requests at a time and expects the same stored
// sections, usage and progress.
TEST_F(DocumentationTest, ConcurrentRunEqualsSequentialRun) {
    // Row ids and times are left out, as they may differ between runs that are otherwise equal.
    auto snapshot = [&] {
        std::vector<std::string> out;
        for (const auto& s : doc().sections)
            out.push_back(s.section_key + "|" + s.title + "|" + std::to_string(s.sort_order) + "|" +
                          s.content + "|" + std::to_string(s.is_edited));
        return out;
    };
    // The request bodies are kept in a multiset because parallel requests arrive in any order,
    // while a request sent twice must still be noticed.
    struct Outcome {
        std::vector<std::string> sections;
        std::multiset<std::string> requests;
        std::int64_t usage = 0;
        std::vector<std::string> progress;
        std::size_t saved = 0;
    };
    // The peer's calls and the usage table keep growing across runs, so both are noted first and
    // only the difference is stored.
    auto measure = [&](const char* t, int width) {
        const std::size_t calls_before = peer.calls().size();
        const std::int64_t usage_before = usage_rows();
        Outcome o;
        TaskControl control{{}, [&](const TaskProgress& p) {
                                o.progress.push_back(p.phase + "/" + std::to_string(p.done));
                            }};
        o.saved = run(t, width, control).saved;
        o.sections = snapshot();
        const auto calls = peer.calls();
        for (std::size_t i = calls_before; i < calls.size(); ++i)
            o.requests.insert(calls[i].body);
        o.usage = usage_rows() - usage_before;
        return o;
    };
    for (const char* t : {"template-architecture", "template-migration"}) {
        SCOPED_TRACE(t);
        // Set again for each template, since the previous round ended with a responder that fails
        // one section.
        answer_by_section();
        const Outcome one = measure(t, 1), six = measure(t, 6);
        EXPECT_EQ(six.sections, one.sections);
        EXPECT_EQ(six.requests, one.requests);
        EXPECT_EQ(six.usage, one.usage);
        EXPECT_EQ(six.progress, one.progress);
        // And with a failure in the middle.
        answer_by_section(std::string(t) == "template-migration" ? "Dependency Groups"
                                                                 : "Security Posture");
        // The requests are not compared here, because the wider run may already have sent sections
        // beyond the failing one. The second run starts from what the first one left, and the kept
        // texts are the same in both, so the sections can still be compared.
        const Outcome f1 = measure(t, 1), f6 = measure(t, 6);
        EXPECT_EQ(f6.sections, f1.sections);
        EXPECT_EQ(f6.usage, f1.usage);
        EXPECT_EQ(f6.saved, f1.saved);
        EXPECT_EQ(f6.progress, f1.progress);
    }
}

TEST_F(DocumentationTest, RegeneratesOneSection) {
    // A stored summary and the fixture's finding both exist, so their absence from the
    // regeneration prompts below is a real check and not just missing data.
    store::SummaryInput summary;
    summary.project_id = project.id;
    summary.overview = "Stored overview text";
    db.store().save_summary(summary);
    run("template-architecture");
    // Gives the section an edit mark that regeneration has to clear.
    db.store().save_edited_section(section(doc(), "core-services").id, "Hand written");
    const std::int64_t rows = usage_rows();
    // The "length" finish makes each regeneration report truncated, and the text is stored all the
    // same.
    peer.set_responder([](const ReceivedCall&) -> ScriptedReply {
        return {200, FakeAiPeer::openai_reply("Fresh text", "length", 10, 5)};
    });

    // The remembered template decides two things: the title the prompt asks for and the style of
    // the system prompt. Without a match the section key serves as the title.
    struct Case {
        std::optional<std::string> remembered;
        const char* title;
        const char* style;
    };
    const Case cases[] = {
        // Not remembered (a later visit): titled by the key, default style.
        {std::nullopt, "core-services", "detailed technical documentation package"},
        {"template-architecture", "Core Services & Workloads", "architecture handoff document"},
        // A template without that key: default style, title from wherever it is found.
        {"template-executive", "core-services", "detailed technical documentation package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const std::size_t before = peer.calls().size();
        const auto r = ai::regenerate_section(db.store(), native, project.id, "core-services",
                                              c.remembered, {});
        // Exactly one request, so no other section is generated along with it. The call read next
        // depends on this.
        ASSERT_EQ(peer.calls().size(), before + 1);
        const ReceivedCall call = peer.calls().back();
        EXPECT_EQ(section_of(call), c.title);
        EXPECT_THAT(call.json()["messages"][0]["content"].get<std::string>(), HasSubstr(c.style));
        const std::string user = user_prompt_of(call);
        EXPECT_THAT(user, Not(HasSubstr("ENVIRONMENT SUMMARY")));
        EXPECT_THAT(user, Not(HasSubstr("STRUCTURED FINDINGS")));
        EXPECT_TRUE(r.truncated);
        EXPECT_EQ(r.section.content, "Fresh text");
        // Binds to the copy returned by section, whose life is extended to the end of this round.
        const auto& stored = section(doc(), "core-services");
        EXPECT_EQ(stored.content, "Fresh text");
        EXPECT_EQ(stored.is_edited, 0);
        EXPECT_EQ(stored.title, "Core Services & Workloads"); // the stored title stays
    }
    // One usage row for each of the three cases.
    EXPECT_EQ(usage_rows(), rows + 3);
    // The whole run did pass the stored summary.
    EXPECT_THAT(user_prompt_of(peer.calls().front()),
                HasSubstr("ENVIRONMENT SUMMARY (for reference):\nStored overview text"));

    // The default list knows "risks" by its own title.
    answer_by_section();
    // The architecture documentation is replaced first, so that a section with the key "risks" is
    // stored and can be regenerated.
    run(std::nullopt);
    ai::regenerate_section(db.store(), native, project.id, "risks", std::nullopt, {});
    EXPECT_EQ(section_of(peer.calls().back()), "Observations & Risks");

    // An unknown key ends in an error that names it.
    EXPECT_EQ(error_of([&] {
                  ai::regenerate_section(db.store(), native, project.id, "nope", std::nullopt, {});
              }),
              "No documentation section nope");
    // Removed last because everything above needs it. One section and a whole run report the
    // missing key with different texts.
    secrets.remove(settings::kApiKeySecret);
    EXPECT_EQ(error_of([&] {
                  ai::regenerate_section(db.store(), native, project.id, "risks", std::nullopt, {});
              }),
              ai::kSectionNoApiKey);
    EXPECT_EQ(error_of([&] { run(); }), ai::kNoApiKeyError);
}

TEST_F(DocumentationTest, StopKeepsTheSectionsAlreadyReceived) {
    run(std::nullopt); // an earlier documentation whose later texts must survive
    // The first two sections answer at once; every later one is held until the stop.
    peer.set_responder([](const ReceivedCall& c) -> ScriptedReply {
        const std::string title = section_of(c);
        const bool quick = title == "Project Overview" || title == "Environment Summary";
        // The third member holds the reply for every section but the two quick ones.
        return {200, FakeAiPeer::openai_reply("Stopped run " + title), !quick};
    });
    std::stop_source stop;
    // With three requests at a time, the two quick sections finish and three later ones then fill
    // all the places. Waiting for three held requests therefore means that both quick replies have
    // been received before the stop.
    std::thread stopper([&] {
        peer.wait_for_held(3);
        stop.request_stop();
    });
    const auto r = run(kOps, 3, TaskControl{stop.get_token(), {}});
    stopper.join();
    // A stop by the caller is reported on its own and does not count as a failure.
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.failure);
    EXPECT_EQ(r.saved, 2u);
    const auto d = doc();
    // The new list's twelve sections are stored although only two were received. The others take
    // the earlier text where the key existed before and the placeholder where it did not.
    ASSERT_EQ(d.sections.size(), 12u);
    EXPECT_EQ(section(d, "overview").content, "Stopped run Project Overview");
    EXPECT_EQ(section(d, "environment-summary").content, "Stopped run Environment Summary");
    EXPECT_EQ(section(d, "subscriptions").content, "Text of Subscriptions & Resource Groups");
    EXPECT_EQ(section(d, "dependencies").content, ai::kSectionPlaceholder); // new in this list
    EXPECT_EQ(peer.calls().size(), 11u + 5u); // no request after the stop
}

} // namespace
