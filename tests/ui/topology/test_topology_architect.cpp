// The topology view's "AI Architect" against a fake provider: one run at a time with its
// tool steps shown, the draft laid out, shown and saved clean; Stop, a broken answer and a
// missing key leave the canvas and the stored draft as they were.
#include "core/ai/architect.h"
#include "core/settings/secret_vault.h"
#include "core/store/store.h"
#include "core/topology/architect_conversion.h"
#include "core/topology/document.h"
#include "fakes/ai_peer_host.h"
#include "fakes/fake_ai_peer.h"
#include "host/native_host.h"
#include "ui/shell/app_context.h"
#include "ui/shell/toast_host.h"
#include "ui/topology/architect_button.h"
#include "ui/topology/topology_scene.h"
#include "ui/topology/topology_screen.h"
#include "ui/ui_harness.h"

#include <QPushButton>
#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::testing;

namespace {

// The model's final answer as the fake provider sends it. Resources are named as the fixture
// stores them, so renaming one there breaks the match here. The one connection joins the two
// assigned resources, while nsg-web is listed under omit. The first test expects this to become
// two group nodes, one edge and one assumption.
const char* kAnswer = R"({"groups": [{"id": "tier-web", "label": "Web", "layer": 0},
    {"id": "tier-data", "label": "Data", "layer": 2}],
  "assignments": [{"resource": "app-web", "group": "tier-web"},
    {"resource": "sql-main", "group": "tier-data"}],
  "omit": ["nsg-web"],
  "connections": [{"from": "app-web", "to": "sql-main", "confidence": 0.7}],
  "assumptions": ["The portal reads the database directly"]})";

// Each test gets its own project with three resources and a stored API key. The AiPeerHost base is
// constructed before the members, so native already exists when ui takes its address and is
// destroyed after ui.
class TopologyArchitect : public ::testing::Test, protected vantrel::testing::AiPeerHost {
protected:
    TopologyArchitect() {
        project = ui.store().create_project({.name = "Contoso", .project_type = "inherited"}).id;
        for (const auto& [name, type] :
             {std::pair{"app-web", "app-service"}, std::pair{"nsg-web", "nsg"},
              std::pair{"sql-main", "database"}}) {
            store::NewResource r;
            r.project_id = project;
            r.name = name;
            r.type = type;
            r.resource_group = "rg-app";
            ui.store().add_resource(r);
        }
        // A key has to be present before a run can start; the second test removes it again to
        // reach the "Configure your AI API key" toast.
        secrets.set(settings::kApiKeySecret, "fake-architect-credential-0002");
    }

    // Returns null when another screen is showing, so callers assert on the result. The check here
    // is an EXPECT because GoogleTest's fatal assertions need a function returning void.
    ui::TopologyScreen* open() {
        ui.open(QString::fromStdString("/projects/" + project + "/topology"));
        auto* screen = dynamic_cast<ui::TopologyScreen*>(ui.screen());
        EXPECT_TRUE(screen && wait_until([&] { return screen->loaded(); }));
        return screen;
    }
    QPushButton* button(const QString& text) {
        return find_by_text<QPushButton>(ui.screen(), text);
    }
    // Polls instead of checking once, because a run reports its end some time after the click that
    // started it.
    bool toasted(const QString& title) {
        return wait_until([&] { return ui.toast_titles().contains(title); });
    }
    // An empty string means that the project has no active draft, which is how the tests tell
    // "never stored" from "stored".
    std::string stored() {
        const auto draft = ui.store().active_topology_draft(project);
        return draft ? draft->topology_data : std::string();
    }
    // SUM over no rows is NULL in SQL; COALESCE makes that 0, so the count also works before any
    // run has been recorded.
    std::int64_t architect_tokens() {
        return ui.db().count(
            "SELECT COALESCE(SUM(total_tokens), 0) FROM token_usage WHERE operation = 'architect'");
    }

    UiHarness ui{ui::ThemePreference::Light, &native};
    std::string project;
};

TEST_F(TopologyArchitect, OneRunAtATimeThenTheDraftIsShownAndSavedClean) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->unsaved()); // the first draft, built and not stored yet
    // The first round asks for a tool instead of answering, so the run has to send a second
    // request. It accounts for 500 + 20 tokens.
    peer.push(
        {200, FakeAiPeer::openai_tool_reply({{"c1", "list_resource_types", "{}"}}, {}, 500, 20)});
    // The trailing true makes the peer hold this reply until release(), which keeps the run in
    // progress while the checks below look at the screen.
    peer.push({200, FakeAiPeer::openai_reply(kAnswer, "stop", 800, 90), true});
    button("AI Architect")->click();
    peer.wait_for_held();
    ASSERT_TRUE(wait_until([&] {
        return label_texts(screen).contains("list_resource_types: counts by resource type");
    }));
    ASSERT_NE(button("Stop"), nullptr);
    EXPECT_FALSE(button("Designing…")->isEnabled());
    // Called directly because the button is disabled by now and a click would not reach design().
    // The job count on the next line must stay at one.
    screen->architect()->design(topology::Direction::TopBottom); // a second press: ignored
    EXPECT_EQ(ui.window().context().jobs().jobs().size(), 1u);

    peer.release();
    ASSERT_TRUE(toasted("AI architecture draft generated and saved. Review and adjust as needed."));
    ui.settle();
    // One request for the tool round and one for the answer; a second run would have added more.
    EXPECT_EQ(peer.calls().size(), 2u);
    // The draft was unsaved when the screen opened and the test never clicks Save, so the run
    // itself must have stored it.
    EXPECT_FALSE(screen->unsaved());
    EXPECT_FALSE(button("Stop"));
    ASSERT_NE(button("AI Architect"), nullptr);
    const auto shown = screen->scene()->document();
    // Compares the serialized text, so the stored draft must match the canvas exactly, positions
    // included.
    EXPECT_EQ(stored(), topology::to_json(shown).dump());
    // A group's node id is "grp:" followed by the id the model gave it.
    EXPECT_TRUE(screen->scene()->node("grp:tier-web"));
    EXPECT_TRUE(screen->scene()->node("grp:tier-data"));
    EXPECT_FALSE(screen->scene()->node("grp:tier-empty"));
    ASSERT_EQ(shown.edges.size(), 1u);
    EXPECT_EQ(shown.edges[0].id, "ai-edge-0");
    EXPECT_EQ(screen->warnings().back(), topology::kAiDraftWarning);
    ASSERT_EQ(screen->assumptions().size(), 1u);
    EXPECT_EQ(screen->assumptions()[0].message, "The portal reads the database directly");
    ASSERT_TRUE(ui.click("Details")); // the panel opens folded in a window this size
    EXPECT_TRUE(label_texts(screen).contains("⚠ " + QString(topology::kAiDraftWarning)));
    // Both rounds are counted: 500 + 20 for the tool call and 800 + 90 for the answer make 1410.
    EXPECT_EQ(architect_tokens(), 1410);
    save_screenshot(&ui.window(), "topology_architect");
}

// Three runs fail in different ways on one screen, one after another. The canvas and the stored
// draft are compared once at the end, so a change made by any of the three shows up there.
TEST_F(TopologyArchitect, StopBrokenAnswerAndMissingKeyLeaveTheCanvasAlone) {
    auto* screen = open();
    ASSERT_TRUE(screen);
    const std::string canvas = topology::to_json(screen->scene()->document()).dump();

    peer.push({200, FakeAiPeer::openai_reply(kAnswer), true});
    button("AI Architect")->click();
    peer.wait_for_held();
    button("Stop")->click();
    // The stop has to be reported while the reply is still held. Only then is the reply released,
    // so that it arrives for a run that has already ended and must be ignored.
    ASSERT_TRUE(toasted(ai::kArchitectStopped));
    peer.release();
    ui.settle();

    // Valid JSON with a layer of the wrong type, so the answer fails on its content and the toast
    // can name the exact field, groups[0].layer.
    peer.push({200, FakeAiPeer::openai_reply(R"({"groups": [{"id": "t", "label": "T",
        "layer": "first"}]})",
                                             "stop", 300, 30)});
    button("AI Architect")->click();
    ASSERT_TRUE(toasted("Could not parse the AI architecture model: groups[0].layer must be a "
                        "number"));
    ui.settle();
    // The rejected answer still counts with its 300 + 30 tokens, and the stopped run adds nothing.
    EXPECT_EQ(architect_tokens(), 330);

    secrets.remove(settings::kApiKeySecret);
    // Remembers the number of requests so far, so that the check below proves the run without a
    // key never reached the provider.
    const std::size_t sent = peer.calls().size();
    button("AI Architect")->click();
    ASSERT_TRUE(toasted("Configure your AI API key in Settings first"));
    ui.settle();
    EXPECT_EQ(peer.calls().size(), sent);

    EXPECT_EQ(topology::to_json(screen->scene()->document()).dump(), canvas);
    // The first draft was unsaved from the start and no run succeeded, so it must still be
    // unsaved, with nothing in the store.
    EXPECT_TRUE(screen->unsaved());
    EXPECT_EQ(stored(), "");
}

} // namespace
