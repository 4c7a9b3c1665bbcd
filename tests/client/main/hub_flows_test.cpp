// The hub's flows: the home menu and a new game, minigames alone and in pairs, visits and the
// meeting with another player, offline against the local game and online against a scripted
// game server.
#include "client/main/hub_flows.h"

#include <functional>
#include <map>

#include "base/strings.h"
#include "client/home/pet_home.h"
#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_panel.h"
#include "client/minigame/minigame_view.h"
#include "client/online/online_client.h"
#include "client/online/remote_players.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "net/protocol/client_messages.h"
#include "online_fixture.h"
#include "rules/core/game_state.h"

namespace tolvary::testing {
namespace {

// Drives the hub through its entry points (menu requests, the minigame panel, home actions, a
// meeting), taps widgets by name and checks the texts, game state and server traffic that follow.
// A test first starts the scene, since the helpers below read through `scene`, then steps frames
// or settles so that a request can reach the screen. The offline tests expect local results and
// refusals. The online ones prepare replies by act name, push server messages, and compare what
// the client sent with what it shows.
class HubFlowsTest : public OnlineMainFixture {
 protected:
  PetHome* home() { return scene->pet_home(); }
  // The HUD's pointer is narrowed to the concrete panel to reach its flow and view. The cast gives
  // null if the HUD holds another kind of panel, and most callers use the result unchecked.
  MinigamePanel* panel() { return dynamic_cast<MinigamePanel*>(scene->hud->minigame_panel); }
  std::string toast() const { return h.text("Toast"); }
};

// The restart request by itself erases nothing: it opens a dialogue, and cancelling that must
// leave the companion in place.
TEST_F(HubFlowsTest, MenuEntriesOpenTheirScreensAndTheRestartAsksFirst) {
  start();
  HubFlows& hub = scene->hub_flows();
  hub.menu_requested("minigames");
  h.step_frames(1);
  EXPECT_TRUE(h.is_visible("Minigame_menu"));
  panel()->close_panel();

  hub.menu_requested("credits");
  h.step_frames(1);
  EXPECT_EQ(h.text("Dialogue_speaker"), "Crédits");
  EXPECT_EQ(h.text("Dialogue_text"), Hud::CREDITS_TEXT);

  // Offline, and logged out: nothing is said of an online game.
  hub.menu_requested("restart");
  h.step_frames(1);
  EXPECT_EQ(h.text("Dialogue_speaker"), "Recommencer à zéro");
  EXPECT_EQ(h.text("Dialogue_text"), HubFlows::RESTART_TEXT);
  ASSERT_TRUE(h.tap("Dialogue_action2")) << h.last_error();  // "Annuler"
  h.step_frames(1);
  EXPECT_FALSE(scene->hud->dialogue_shown());
  EXPECT_TRUE(game->has_companion());

  // Setting the token is enough to count as logged in here, with no connection made. The same
  // request must now add the online sentence to the usual text.
  scene->online_client->token = "tok_0123456789abcdefghijklmnop";
  hub.menu_requested("restart");
  h.step_frames(1);
  EXPECT_EQ(h.text("Dialogue_text"), std::string(HubFlows::RESTART_TEXT) + HubFlows::RESTART_ONLINE);
}

// The home is opened first so that its closing can be seen as an effect of the restart. A game
// without a companion is the state in which a starter is chosen.
TEST_F(HubFlowsTest, ANewGameClosesTheHomeAndAsksForAStarter) {
  start();
  home()->open();
  h.step_frames(1);
  // With no token the restart takes the logged-out path, so the few frames stepped below are
  // enough for it to finish.
  scene->online_client->token.clear();
  scene->hub_flows().menu_requested("restart");
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();  // "Oui, tout effacer"
  // The account client waits 1.5 s only when it played online; it did not.
  for (int i = 0; i < 10 && game->has_companion(); ++i) h.step_frames(1);
  EXPECT_FALSE(game->has_companion());
  EXPECT_FALSE(home()->visible);
  EXPECT_FALSE(scene->hud->dialogue_shown());
}

// A partner's name makes the duo button available but does not supply a partner. The refusal must
// leave the menu up with no round started, so that solo can still be tapped from the same panel.
TEST_F(HubFlowsTest, OfflineMinigamesTakeAFreshSeedAndADuoNeedsAPartner) {
  start();
  MinigameFlow* flow = panel()->flow();
  ASSERT_NE(flow, nullptr);
  // A name beside the duo button, but no game server: nobody to play with.
  panel()->open("souffle", std::string("Camille"));
  h.step_frames(2);
  ASSERT_TRUE(h.tap("Minigame_duo")) << h.last_error();
  h.step_frames(1);
  EXPECT_EQ(toast(), HubFlows::NEED_PARTNER);
  EXPECT_TRUE(h.is_visible("Minigame_menu"));
  EXPECT_FALSE(h.is_visible("Minigame_play"));

  ASSERT_TRUE(h.tap("Minigame_solo")) << h.last_error();
  // Kept for comparison: the second solo round, opened afresh, must draw another seed.
  const uint32_t first = flow->round_seed();
  EXPECT_EQ(scene->_mg_game, "souffle");
  EXPECT_EQ(scene->_mg_uuid, game->companion->creature_uuid);
  panel()->open("souffle");
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Minigame_solo")) << h.last_error();
  EXPECT_NE(flow->round_seed(), first);
  // The flow chooses the seed and the view plays from it, so the two must agree for the round to
  // match what the flow reports.
  EXPECT_EQ(panel()->view->seed_value, flow->round_seed());
}

TEST_F(HubFlowsTest, OfflineHomeActionsRunTheLocalRules) {
  start();
  ASSERT_TRUE(home()->actions);
  const std::string uuid = game->companion->creature_uuid;
  Task<ActResult> t = home()->actions("rename", Json{{"uuid", uuid}, {"name", "Plume"}});
  // No frame is stepped between the call and this check: offline, the action has to be complete
  // when it returns. The result is tested for null before it is copied out.
  ASSERT_TRUE(t.done() && t.result());
  const ActResult r = *t.result();
  EXPECT_TRUE(r.ok) << r.message;
  EXPECT_EQ(game->companion->nickname, "Plume");
  EXPECT_FALSE(home()->can_visit());
}

// --- Online ----------------------------------------------------------------------------------

class OnlineHubTest : public HubFlowsTest {
 protected:
  // The order matters. The game must be started before its save can be exported, and the fake
  // server gets that save and its replies before the join, so both sides know the same companion
  // uuid.
  void go_online() {
    start({"--test-mode", serve()});
    fake->save = Json::parse(game->export_save_text());
    answer_from_replies();
    join();
  }
  // Another player standing beside ours, as the scan finds it.
  void other_player_near() {
    std::vector<PlayersEntry> list(1);
    list[0].id = 42;
    list[0].name = "Camille";
    // World pixels become tiles of 16, and the vertical axis goes into z. With our player at (160,
    // 80), `at` is (10, 5) and the other one is placed at x 11, z 5, one tile to the right.
    const Vec2 at = scene->player->position / 16.0;
    list[0].x = at.x + 1;
    list[0].z = at.y;
    // The current location is handed back unchanged, so the list counts as players of the place we
    // are in.
    scene->remote_players->update(scene->remote_players->location, list);
    // Both targets are written directly and must carry the id used in the list, because the trade
    // and duo flows address the player by it.
    scene->_trade_target = 42;
    scene->_mg_friend = 42;
  }
};

// The reply is set before the tap because the round waits for the server's seed. The duo half then
// checks that leaving a pending invitation is reported to the other side.
TEST_F(OnlineHubTest, OnlineRoundsUseTheServersSeedAndClosingAnInvitationDeclinesOnce) {
  go_online();
  replies["minigame_start"] = Json{{"ok", true}, {"message", ""}, {"seed", 4242}};
  MinigameFlow* flow = panel()->flow();
  panel()->open("souffle");
  settle();
  ASSERT_TRUE(h.tap("Minigame_solo")) << h.last_error();
  ASSERT_TRUE(until([&] { return flow->round_seed() == 4242; }));
  EXPECT_EQ(args_of("minigame_start"), (Json{{"game", "souffle"}, {"target", game->companion->creature_uuid}}));

  panel()->close_panel();
  settle();
  other_player_near();
  panel()->open("souffle", std::string("Camille"));
  settle();
  ASSERT_TRUE(h.tap("Minigame_duo")) << h.last_error();
  ASSERT_TRUE(until([&] { return h.is_visible("Minigame_waiting"); }));
  EXPECT_EQ(read_int(args_of("minigame_invite"), "to", 0), 42);
  EXPECT_TRUE(flow->waiting());
  // Cancelling and then closing the panel are two ways out of the same invitation. The count of 1
  // after both shows that the second sends no further decline.
  ASSERT_TRUE(h.tap("Minigame_cancel")) << h.last_error();
  settle();
  panel()->close_panel();
  settle();
  EXPECT_EQ(count("minigame_decline"), 1);
  EXPECT_FALSE(flow->waiting());
  EXPECT_FALSE(flow->duo());
}

// Follows one duo from the guest's side: invite, join, waiting, start, score, alone. Tapping
// "Jouer" sends the join and waits; the round itself begins when the server's start arrives with
// its seed.
TEST_F(OnlineHubTest, AnInvitationJoinedStartsOnTheServersStartAndEndsAlone) {
  go_online();
  ASSERT_TRUE(server_says(Json{{"t", "minigame"}, {"state", "invite"}, {"partner", "Camille"}, {"game", "bulles"},
                               {"message", "Camille t'invite à jouer."}},
                          [&] { return scene->hud->dialogue_shown(); }));
  EXPECT_EQ(h.text("Dialogue_speaker"), "Camille");
  // The server sent just the first sentence; the client adds the second line, telling which
  // creature will play.
  EXPECT_EQ(h.text("Dialogue_text"), "Camille t'invite à jouer.\nTon chef d'équipe jouera avec toi.");
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();  // "Jouer"
  ASSERT_TRUE(sent("minigame_join"));
  EXPECT_EQ(args_of("minigame_join"), (Json{{"target", game->companion->creature_uuid}}));
  ASSERT_TRUE(until([&] { return panel()->flow()->waiting(); }));

  ASSERT_TRUE(server_says(Json{{"t", "minigame"}, {"state", "start"}, {"game", "bulles"}, {"seed", 777},
                               {"countdown", 2.0}, {"partner", "Camille"}},
                          [&] { return h.is_visible("Minigame_play"); }));
  EXPECT_EQ(panel()->flow()->round_seed(), 777u);
  // The partner's score shows 0 from the start and changes to 5 with the score message.
  EXPECT_EQ(h.text("Minigame_partner"), "Camille : 0");
  EXPECT_TRUE(panel()->flow()->duo());
  EXPECT_FALSE(panel()->flow()->waiting());
  EXPECT_TRUE(server_says(Json{{"t", "minigame"}, {"state", "score"}, {"them", 5}},
                          [&] { return h.text("Minigame_partner") == "Camille : 5"; }));
  EXPECT_TRUE(server_says(Json{{"t", "minigame"}, {"state", "alone"}, {"message", "Camille est parti."}},
                          [&] { return toast() == "Camille est parti."; }));
  EXPECT_FALSE(panel()->flow()->duo() || panel()->flow()->waiting());
  // The round under way goes on alone.
  EXPECT_TRUE(h.is_visible("Minigame_play"));
}

// Here no round has begun, so the cancellation closes the panel, unlike a partner leaving in
// mid-round, where play continues.
TEST_F(OnlineHubTest, AWaitingInvitationCancelledClosesThePanel) {
  go_online();
  other_player_near();
  panel()->open("souffle", std::string("Camille"));
  settle();
  ASSERT_TRUE(h.tap("Minigame_duo")) << h.last_error();
  ASSERT_TRUE(until([&] { return h.is_visible("Minigame_waiting"); }));
  EXPECT_TRUE(server_says(Json{{"t", "minigame"}, {"state", "cancelled"}, {"message", "Invitation refusée."}},
                          [&] { return toast() == "Invitation refusée."; }));
  EXPECT_FALSE(panel()->visible);
  EXPECT_FALSE(panel()->flow()->waiting());
}

TEST_F(OnlineHubTest, VisitInvitationsAreAskedOnceAndASecondDuringAVisitIsEnded) {
  go_online();
  ASSERT_TRUE(server_says(Json{{"t", "visit"}, {"state", "invite"}, {"partner", "Camille"}},
                          [&] { return scene->hud->dialogue_shown(); }));
  EXPECT_EQ(h.text("Dialogue_text"), "Camille aimerait visiter ta maison.");
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();  // "Accepter"
  ASSERT_TRUE(sent("visit_accept"));
  // The home opens on acceptance, before the server has announced the start of the visit.
  EXPECT_TRUE(home()->visible);

  ASSERT_TRUE(server_says(Json{{"t", "visit"}, {"state", "start"}, {"role", "host"}, {"partner", "Camille"}},
                          [&] { return home()->visit_on(); }));
  // The dialogue is put away so that the later check proves the second invitation opened none.
  // That invitation is answered with visit_end straight away, without a question.
  scene->hud->hide_dialogue();
  settle();
  EXPECT_TRUE(server_says(Json{{"t", "visit"}, {"state", "invite"}, {"partner", "Sacha"}},
                          [&] { return count("visit_end") == 1; }));
  EXPECT_FALSE(scene->hud->dialogue_shown());

  EXPECT_TRUE(server_says(Json{{"t", "visit"}, {"state", "end"}, {"message", "Camille est rentré chez lui."}},
                          [&] { return !home()->visit_on(); }));
  EXPECT_TRUE(home()->can_visit());
}

// The invitation names no partner, so the speaker falls back to "?". A refusal uses the same
// visit_end act that ends a visit under way.
TEST_F(OnlineHubTest, RefusingAVisitSendsTheEnd) {
  go_online();
  ASSERT_TRUE(server_says(Json{{"t", "visit"}, {"state", "invite"}}, [&] { return scene->hud->dialogue_shown(); }));
  EXPECT_EQ(h.text("Dialogue_speaker"), "?");
  ASSERT_TRUE(h.tap("Dialogue_action2")) << h.last_error();  // "Refuser"
  EXPECT_TRUE(until([&] { return count("visit_end") == 1; }));
  EXPECT_EQ(count("visit_accept"), 0);
}

TEST_F(OnlineHubTest, TheMeetingAsksForATradeOrAVisitAndToastsTheAnswers) {
  go_online();
  other_player_near();
  scene->hub_flows().meet_player(42);
  settle();
  EXPECT_EQ(h.text("Dialogue_speaker"), "Camille");
  EXPECT_EQ(h.text("Dialogue_text"), "Que veux-tu faire avec Camille ?");
  EXPECT_EQ(h.text("Dialogue_action"), "Visiter sa maison");
  EXPECT_EQ(h.text("Dialogue_action2"), "Échanger");
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  ASSERT_TRUE(sent("visit_request"));
  EXPECT_EQ(read_int(args_of("visit_request"), "to", 0), 42);
  EXPECT_TRUE(until([&] { return toast() == "Demande de visite envoyée à Camille…"; }));

  // A refused act shows the server's own message in the toast, where the accepted visit request
  // above showed the client's text.
  replies["trade_request"] = Json{{"ok", false}, {"message", "Camille est occupé."}};
  scene->hub_flows().meet_player(42);
  settle();
  ASSERT_TRUE(h.tap("Dialogue_action2")) << h.last_error();
  ASSERT_TRUE(sent("trade_request"));
  EXPECT_TRUE(until([&] { return toast() == "Camille est occupé."; }));

  // Gone out of reach before the button: nothing is asked.
  const int before = count("trade_request");
  scene->hub_flows().meet_player(42);
  settle();
  // The target is cleared while the dialogue is open, so the button has to check it again when
  // pressed. The count is compared with `before` because one trade request was already sent above.
  scene->_trade_target = -1;
  ASSERT_TRUE(h.tap("Dialogue_action2")) << h.last_error();
  settle();
  EXPECT_EQ(count("trade_request"), before);

  // With combat on, the first button offers a duel in place of the visit. The target is restored
  // because the previous step cleared it.
  game->combat = true;
  scene->_trade_target = 42;
  scene->hub_flows().meet_player(42);
  settle();
  EXPECT_EQ(h.text("Dialogue_action"), "Défier en duel");
}

// The same rename that finishes at once offline stays pending here until the server answers. Its
// arguments go out unchanged, even with a uuid that is not our companion's, and the server's
// refusal comes back as the result.
TEST_F(OnlineHubTest, OnlineHomeActionsAreActsAndRelaysGoToTheSession) {
  go_online();
  ASSERT_TRUE(home()->can_visit());
  replies["rename"] = Json{{"ok", false}, {"message", "Nom refusé."}};
  Task<ActResult> t = home()->actions("rename", Json{{"uuid", "x"}, {"name", "Plume"}});
  ASSERT_TRUE(until([&] { return t.done(); }));
  ASSERT_TRUE(t.result());
  EXPECT_FALSE(t.result()->ok);
  EXPECT_EQ(t.result()->message, "Nom refusé.");
  EXPECT_EQ(args_of("rename"), (Json{{"uuid", "x"}, {"name", "Plume"}}));

  // A relay travels as a message of its own type, so it is looked up by type on the fake server
  // and not among the acts.
  home()->send_visit("visit_paw", Json{{"x", 10}, {"y", 20}, {"down", true}});
  EXPECT_TRUE(until([&] { return !fake->of_type("visit_paw").empty(); }));
}

}  // namespace
}  // namespace tolvary::testing
