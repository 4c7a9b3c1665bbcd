// The main scene driven in-process: start-up, travel, residents, the interaction choice and
// taps on the world.
#include "client/main/main_scene.h"

#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/home/pet_home.h"
#include "client/minigame/minigame_panel.h"
#include "client/npc/villager.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/online/remote_players.h"
#include "client/player/player.h"
#include "client/world/world_area.h"
#include "engine/scene_tree.h"
#include "main_fixture.h"

namespace tolvary::testing {
namespace {

using MainSceneTest = MainFixture;

std::vector<WildCreature*> shown_residents(Harness& h) {
  std::vector<WildCreature*> out;
  for (Node* n : h.tree().nodes_in_group("residents"))
    if (auto* w = dynamic_cast<WildCreature*>(n)) out.push_back(w);
  return out;
}

Vec2 tile_of(const Node2D* n) { return n->global_position() / double(WorldArea::TILE); }

// A saved pond: the scene binds the village, swaps straight to the pond with the player on
// its default spawn point, then (a player with a companion, outside test mode) goes to the
// refuge with the pet home open at the end of the first frame.
TEST_F(MainSceneTest, ASavedPondThenTheRefugeWithTheHub) {
  start_game({});
  ASSERT_TRUE(game->adopt("lumeli"));
  game->player_location = "mare";
  enter({});
  ASSERT_EQ(scene->world->location_id, "mare");
  EXPECT_EQ(scene->player->position, scene->world->spawn_position());
  EXPECT_EQ(scene->child(0), scene->world);
  EXPECT_EQ(scene->lumeli->position, scene->player->position + WorldArea::at({1.2, 0.6}));
  h.step_frames(1);
  EXPECT_EQ(scene->world->location_id, "refuge");
  EXPECT_EQ(game->player_location, "refuge");
  EXPECT_TRUE(h.is_visible("PetHome"));
}

// Without a companion the player stays in the world with the starter picker; the adoption
// opens the hub.
TEST_F(MainSceneTest, ThePickerThenTheHubOnAdoption) {
  start({});
  ASSERT_FALSE(game->has_companion());
  EXPECT_TRUE(h.is_visible("StarterPicker"));
  EXPECT_FALSE(h.is_visible("PetHome"));
  EXPECT_EQ(scene->world->location_id, "village");
  ASSERT_TRUE(game->adopt("mochi"));
  h.step_frames(2);
  EXPECT_FALSE(h.is_visible("StarterPicker"));
  EXPECT_TRUE(h.is_visible("PetHome"));
  EXPECT_EQ(scene->world->location_id, "refuge");
}

// The home menu leads out into the world, and the world HUD's "Maison" back to the hub.
TEST_F(MainSceneTest, FromTheHubToTheWorldAndBack) {
  start_game({});
  ASSERT_TRUE(game->adopt("lumeli"));
  enter({});
  h.step_frames(2);
  ASSERT_TRUE(h.is_visible("PetHome"));
  ASSERT_TRUE(h.tap("Home_close")) << h.last_error();
  ASSERT_TRUE(h.tap("Menu_world")) << h.last_error();
  h.step_frames(15);
  EXPECT_FALSE(h.is_visible("PetHome"));
  EXPECT_TRUE(h.is_visible("Interact_button"));
  EXPECT_EQ(scene->world->location_id, "refuge");
  // The guide's first hint may stand over the buttons: a tap on it puts it away.
  if (scene->hud->dialogue_shown()) {
    ASSERT_TRUE(h.tap("Dialogue")) << h.last_error();
  }
  ASSERT_TRUE(h.tap("HomeButton")) << h.last_error();
  EXPECT_TRUE(h.is_visible("PetHome"));
}

// Over the pet home a toast stands below the home's top bar and its buttons.
TEST_F(MainSceneTest, TheToastClearsTheHomeTopBar) {
  start_game({"--test-mode"});
  enter({"--test-mode", "--home"});
  h.step_frames(2);
  ASSERT_TRUE(h.is_visible("PetHome"));
  scene->hud->toast("Mochi s'amuse avec toi !");
  h.step_frames(2);
  auto* bar = dynamic_cast<Control*>(h.find("HomeTop"));
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(scene->hud->toast_label()->global_rect().position.y, bar->global_rect().end().y);
  EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/main_toast_over_home.png"), "");
  // In the world it keeps its place near the top.
  scene->pet_home()->close_home();
  scene->hud->toast("Village");
  h.step_frames(2);
  EXPECT_LT(scene->hud->toast_label()->global_rect().position.y, 120);
}

TEST_F(MainSceneTest, TravelRefusalsAndTheToast) {
  start();
  ASSERT_EQ(scene->world->location_id, "village");
  WorldArea* village = scene->world;
  EXPECT_FALSE(scene->travel("village"));
  EXPECT_FALSE(scene->travel("lune"));
  scene->_traveling = true;
  EXPECT_FALSE(scene->travel("mare"));
  scene->_traveling = false;
  EXPECT_EQ(scene->world, village);
  EXPECT_EQ(game->player_location, "village");
  EXPECT_EQ(toast(), "");

  ASSERT_TRUE(scene->travel("mare"));
  EXPECT_EQ(scene->world->location_id, "mare");
  EXPECT_EQ(game->player_location, "mare");
  EXPECT_EQ(toast(), "Mare aux Lucioles");
  EXPECT_FALSE(scene->_traveling);
  EXPECT_EQ(scene->child(0), scene->world);
  // An unknown place from the game state changes nothing either.
  game->location_changed.emit("lune");
  EXPECT_EQ(scene->world->location_id, "mare");
  // A known one (an import) swaps with no origin: the default spawn point.
  game->location_changed.emit("plaine");
  EXPECT_EQ(scene->world->location_id, "plaine");
  EXPECT_EQ(scene->player->position, scene->world->spawn_position());
  h.step_frames(1);
}

TEST_F(MainSceneTest, FromTheForestToTheVillageMarker) {
  start();
  // A start in the village stands on its spawn point, clear of the fountain.
  ASSERT_EQ(scene->world->location_id, "village");
  EXPECT_EQ(scene->player->position, WorldArea::at({0, 4}));
  ASSERT_TRUE(scene->travel("foret"));
  ASSERT_TRUE(scene->travel("village"));
  auto* marker = dynamic_cast<Node2D*>(scene->world->child_named("FromForet"));
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(scene->player->position, marker->global_position());
  EXPECT_EQ(scene->lumeli->position, marker->global_position() + WorldArea::at({1.2, 0.6}));
}

// 20 boarders, one egg and its two parents: 16 boarders, the egg on its cushion and both
// parents beside its nest.
TEST_F(MainSceneTest, SixteenBoardersTheEggAndItsParents) {
  start_game({"--test-mode"});
  for (int i = 0; i < 18; ++i) resident("mochi", "b" + std::to_string(i));
  resident("mochi", "pa");
  resident("bourgeon", "pb");
  auto egg = resident("mochi", "egg", Stage::EGG);
  egg->parent_a_uuid = "pa";
  egg->parent_b_uuid = "pb";
  game->team.clear();
  game->player_location = "refuge";
  enter();
  h.step_frames(1);
  const auto shown = shown_residents(h);
  EXPECT_EQ(shown.size(), 19u);
  WildCreature* egg_node = nullptr;
  WildCreature* pa = nullptr;
  WildCreature* pb = nullptr;
  for (WildCreature* w : shown) {
    if (w->state == egg) egg_node = w;
    if (w->state->creature_uuid == "pa") pa = w;
    if (w->state->creature_uuid == "pb") pb = w;
  }
  ASSERT_TRUE(egg_node && pa && pb);
  EXPECT_NE(egg_node->child_named("Pillow"), nullptr);
  EXPECT_TRUE(egg_node->is_egg);
  const Vec2 nest = tile_of(egg_node);
  EXPECT_NEAR(nest.x, 5.0, 1e-9);
  EXPECT_NEAR(nest.y, -2.0, 1e-9);
  EXPECT_NEAR(tile_of(pa).x, 5.0 - 1.4, 1e-9);
  EXPECT_NEAR(tile_of(pb).x, 5.0 + 1.4, 1e-9);
  EXPECT_NEAR(tile_of(pb).y, -2.0 + 0.4, 1e-9);
  EXPECT_DOUBLE_EQ(pa->home_radius, 0.8);
}

TEST_F(MainSceneTest, EggsMakeTwoColumnsOfNests) {
  start_game({"--test-mode"});
  for (const char* id : {"e1", "e2", "e3"}) resident("mochi", id, Stage::EGG);
  game->player_location = "refuge";
  enter();
  std::map<std::string, Vec2> at;
  for (WildCreature* w : shown_residents(h)) at[w->state->creature_uuid] = tile_of(w);
  ASSERT_EQ(at.size(), 3u);
  EXPECT_NEAR(at["e1"].x, 5.0, 1e-9);
  EXPECT_NEAR(at["e1"].y, -2.0, 1e-9);
  EXPECT_NEAR(at["e2"].x, 9.0, 1e-9);
  EXPECT_NEAR(at["e2"].y, -2.0, 1e-9);
  EXPECT_NEAR(at["e3"].x, 5.0, 1e-9);
  EXPECT_NEAR(at["e3"].y, 1.0, 1e-9);
}

// Any number of requests in one frame make one respawn; team members are not residents shown.
TEST_F(MainSceneTest, ResidentsRespawnOncePerFrame) {
  start_game({"--test-mode"});
  resident("mochi", "r1");
  resident("bourgeon", "r2");
  game->player_location = "refuge";
  enter();
  h.step_frames(1);
  ASSERT_EQ(shown_residents(h).size(), 2u);
  const Handle<WildCreature> before = shown_residents(h)[0]->handle<WildCreature>();
  resident("vulpyr", "r3");
  for (int i = 0; i < 3; ++i) game->residents_changed.emit();
  EXPECT_TRUE(scene->_respawn_queued);
  EXPECT_TRUE(before);  // nothing happens before the end of the frame
  h.step_frames(1);
  EXPECT_FALSE(before);
  EXPECT_FALSE(scene->_respawn_queued);
  std::set<std::string> names;
  for (WildCreature* w : shown_residents(h)) names.insert(w->name());
  EXPECT_EQ(names, (std::set<std::string>{"Resident0", "Resident1", "Resident2"}));
  // r2 joins the team: it walks as a follower instead.
  game->team.push_back("r2");
  game->team_changed.emit();
  h.step_frames(1);
  EXPECT_EQ(shown_residents(h).size(), 2u);
  EXPECT_NE(scene->child_named("Follower0"), nullptr);
}

// A zone option at 3.0 tiles sorts as 3.5, after a villager at 3.3 tiles.
TEST_F(MainSceneTest, AZoneSortsHalfATileFarther) {
  start_game({"--test-mode"});
  game->player_location = "refuge";
  enter();
  h.step_frames(1);
  Node2D* slot = nullptr;
  for (Node* n : h.tree().nodes_in_group("zone_slot"))
    if (auto* z = dynamic_cast<Node2D*>(n); z && z->get_meta("slot", -1) == 0) slot = z;
  ASSERT_NE(slot, nullptr);
  const Vec2 p = slot->global_position() + WorldArea::at({3.0, 0});
  scene->player->position = p;
  auto* v = scene->world->entities->make_child<Villager>("Testeur");
  v->display_name = "Testeur";
  v->position = p + WorldArea::at({0, 3.3});
  scene->choose_interaction();
  EXPECT_EQ(scene->_interaction.kind, "talk");
  EXPECT_EQ(scene->_interaction.label, "Parler à Testeur");
  v->position = p + WorldArea::at({0, 3.45});
  scene->choose_interaction();
  EXPECT_EQ(scene->_interaction.kind, "talk");
  v->queue_free();
  h.step_frames(1);
  scene->choose_interaction();
  EXPECT_EQ(scene->_interaction.kind, "zone");
  EXPECT_EQ(scene->_interaction.label, "Aménager ce terrain");
}

// A tap 1.7 tiles from everything is not used (the touch goes on); a villager 4 tiles away is
// too far to talk to.
TEST_F(MainSceneTest, TapsOnTheWorld) {
  start();
  ASSERT_TRUE(game->has_companion());
  auto* v = scene->world->entities->make_child<Villager>("Testeur");
  v->position = scene->player->position + WorldArea::at({4.0, 0});
  v->wander_radius = 0;
  h.step_frames(1);
  // Everything else stands far from the point below the villager.
  const Vec2 beside = v->global_position() + Vec2{0, -8} + WorldArea::at({0, 1.7});
  bool far = true;
  for (const char* g : {"villager", "wild", "residents"})
    for (Node* n : h.tree().nodes_in_group(g))
      if (n != v) far &= WorldArea::tiles_between(static_cast<Node2D*>(n)->global_position(), beside) > 1.7;
  ASSERT_TRUE(far);
  EXPECT_FALSE(scene->tap_world(on_screen(beside)));
  EXPECT_EQ(toast(), "");
  // Through a real touch on the world (right of the stick).
  const Vec2 on = on_screen(v->global_position() + Vec2{0, -8});
  ASSERT_GT(on.x, 360);
  h.tap_at(on);
  h.step_frames(1);
  EXPECT_EQ(toast(), "Approche-toi pour interagir.");
  EXPECT_FALSE(scene->hud->dialogue_shown());
  // No taps during a battle or without a companion.
  game->companion.reset();
  EXPECT_FALSE(scene->tap_world(on));
}

// Online, the scan keeps the trade target, but an open minigame panel keeps its friend.
TEST_F(MainSceneTest, TheMinigamePanelKeepsItsFriend) {
  start({"--test-mode", "--server-url=ws://127.0.0.1:9/"});
  scene->online_client->token = std::string(40, 't');
  scene->online_client->join_game();
  ASSERT_TRUE(scene->_online());
  OnlineSession* s = scene->online_session();
  ASSERT_NE(s, nullptr);
  const Vec2 p = scene->player->position / double(WorldArea::TILE);
  PlayersEntry zoe{7, "Zoé", p.x + 2, p.y, 0, 0};
  s->players_updated.emit("village", {zoe});
  ASSERT_EQ(scene->remote_players->guardians.size(), 1u);
  h.step_frames(15);
  EXPECT_EQ(scene->_trade_target, 7);
  auto* panel = dynamic_cast<MinigamePanel*>(scene->hud->minigame_panel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->friend_name, "Zoé");
  EXPECT_EQ(scene->_mg_friend, 7);
  EXPECT_EQ(scene->_interaction.kind, "trade");
  EXPECT_EQ(scene->_interaction.label, "Rencontrer Zoé");
  panel->open("");
  PlayersEntry yann{8, "Yann", p.x, p.y + 1, 0, 0};
  s->players_updated.emit("village", {yann});
  h.step_frames(15);
  EXPECT_EQ(scene->_trade_target, 8);
  EXPECT_EQ(panel->friend_name, "Zoé");
  EXPECT_EQ(scene->_mg_friend, 7);
  // A lost connection clears the avatars.
  s->connected_changed.emit(false);
  EXPECT_TRUE(scene->remote_players->guardians.empty());
}

// The session's care answers and position corrections reach the scene.
TEST_F(MainSceneTest, SessionCareAndCorrections) {
  start({"--test-mode", "--server-url=ws://127.0.0.1:9/"});
  scene->online_client->token = std::string(40, 't');
  scene->online_client->join_game();
  OnlineSession* s = scene->online_session();
  ASSERT_NE(s, nullptr);
  const std::string name = game->companion->nickname;
  struct Case {
    const char* action;
    std::string text;
  };
  for (const Case& c : {Case{"feed", name + " se régale !"}, Case{"play", name + " s'amuse avec toi !"},
                        Case{"clean", name + " est tout propre."}, Case{"soothe", name}}) {
    s->care_result.emit(c.action, true, "");
    EXPECT_EQ(toast(), c.text + "  (en ligne)") << c.action;
  }
  s->care_result.emit("feed", false, "Trop tôt.");
  EXPECT_EQ(toast(), "Trop tôt.");
  s->position_corrected.emit(3.0, -2.0);
  EXPECT_EQ(scene->player->position, WorldArea::at({3.0, -2.0}));
}

// The elder's house puts the player by its bottom wall: the followers stay inside the room.
TEST_F(MainSceneTest, FollowersStartInsideTheHouse) {
  start_game({"--test-mode"});
  game->tame("vulpyr");
  game->tame("mochi");
  ASSERT_EQ(game->team_members().size(), 3u);
  enter();
  h.step_frames(1);
  ASSERT_TRUE(scene->travel("maison"));
  h.step_frames(1);
  ASSERT_EQ(scene->_followers.size(), 2u);
  for (const auto& [uuid, f] : scene->_followers) {
    ASSERT_TRUE(f);
    // The room's floor ends at y 70 and x -54 (its walls).
    EXPECT_LT(f->position.y, 70.0);
    EXPECT_GT(f->position.x, -54.0);
  }
}

TEST_F(MainSceneTest, MusicByPlaceAndHour) {
  start();
  EXPECT_EQ(scene->_location_track(), "village");
  ASSERT_TRUE(scene->travel("maison"));
  EXPECT_EQ(scene->_location_track(), "refuge");
  ASSERT_TRUE(scene->travel("village"));
  ASSERT_TRUE(scene->travel("foret"));
  EXPECT_EQ(scene->_location_track(), "foret");
  t += 13 * 3600;  // 22:00 UTC, offset 0: night
  EXPECT_EQ(scene->_location_track(), "nuit");
}

}  // namespace
}  // namespace tolvary::testing
