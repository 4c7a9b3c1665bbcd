// The minigame panel driven through its named controls: the menu's picker and duo button,
// the countdown, results and comparisons, closing mid-round, "Rejouer", and whole solo
// rounds played offline on a game state through the flow; online and duo rounds through a
// scripted act sender.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "base/strings.h"
#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_panel.h"
#include "client/minigame/minigame_view.h"
#include "client/online/act_sender.h"
#include "play_game.h"

namespace tolvary {
namespace {

using testing::PlayGame;

// Mounts a real panel on the game's HUD and records its three signals, so a test taps named
// controls through `h` and then compares `starts`, `played` and `closed` with what it expects. The
// panel's own flow stays connected as well: a tap on a start button is both recorded here and
// acted on by the flow.
struct PanelFixture : PlayGame {
  // Non-owning: the HUD takes the panel as a child screen in the constructor.
  MinigamePanel* panel = nullptr;
  // One entry per start request: game id, creature uuid, then true for a duo.
  std::vector<std::tuple<std::string, std::string, bool>> starts;
  std::vector<int> played;
  int closed = 0;

  PanelFixture() {
    panel = hud->add_child_screen(std::make_unique<MinigamePanel>());
    hud->apply_theme();
    panel->start_requested.connect(
        [this](const std::string& g, const std::string& u, bool duo) { starts.emplace_back(g, u, duo); });
    panel->played.connect([this](int s) { played.push_back(s); });
    panel->closed.connect([this] { ++closed; });
  }
  MinigameView& view() { return *panel->view; }
  // Picks the picker's entry by tapping it open and tapping the entry.
  bool pick(int entry) {
    // The list has to be opened first for its entries to be tappable. Entries count from 0, the
    // companion being 0, so pick(1) takes the first other team member.
    if (!h.tap("Minigame_creature")) return false;
    return h.tap("Item_" + std::to_string(entry));
  }
};

TEST(MinigamePanelTest, MenuListsTheGamesWithRecordsAndTheDailyStar) {
  PanelFixture f;
  // Written straight into the saved state before the menu opens; "nenuphars" gets no entry and
  // must read as a record of 0.
  f.game().minigames["best"]["bulles"] = 7;
  f.panel->open("bulles");
  f.h.step_frames(2);
  EXPECT_TRUE(f.h.is_visible("Minigame_menu"));
  EXPECT_EQ(f.h.text("Minigame_bulles"), "Bain de bulles ★\nRecord : 7");
  EXPECT_EQ(f.h.text("Minigame_nenuphars"), "Nénuphars ★\nRecord : 0");
  EXPECT_EQ(f.h.text("Minigame_title"), "Bain de bulles");
  EXPECT_NE(f.h.text("Minigame_rules")
                .find("★ : récompense du jour (2 × Herbe médicinale) à partir de la moitié"),
            std::string::npos);
  ASSERT_TRUE(f.h.tap("Minigame_souffle")) << f.h.last_error();
  EXPECT_EQ(f.panel->game, "souffle");
  // An unknown id keeps the current game.
  f.panel->open("golf");
  EXPECT_EQ(f.panel->game, "souffle");
}

TEST(MinigamePanelTest, PickerKeepsItsPickWhileInTheTeamAndFallsBackToTheCompanion) {
  PanelFixture f;
  auto friend_ = f.add_member("vulpyr");
  f.add_member("vulpyr", false);  // an egg is never listed
  f.panel->open();
  f.h.step_frames(2);
  EXPECT_EQ(f.panel->selected_uuid(), f.lead()->creature_uuid);
  // The egg takes no place in the list, so entry 1 is the hatched friend.
  ASSERT_TRUE(f.pick(1)) << f.h.last_error();
  EXPECT_EQ(f.panel->selected_uuid(), friend_->creature_uuid);
  f.panel->open();
  EXPECT_EQ(f.panel->selected_uuid(), friend_->creature_uuid);
  // Removes the picked creature from the team while lead() still finds the companion, which leaves
  // the stored pick pointing at nobody listed.
  f.game().team.clear();
  f.panel->open();
  EXPECT_EQ(f.panel->selected_uuid(), f.lead()->creature_uuid);
  ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
  ASSERT_EQ(f.starts.size(), 1u);
  // The request must carry the fallback uuid, not the stale pick, or the round would start for a
  // creature that has left.
  EXPECT_EQ(f.starts[0], std::make_tuple(f.panel->game, f.lead()->creature_uuid, false));
}

TEST(MinigamePanelTest, DuoButtonOnlyWithAFriendAndTheNameIsKept) {
  PanelFixture f;
  f.panel->open();
  f.h.step_frames(2);
  EXPECT_FALSE(f.h.is_visible("Minigame_duo"));
  f.panel->open("", std::string("Alice"));
  f.h.step_frames(2);
  EXPECT_TRUE(f.h.is_visible("Minigame_duo"));
  EXPECT_EQ(f.h.text("Minigame_duo"), "Avec Alice");
  f.panel->open("bulles");  // the current name
  EXPECT_EQ(f.h.text("Minigame_duo"), "Avec Alice");
  // The signal goes out even though no partner is reachable; refusing the start is the flow's job.
  ASSERT_TRUE(f.h.tap("Minigame_duo")) << f.h.last_error();
  ASSERT_EQ(f.starts.size(), 1u);
  EXPECT_TRUE(std::get<2>(f.starts[0]));
}

TEST(MinigamePanelTest, CountdownOfThreeAndOfZero) {
  {
    PanelFixture f;
    // Arguments are the game, the creature's uuid, the seed and the countdown in seconds. The
    // labels are checked before any frame runs, so begin() itself has to fill them.
    f.panel->begin("bulles", f.lead()->creature_uuid, 9, 3.0);
    EXPECT_EQ(f.h.text("Minigame_countdown"), "3");
    EXPECT_EQ(f.h.text("Minigame_time"), "30 s");
    EXPECT_EQ(f.h.text("Minigame_score"), "Score : 0");
    EXPECT_FALSE(f.view().running);
    std::vector<std::string> seen;
    // Four seconds of frames: three for the countdown and one of play, which is why the round's
    // time is then close to 1.0. The 0.05 tolerance allows three frames of drift.
    for (int i = 0; i < 4 * 60; ++i) {
      f.h.step_frames(1);
      const std::string t = f.h.text("Minigame_countdown");
      // Keeps a text only when it differs from the previous one, so 240 frames shrink to the
      // sequence of changes.
      if (seen.empty() || seen.back() != t) seen.push_back(t);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "2", "1", "Go !", ""}));
    EXPECT_TRUE(f.view().running);
    EXPECT_NEAR(f.view().time, 1.0, 0.05);
    // Moves off the exact one-second mark: about 1.1 s played leaves 28.9 s, shown as 29.
    f.h.step_frames(6);
    EXPECT_EQ(f.h.text("Minigame_time"), "29 s");
  }
  {
    PanelFixture f;
    f.panel->begin("souffle", f.lead()->creature_uuid, 9, 0.0);
    // With a countdown of zero the round runs as soon as begin() returns, with no frame in
    // between.
    EXPECT_TRUE(f.view().running);
    EXPECT_EQ(f.h.text("Minigame_countdown"), "");
  }
}

TEST(MinigamePanelTest, ClosingDuringARoundEmitsClosedAndNoPlayed) {
  PanelFixture f;
  f.panel->begin("bulles", f.lead()->creature_uuid, 9, 0.0);
  f.h.step_frames(60);
  ASSERT_TRUE(f.view().running);
  f.panel->close_panel();
  // Longer than the 30 s round, so a round still running behind the closed panel would have ended
  // and emitted `played` by now.
  f.h.step_frames(31 * 60);
  EXPECT_EQ(f.closed, 1);
  EXPECT_TRUE(f.played.empty());
  EXPECT_FALSE(f.panel->visible);
}

TEST(MinigamePanelTest, ResultsAndComparisons) {
  PanelFixture f;
  f.panel->begin("souffle", f.lead()->creature_uuid, 9, 0.0, "Bob");
  EXPECT_EQ(f.h.text("Minigame_partner"), "Bob : 0");
  f.panel->partner_score(4);
  EXPECT_EQ(f.h.text("Minigame_partner"), "Bob : 4");
  // The comparison came first: kept when the result shows.
  f.panel->show_duo(Json{{"outcome", "win"}, {"mine", 5}, {"them", 3}});
  // No heart is tapped here, so the combo is set by hand; the result text reads it from the view,
  // not from the reply.
  f.view().best_combo = 4;
  Json ok = {{"ok", true}, {"score", 5},   {"max", 20},
             {"mult", 1.05}, {"record", true}, {"reward", {{"friandise", 1}, {"herbe", 1}}}};
  f.panel->show_result(ok);
  // The multiplier is shown to one decimal, so 1.05 reads as 1.1.
  EXPECT_EQ(f.h.text("Minigame_result"),
            "Score : 5 / 20\nNouveau record !\nSoin ×1.1\nMeilleur combo : ×4\n"
            "Récompense du jour : 1 × Friandise, 1 × Herbe médicinale");
  EXPECT_EQ(f.h.text("Minigame_compare"), "Tu gagnes contre Bob (5 à 3) !");
  struct Case {
    Json duo;
    const char* line;
  };
  // The winner's points come first: a loss with mine 2 and them 9 reads "9 à 2", while the win
  // above reads "5 à 3".
  for (const Case& c : {Case{{{"outcome", "lose"}, {"mine", 2}, {"them", 9}}, "Bob gagne (9 à 2). Revanche ?"},
                        Case{{{"outcome", "tie"}, {"mine", 4}, {"them", 4}}, "Égalité avec Bob (4 partout) !"}}) {
    f.panel->show_duo(c.duo);
    EXPECT_EQ(f.h.text("Minigame_compare"), c.line);
  }
  // A duo result without the comparison yet; then refusals.
  f.panel->begin("souffle", f.lead()->creature_uuid, 9, 0.0, "Bob");
  // Too small to be shown: the expected text has no combo line, whereas 4 gave one above. The
  // record and reward lines drop out too, for false and an empty object.
  f.view().best_combo = 2;
  f.panel->show_result(Json{{"ok", true}, {"score", 0}, {"max", 3}, {"mult", 0.6}, {"record", false}, {"reward", Json::object()}});
  EXPECT_EQ(f.h.text("Minigame_result"), "Score : 0 / 3\nSoin ×0.6");
  // The tie shown just before must not survive begin(), or this round would display an old
  // comparison while the partner's score is still due.
  EXPECT_EQ(f.h.text("Minigame_compare"), "En attente du score de Bob…");
  f.panel->show_result(Json{{"ok", false}, {"message", "Créature inconnue."}});
  EXPECT_EQ(f.h.text("Minigame_result"), "Créature inconnue.");
  // A reply that is not an object has neither "ok" nor "message" to read, so the panel falls back
  // to its own text.
  f.panel->show_result(Json::array());
  EXPECT_EQ(f.h.text("Minigame_result"), "Partie non comptée.");
}

// Plays a "souffle" round to its end through the panel, each heart tapped on its beat.
void play_breath_round(PanelFixture& f) {
  MinigameView& v = f.view();
  while (!v.running) f.h.step_frames(1);
  // Event positions are fractions of the view, so they are scaled by its rectangle to get canvas
  // points. A heart at 0.5 of a 1000-wide view lies 500 right of the left edge.
  const Rect2 r = v.global_rect();
  for (const Json& e : v.events) {
    // The frame loop stops once the next frame would reach the beat, so the tap comes at most 1/60
    // s early: for a beat at 2.0 s, from about 1.983 s. This relies on the events being in time
    // order, since the clock cannot go back.
    const double beat = e["t"].get<double>();
    while (v.time + 1.0 / 60 < beat) f.h.step_frames(1);
    f.h.tap_at({r.position.x + e["pos"][0].get<double>() * r.size.x,
                r.position.y + e["pos"][1].get<double>() * r.size.y});
  }
  while (v.running) f.h.step_frames(1);
  // One more frame after the round stops, before callers read `played` and the result text.
  f.h.step_frames(1);
}

TEST(MinigamePanelTest, SoloRoundsOfflinePayCareOnceAndTheRewardOncePerDay) {
  PanelFixture f;
  // No sender is set on this flow, so the round is settled on the local game state.
  MinigameFlow* flow = f.panel->flow();
  ASSERT_NE(flow, nullptr);
  f.panel->open("souffle");
  f.h.step_frames(2);
  // Counts are taken beforehand because the rewards are checked as differences from the starting
  // inventory.
  const int64_t treats = f.game().inventory.count("friandise");
  const int64_t herbs = f.game().inventory.count("herbe");
  // Soothing adds 12 happiness at x1, so 19.2 at the best score's x1.6.
  f.lead()->set_need(Need::HAPPINESS, 10);

  ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
  const uint32_t first_seed = flow->round_seed();
  EXPECT_GT(first_seed, 0u);
  EXPECT_EQ(f.h.text("Minigame_countdown"), "3");
  play_breath_round(f);
  ASSERT_EQ(f.played.size(), 1u);
  // Recomputed from the round's own seed and its 30 s length, so the expected score follows the
  // hearts that were really dealt.
  const int max = MinigameSim::max_score("souffle", first_seed, 30.0);
  EXPECT_EQ(f.played[0], max);
  EXPECT_TRUE(f.h.is_visible("Minigame_result"));
  // The best combo equals the number of events because no heart is missed along the way.
  EXPECT_EQ(f.h.text("Minigame_result"),
            strf("Score : %d / %d\nNouveau record !\nSoin ×1.6\nMeilleur combo : ×%d\n"
                 "Récompense du jour : 1 × Friandise, 1 × Herbe médicinale",
                 max, max, int(f.view().events.size())));
  // 10 + 12 × 1.6 = 29.2. Starting low leaves room for the whole gain.
  EXPECT_NEAR(f.lead()->need(Need::HAPPINESS), 29.2, 1e-6);
  EXPECT_EQ(f.game().inventory.count("friandise"), treats + 1);
  EXPECT_EQ(f.game().inventory.count("herbe"), herbs + 1);
  EXPECT_EQ(f.game().minigame_best("souffle"), max);

  // "Rejouer" goes back to the menu on the same game without starting.
  ASSERT_TRUE(f.h.tap("Minigame_again")) << f.h.last_error();
  EXPECT_TRUE(f.h.is_visible("Minigame_menu"));
  EXPECT_EQ(f.panel->game, "souffle");
  EXPECT_FALSE(f.view().running);
  // The star goes once the day's reward for this game has been paid.
  EXPECT_EQ(f.h.text("Minigame_souffle").find("★"), std::string::npos);

  f.g.t += 60;  // past the care cooldown, the same day
  ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
  EXPECT_NE(flow->round_seed(), first_seed);
  play_breath_round(f);
  ASSERT_EQ(f.played.size(), 2u);
  EXPECT_EQ(f.h.text("Minigame_result").find("Récompense"), std::string::npos);
  // 29.2 + 19.2 = 48.4: care is paid again although the daily reward is not.
  EXPECT_NEAR(f.lead()->need(Need::HAPPINESS), 48.4, 0.2);  // a minute of decay between
  EXPECT_EQ(f.game().inventory.count("friandise"), treats + 1);
  EXPECT_EQ(f.game().inventory.count("herbe"), herbs + 1);
}

TEST(MinigamePanelTest, StartRefusalsBecomeToasts) {
  PanelFixture f;
  // Giving a name is enough to show the duo button, so the tap gets through and the refusal has to
  // come from the flow.
  f.panel->open("bulles", std::string("Alice"));
  f.h.step_frames(2);
  ASSERT_TRUE(f.h.tap("Minigame_duo")) << f.h.last_error();  // offline: no partner to reach
  EXPECT_EQ(f.hud->toast_label()->text(), "Approche-toi d'un autre gardien pour jouer ensemble.");
  EXPECT_FALSE(f.view().running);
  EXPECT_TRUE(f.h.is_visible("Minigame_menu"));
}

}  // namespace
}  // namespace tolvary

namespace tolvary {
namespace {

// Answers every act at once with the reply given for its kind; records what went out.
struct ScriptedSender : ActSender {
  // Replies by act kind; a kind with no entry is refused with "Hors ligne."
  std::map<std::string, ActResult> replies;
  // Both ways of sending append here, so indexes follow the order of the calls.
  std::vector<std::pair<std::string, Json>> sent;
  // The arguments are taken by value because a coroutine can outlive the caller's temporaries;
  // references could dangle after a suspension.
  Task<ActResult> act(std::string kind, Json args) override {
    sent.emplace_back(kind, args);
    auto it = replies.find(kind);
    co_return it != replies.end() ? it->second : ActResult::refusal("Hors ligne.");
  }
  // The path without a reply: the act is recorded, `replies` is not consulted and an id built from
  // the kind is returned.
  std::string send_act(std::string kind, Json args) override {
    sent.emplace_back(kind, args);
    return kind + "-0000000000000000";
  }
};

TEST(MinigamePanelTest, OnlineSoloTakesTheServersSeedAndResult) {
  PanelFixture f;
  ScriptedSender s;
  s.replies["minigame_start"] = ActResult::success("", Json{{"seed", 77}});
  s.replies["minigame_finish"] = ActResult::success(
      "", Json{{"score", 3}, {"max", 30}, {"mult", 0.7}, {"record", false}, {"reward", Json::object()}});
  f.panel->flow()->sender = [&] { return &s; };
  f.panel->open("bulles");
  f.h.step_frames(2);
  const std::string uuid = f.lead()->creature_uuid;
  ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
  // Gives the flow a frame to handle the reply before the test looks at the view.
  f.h.step_frames(1);
  ASSERT_EQ(s.sent.size(), 1u);
  EXPECT_EQ(s.sent[0].first, "minigame_start");
  EXPECT_EQ(s.sent[0].second, (Json{{"game", "bulles"}, {"target", uuid}}));
  EXPECT_EQ(f.view().seed_value, 77u);
  // Starts the round directly instead of waiting out the countdown.
  f.view().start();
  f.view().score = 3;
  // One frame short of the end: 29.99 + 1/60 passes 30, so the first of the two frames finishes
  // the round with the score set above.
  f.view().time = 29.99;
  f.h.step_frames(2);
  ASSERT_EQ(s.sent.size(), 2u);
  // Just the score goes out; the maximum, multiplier and record in the text below come from the
  // reply.
  EXPECT_EQ(s.sent[1], std::make_pair(std::string("minigame_finish"), Json{{"score", 3}}));
  EXPECT_EQ(f.h.text("Minigame_result"), "Score : 3 / 30\nSoin ×0.7");
  EXPECT_EQ(f.game().minigame_best("bulles"), 0);  // the server's state, not the local one
  // A refused start is a toast and no round.
  s.replies["minigame_start"] = ActResult::refusal("Partie en cours.");
  // Returns from the result to the menu so that the solo button can be tapped again.
  f.panel->open();
  ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
  f.h.step_frames(1);
  EXPECT_EQ(f.hud->toast_label()->text(), "Partie en cours.");
  EXPECT_TRUE(f.h.is_visible("Minigame_menu"));
}

TEST(MinigamePanelTest, DuoInvitesWaitsRelaysScoresAndDeclinesOnClose) {
  PanelFixture f;
  ScriptedSender s;
  s.replies["minigame_invite"] = ActResult::success();
  std::vector<int> relayed;
  MinigameFlow& flow = *f.panel->flow();
  // Three hooks stand between the flow and the network: who sends acts, who the partner is, and
  // where live points go.
  flow.sender = [&] { return &s; };
  flow.partner_id = [] { return std::string("acc-2"); };
  flow.send_score = [&](int v) { relayed.push_back(v); };
  f.panel->open("souffle", std::string("Alice"));
  f.h.step_frames(2);
  ASSERT_TRUE(f.h.tap("Minigame_duo")) << f.h.last_error();
  f.h.step_frames(1);
  ASSERT_EQ(s.sent.size(), 1u);
  EXPECT_EQ(s.sent[0].first, "minigame_invite");
  EXPECT_EQ(s.sent[0].second, (Json{{"to", "acc-2"}, {"game", "souffle"}, {"target", f.lead()->creature_uuid}}));
  EXPECT_TRUE(f.h.is_visible("Minigame_waiting"));
  EXPECT_EQ(f.h.text("Minigame_wait_text"), "Invitation envoyée à Alice…");
  ASSERT_TRUE(f.h.tap("Minigame_cancel")) << f.h.last_error();
  // Cancelling the wait withdraws the invitation; the decline has been sent by the time the tap
  // returns.
  ASSERT_EQ(s.sent.size(), 2u);
  EXPECT_EQ(s.sent[1].first, "minigame_decline");

  // The server's start: a duo round whose points go out live.
  flow.begin_duo("souffle", f.lead()->creature_uuid, 5, 0.0, "Alice");
  // The round begins with a zero countdown, so the partner's line is ready and play is already
  // under way.
  EXPECT_EQ(f.h.text("Minigame_partner"), "Alice : 0");
  const Json& e = f.view().events[0];
  while (f.view().time + 1.0 / 60 < e["t"].get<double>()) f.h.step_frames(1);
  const Rect2 r = f.view().global_rect();
  f.h.tap_at({r.position.x + e["pos"][0].get<double>() * r.size.x,
              r.position.y + e["pos"][1].get<double>() * r.size.y});
  // One heart tapped within a frame of its beat is worth 2, and that value must reach the partner
  // during the round, not at its end.
  EXPECT_EQ(relayed, std::vector<int>{2});
  f.panel->close_panel();
  ASSERT_EQ(s.sent.size(), 3u);
  // Closing in the middle of a duo sends the same act as cancelling the invitation, so the partner
  // is not left waiting.
  EXPECT_EQ(s.sent[2].first, "minigame_decline");
  f.panel->close_panel();  // nothing under way any more
  EXPECT_EQ(s.sent.size(), 3u);
}

}  // namespace
}  // namespace tolvary
