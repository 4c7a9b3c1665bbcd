// A friendly duel through the real game server on loopback: the main scene's player is
// challenged by another device's session, accepts through the dialogue and plays the duel to
// its end with the battle view's buttons, while the other side answers every turn.
#include <gtest/gtest.h>

#include <functional>

#include "client/main/encounters.h"
#include "client/main/main_scene.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/player/player.h"
#include "client/ui/battle_view.h"
#include "client/ui/hud.h"
#include "client/world/world_area.h"
#include "main_fixture.h"
#include "rules/battle/battle_engine.h"
#include "server/support/loopback_game.h"

namespace tolvary::testing {
namespace {

struct DuelServerTest : MainFixture, LoopbackGame {
  std::unique_ptr<GameState> other_game;
  OnlineSession* other = nullptr;
  std::vector<Json> other_got;  // the other side's "pvp" messages

  void SetUp() override {
    MainFixture::SetUp();
    wait_frames = 1200;
    ASSERT_TRUE(start_over_fake_accounts());
  }
  void TearDown() override {
    MainFixture::TearDown();
    stop_game(500);
  }

  void frame() override {
    server->frame(1.0 / 60);
    if (other && scene && scene->player) {
      // The other device stands a tile from the scene's player.
      other->send_move("village", scene->player->position / 16.0 + Vec2{1, 0}, 0, 0, 1.0 / 60);
    }
    h.step_frames(1);
  }
};

TEST_F(DuelServerTest, AChallengedPlayerDuelsToTheEnd) {
  start({"--test-mode", "--server-url=" + ws_url()});
  game->combat = true;
  ASSERT_TRUE(game->has_companion());
  scene->online_client->token = fake_account("Alix", *game);
  ASSERT_TRUE(scene->online_client->join_game());

  other_game = std::make_unique<GameState>(clock, GameTables::load());
  other_game->persist = false;
  ASSERT_TRUE(other_game->adopt("mochi"));
  other = h.root()->make_child<OnlineSession>(other_game.get(),
                                              std::vector<std::string>{"--server-url=" + ws_url()});
  other->pvp_updated.connect([this](const Json& m) { other_got.push_back(m); });
  int64_t alix = -1;
  other->players_updated.connect([&](const std::string&, const std::vector<PlayersEntry>& list) {
    for (const PlayersEntry& e : list)
      if (e.name == "Alix") alix = e.id;
  });
  ASSERT_TRUE(other->join(fake_account("Bea", *other_game)));
  ASSERT_TRUE(until([&] {
    OnlineSession* mine = scene->online_session();
    return mine && mine->connected && other->connected;
  }));
  ASSERT_TRUE(scene->_online());

  // Bea challenges; the scene's player reads the invitation and accepts it.
  ASSERT_TRUE(until([&] { return alix >= 0; }));
  const ActResult invited = run(other->act("pvp_invite", {{"to", alix}}));
  ASSERT_TRUE(invited.ok) << invited.message;
  ASSERT_TRUE(until([&] { return scene->hud->dialogue_shown(); }));
  EXPECT_EQ(h.text("Dialogue_speaker"), "Bea");
  ASSERT_TRUE(h.tap("Dialogue_action")) << h.last_error();
  ASSERT_TRUE(until([&] { return scene->battle != nullptr; }));
  EXPECT_EQ(scene->_pvp_side, 1);
  EXPECT_EQ(scene->_pvp_partner, "Bea");
  EXPECT_EQ(scene->battle->player().name, game->companion->nickname);
  EXPECT_FALSE(scene->hud->dialogue_shown());

  // Turn by turn: the scene's player taps the first action, Bea attacks or replaces.
  std::shared_ptr<BattleEngine> engine = scene->battle;
  std::string server_result;
  for (int turn = 0; turn < 80 && scene->battle; ++turn) {
    const bool mine = engine->needs_action(1);
    const bool theirs = engine->needs_action(0);
    const size_t seen = other_got.size();
    if (mine) {
      ASSERT_TRUE(until_frames([&] { return !scene->hud->battle_view->locked(); }, 60));
      const std::string chosen = BattleView::actions_for(*engine).front();
      ASSERT_TRUE(h.tap(BattleView::node_name(chosen))) << h.last_error();
    }
    if (theirs) {
      // Bea's view is the engine seen from side 0: the first of her actions the engine takes.
      std::string action = "attack";
      for (const std::string& a : {std::string("attack"), std::string("switch:1"), std::string("switch:2")}) {
        if (engine->valid_for(0, a)) {
          action = a;
          break;
        }
      }
      const ActResult r = run(other->act("pvp_action", {{"action", action}, {"turn", engine->turn}}));
      ASSERT_TRUE(r.ok) << r.message;
    }
    ASSERT_TRUE(until([&] {
      for (size_t i = seen; i < other_got.size(); ++i)
        if (read_text(other_got[i], "state") == "turn") return true;
      return false;
    }));
    for (size_t i = seen; i < other_got.size(); ++i) {
      if (read_text(other_got[i], "state") == "turn") server_result = read_text(other_got[i], "result");
    }
    frame();
  }
  ASSERT_EQ(scene->battle, nullptr);
  ASSERT_FALSE(server_result.empty());
  int turns = 0;
  for (const Json& m : other_got) turns += read_text(m, "state") == "turn";
  EXPECT_GE(turns, 2);
  EXPECT_EQ(engine->history.empty(), false);
  // The server's result is side 0's (Bea's); the scene shows its own side.
  const std::string shown = engine->result;
  EXPECT_EQ(shown, server_result == "victory" ? "defeat" : server_result == "defeat" ? "victory" : server_result);
  ASSERT_TRUE(scene->hud->dialogue_shown());
  const std::string text = h.text("Dialogue_text");
  EXPECT_TRUE(text.ends_with("\nDuel amical : ton équipe ne perd rien.")) << text;
  const std::string first = shown == "victory"  ? "Tu remportes le duel contre Bea !"
                            : shown == "defeat" ? "Bea remporte le duel. Bien joué à tous les deux !"
                                                : "Égalité avec Bea !";
  EXPECT_TRUE(text.starts_with(first)) << text;
}

}  // namespace
}  // namespace tolvary::testing
