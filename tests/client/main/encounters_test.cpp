#include "client/main/encounters.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/emote.h"
#include "client/creature/wild_creature.h"
#include "client/main/main_scene.h"
#include "client/main/refuge_life.h"
#include "client/online/online_client.h"
#include "client/online/online_session.h"
#include "client/player/player.h"
#include "client/ui/battle_view.h"
#include "client/ui/hud.h"
#include "client/ui/taming_view.h"
#include "client/world/world_area.h"
#include "engine/label.h"
#include "online_fixture.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/world/taming_session.h"

namespace tolvary::testing {
namespace {

bool same_color(Color a, Color b) {
  return std::abs(a.r - b.r) < 1e-3 && std::abs(a.g - b.g) < 1e-3 && std::abs(a.b - b.b) < 1e-3;
}

std::vector<Emote*> floats_on(Node* node) {
  std::vector<Emote*> out;
  if (!node) return out;
  for (const auto& owned : node->children()) {
    Node* child = owned.get();
    auto* e = dynamic_cast<Emote*>(child);
    if (e && e->name().starts_with(Encounters::FLOAT_NAME)) out.push_back(e);
  }
  return out;
}

struct EncounterTest : OnlineMainFixture {
  std::vector<std::string> sounds;

  // Waiting plays no game time here: only what the test advances passes.
  EncounterTest() { until_dt = 0; }

  // The game in test mode with combat on or off; `online` joins a scripted game server.
  MainScene* begin(bool combat = true, bool online = false) {
    std::vector<std::string> switches = {"--test-mode"};
    if (online) switches.push_back(serve());
    start(switches);
    game->combat = combat;
    scene->encounters().play_sound = [this](const std::string& id) { sounds.push_back(id); };
    if (online) join();
    return scene;
  }

  void advance(double seconds) {
    for (int i = 0; i < int(seconds * 60 + 0.5); ++i) frame();
  }

  // A discovered wild creature `tiles` from the player, the scan's tame candidate.
  WildCreature* add_wild(const std::string& species_id = "mochi", Vec2 tiles = {3, 0},
                         const std::string& name = "TestSpot") {
    game->discover(species_id);
    auto w = std::make_unique<WildCreature>(name);
    w->species = game->tables.species->by_id(species_id);
    w->game = game.get();
    w->position = scene->player->position + tiles * 16.0;
    auto* made = static_cast<WildCreature*>(scene->world->entities->add_child(std::move(w)));
    scene->_tame_candidate = made->handle<WildCreature>();
    return made;
  }
  // The player opens the encounter and presses a button of the encounter row.
  void press_encounter(WildCreature* w, const std::string& button) {
    scene->hud->open_encounter(w->display_name());
    frame();
    ASSERT_TRUE(h.tap(button)) << h.last_error();
  }
  std::string toast() const { return scene->hud->toast_label()->text(); }
};

// --- taming --------------------------------------------------------------------------------

// A taming played through the view: without treats the treat is refused with its hint; the
// best actions then tame the creature, which joins the refuge; the view closes 1.2 s later.
TEST_F(EncounterTest, OfflineTamingThroughTheView) {
  begin();
  WildCreature* w = add_wild();
  game->inventory.items.erase(game->economy().taming_treat_item);
  press_encounter(w, "TameButton");
  ASSERT_NE(scene->session, nullptr);
  EXPECT_TRUE(w->taming);
  EXPECT_TRUE(h.is_visible("TamingPanel"));
  EXPECT_TRUE(h.is_disabled("Taming_treat"));
  scene->hud->taming_action.emit("treat");
  EXPECT_EQ(h.text("Taming_message"), "Plus de friandises : cuisine-en au refuge.");
  EXPECT_EQ(scene->session->history.size(), 0u);

  // Each step, the action that moves a copy of the session furthest.
  const size_t residents = game->residents.size();
  for (int step = 0; step < 40 && scene->session; ++step) {
    std::string best;
    double best_progress = -1;
    for (const char* action : {"play", "soothe", "observe"}) {
      TamingSession copy = *scene->session;
      copy.apply(action);
      const double p = copy.fled ? -1 : copy.progress;
      if (p > best_progress) best_progress = p, best = action;
    }
    ASSERT_FALSE(best.empty());
    ASSERT_TRUE(h.tap("Taming_" + best)) << h.last_error();
  }
  ASSERT_EQ(scene->session, nullptr);
  ASSERT_EQ(game->residents.size(), residents + 1);
  EXPECT_EQ(toast(), game->residents.back()->nickname + " rejoint ton refuge !");
  EXPECT_EQ(game->residents.back()->genome, w->genome);
  EXPECT_TRUE(w->is_tamed());
  advance(1.1);
  EXPECT_TRUE(h.is_visible("TamingPanel"));
  advance(0.2);
  EXPECT_FALSE(h.is_visible("TamingPanel"));
}

// Online, the taming opens on the server's genome and progress; leaving sends "tame_leave"
// and the creature cannot be approached again for 30 s.
TEST_F(EncounterTest, LeavingAnOnlineTamingSendsTameLeave) {
  begin(true, true);
  WildCreature* w = add_wild();
  Genome genome = w->genome;
  genome["coat"] = "creme";
  fake->on_act = [&](testing_net::WsPeer& p, const Json& m) {
    if (read_text(m, "kind") == "tame_start") answer(p, m, {{"genome", w->genome}, {"progress", 25.0}});
  };
  press_encounter(w, "TameButton");
  ASSERT_TRUE(until([&] { return scene->session != nullptr; }));
  EXPECT_DOUBLE_EQ(scene->session->progress, 25.0);
  const auto starts = acts_of("tame_start");
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(read_text(starts[0], "wild"), "TestSpot");
  EXPECT_FALSE(read_bool(starts[0], "pacified", true));

  ASSERT_TRUE(h.tap("Taming_leave")) << h.last_error();
  EXPECT_EQ(scene->session, nullptr);
  ASSERT_TRUE(until([&] { return !acts_of("tame_leave").empty(); }));
  EXPECT_FALSE(w->taming);
  advance(29.5);
  EXPECT_FALSE(w->can_tame());
  EXPECT_FALSE(scene->encounters().start_taming(w));
  advance(1.0);
  EXPECT_TRUE(w->can_tame());
}

// A refused online start releases the creature and shows the server's words.
TEST_F(EncounterTest, ARefusedOnlineStartReleasesTheCreature) {
  begin(true, true);
  WildCreature* w = add_wild();
  fake->on_act = [&](testing_net::WsPeer& p, const Json& m) {
    answer(p, m, {{"ok", false}, {"message", "Cette créature n'est pas ici."}});
  };
  ASSERT_TRUE(scene->encounters().start_taming(w));
  EXPECT_TRUE(w->taming);
  ASSERT_TRUE(until([&] { return !w->taming; }));
  EXPECT_EQ(scene->session, nullptr);
  EXPECT_EQ(toast(), "Cette créature n'est pas ici.");
}

// An answer that comes after another encounter began is dropped and its creature released.
TEST_F(EncounterTest, ALateAnswerAfterAnotherEncounterIsDropped) {
  begin(true, true);
  WildCreature* first = add_wild("mochi", {3, 0}, "FirstSpot");
  WildCreature* second = add_wild("mochi", {-3, 0}, "SecondSpot");
  std::vector<std::pair<testing_net::WsPeer*, Json>> held;
  fake->on_act = [&](testing_net::WsPeer& p, const Json& m) {
    if (read_text(m, "wild") == "FirstSpot") {
      held.emplace_back(&p, m);
    } else {
      answer(p, m, {{"genome", second->genome}, {"progress", 0.0}});
    }
  };
  ASSERT_TRUE(scene->encounters().start_taming(first));
  ASSERT_TRUE(until([&] { return held.size() == 1; }));
  ASSERT_TRUE(scene->encounters().start_taming(second));
  ASSERT_TRUE(until([&] { return scene->session != nullptr; }));
  EXPECT_EQ(scene->taming_creature.get(), second);
  answer(*held[0].first, held[0].second, {{"genome", first->genome}, {"progress", 10.0}});
  ASSERT_TRUE(until([&] { return !first->taming; }));
  EXPECT_EQ(scene->taming_creature.get(), second);
  EXPECT_DOUBLE_EQ(scene->session->progress, 0.0);
}

// --- battle effects ------------------------------------------------------------------------

struct HitCase {
  const char* note;
  double amplitude;
  const char* sound;
};

// An enemy's damage line shakes the player's node by the hit's strength, floats the damage
// in its colour and plays the matching sound.
TEST_F(EncounterTest, EnemyHitsShakeThePlayersNodeByStrength) {
  begin();
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  Node2D* mine = scene->encounters().player_battle_node();
  ASSERT_EQ(mine, scene->lumeli);
  const HitCase cases[] = {{" C'est très efficace !", 3.0, "hit_strong"},
                           {" Ce n'est pas très efficace…", 1.6, "hit"}};
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.sound);
    sounds.clear();
    const std::string line = scene->battle->enemy().name + " utilise Charge : 12 dégâts." + c.note;
    scene->encounters().play_lines({line});
    double widest = 0;
    Emote* shown = nullptr;
    for (int i = 0; i < 50; ++i) {
      frame(0.01);
      widest = std::max(widest, std::abs(scene->lumeli->visual->position.x));
      if (auto f = floats_on(scene->lumeli); !f.empty()) shown = f.back();
    }
    EXPECT_NEAR(widest, c.amplitude, 0.05);
    EXPECT_LE(widest, c.amplitude + 1e-9);
    EXPECT_DOUBLE_EQ(scene->lumeli->visual->position.x, 0.0);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "-12");
    EXPECT_TRUE(same_color(shown->color, Encounters::DAMAGE_COLOR));
    EXPECT_EQ(shown->font_size, Encounters::FLOAT_FONT);
    EXPECT_EQ(sounds, std::vector<std::string>{c.sound});
    EXPECT_TRUE(floats_on(w).empty());  // the target floats, the attacker hops
    advance(2.0);
    EXPECT_TRUE(floats_on(scene->lumeli).empty());
  }
}

// A burn line of the player's own fighter floats over its own node in the status colour.
TEST_F(EncounterTest, ABurnLineFloatsOverThePlayersNode) {
  begin();
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  const std::string mine = scene->battle->player().name;
  scene->encounters().play_lines({mine + " souffre (brûlé) : 5 dégâts."});
  frame();
  frame();
  const auto f = floats_on(scene->lumeli);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0]->text, "-5");
  EXPECT_TRUE(same_color(f[0]->color, Encounters::STATUS_COLOR));
  EXPECT_TRUE(floats_on(w).empty());
  EXPECT_EQ(sounds, (std::vector<std::string>{"hit", "fire"}));
}

// Three lines give their effects 0.35 s apart, healing included.
TEST_F(EncounterTest, LinesTakeEffectAFractionOfASecondApart) {
  begin();
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  const std::string me = scene->battle->player().name;
  const std::string them = scene->battle->enemy().name;
  scene->encounters().play_lines({me + " utilise Charge : 7 dégâts.",
                                  them + " utilise Charge : 4 dégâts.",
                                  me + " utilise Soin : +6 PV."});
  std::vector<double> seen;
  size_t on_wild = 0, on_mine = 0;
  for (double t = 0; t < 1.0; t += FRAME) {
    frame();
    const size_t a = floats_on(w).size(), b = floats_on(scene->lumeli).size();
    for (size_t k = on_wild + on_mine; k < a + b; ++k) seen.push_back(t);
    on_wild = a;
    on_mine = b;
  }
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NEAR(seen[0], 0.0, 0.02);
  EXPECT_NEAR(seen[1], 0.35, 0.02);
  EXPECT_NEAR(seen[2], 0.70, 0.02);
  const auto healed = floats_on(scene->lumeli);
  ASSERT_EQ(healed.size(), 2u);
  EXPECT_EQ(healed[1]->text, "+6");
  EXPECT_TRUE(same_color(healed[1]->color, Encounters::HEAL_COLOR));
  EXPECT_EQ(sounds, (std::vector<std::string>{"hit", "heal"}));
}

// The battle on screen while a hit lands: the view over the world, the tinted target and its
// floating number (looked at by hand; the test checks the picture was written).
TEST_F(EncounterTest, BattleShot) {
  begin();
  WildCreature* w = add_wild("mochi", {2.5, -1});
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  scene->encounters().play_lines({scene->battle->player().name + " utilise Charge : 9 dégâts."});
  advance(0.1);
  const auto path = data_dir() / "battle_hit.png";
  EXPECT_EQ(h.screenshot(path.string()), "");
  EXPECT_TRUE(std::filesystem::exists(path));
}

// --- battles to the end --------------------------------------------------------------------

// A wild battle played by tapping attacks to its end: the outcome is applied, toasted, and the
// view, camera and companion return 1.5 s later.
TEST_F(EncounterTest, AWildBattleToItsEnd) {
  begin();
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  EXPECT_EQ(scene->audio->current_track(), "combat");
  EXPECT_EQ(scene->camera_rig->target.get(), w);
  EXPECT_EQ(scene->lumeli->target.get(), nullptr);
  // (a body may be nudged out of a wall)
  EXPECT_LT(scene->lumeli->global_position().distance_to(scene->_battle_spot), 2.0);
  const Vec2 toward = (scene->player->global_position() - w->global_position()).normalized();
  EXPECT_NEAR(scene->_battle_spot.distance_to(w->global_position() + toward * 32.0), 0.0, 1e-6);
  std::shared_ptr<BattleEngine> engine = scene->battle;
  for (int i = 0; i < 60 && scene->battle; ++i) {
    if (!h.tap("Battle_attack")) {
      ASSERT_TRUE(h.tap("Battle_soothe")) << h.last_error();
    }
  }
  ASSERT_EQ(scene->battle, nullptr);
  ASSERT_TRUE(engine->is_over());
  EXPECT_EQ(scene->battle_creature.get(), nullptr);
  EXPECT_NE(scene->audio->current_track(), "combat");
  EXPECT_EQ(sounds.back(), engine->result == "pacified" ? "success"
                           : engine->result == "victory" ? "success"
                           : engine->result == "defeat"  ? "defeat"
                                                         : "click");
  if (engine->result == "victory") {
    EXPECT_EQ(toast(), "Victoire ! " + game->companion->nickname + " gagne en confiance.");
  }
  EXPECT_TRUE(h.is_visible("BattleView"));
  advance(1.6);
  EXPECT_FALSE(h.is_visible("BattleView"));
  EXPECT_EQ(scene->camera_rig->target.get(), scene->player);
  EXPECT_EQ(scene->lumeli->target.get(), scene->player);
}

// In a team battle a switch sends the new fighter's follower to the battle spot and brings the
// one before back beside the player; the followers are rebuilt once the view has closed.
TEST_F(EncounterTest, ASwitchPlacesTheNewFighter) {
  begin();
  CreaturePtr second = game->tame("bourgeon");
  ASSERT_NE(second, nullptr);
  ASSERT_TRUE(game->in_team(second->creature_uuid));
  frame();
  frame();
  ASSERT_EQ(scene->_followers.count(second->creature_uuid), 1u);
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  ASSERT_GE(scene->battle->rules, 3);
  TeamFollower* follower = scene->_followers[second->creature_uuid].get();
  ASSERT_NE(follower, nullptr);
  EXPECT_EQ(follower->target.get(), scene->player);
  EXPECT_EQ(scene->_battle_active_uuid, game->companion->creature_uuid);

  ASSERT_TRUE(h.tap(BattleView::node_name("switch:1"))) << h.last_error();
  EXPECT_EQ(scene->battle->player().uuid, second->creature_uuid);
  EXPECT_EQ(scene->_battle_active_uuid, second->creature_uuid);
  EXPECT_EQ(scene->encounters().player_battle_node(), follower);
  EXPECT_LT(follower->global_position().distance_to(scene->_battle_spot), 2.0);
  EXPECT_EQ(follower->target.get(), nullptr);
  const Vec2 beside = scene->player->global_position() + Encounters::STEP_BACK * 16.0;
  EXPECT_LT(scene->lumeli->global_position().distance_to(beside), 6.0);  // beside a wall here

  // Leaving the battle: the followers come back behind the companion.
  for (int i = 0; i < 10 && scene->battle; ++i) {
    ASSERT_TRUE(h.tap(BattleView::node_name("retreat"))) << h.last_error();
  }
  ASSERT_EQ(scene->battle, nullptr);
  advance(1.6);
  ASSERT_EQ(scene->_followers.count(second->creature_uuid), 1u);
  TeamFollower* back = scene->_followers[second->creature_uuid].get();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->target.get(), scene->lumeli);
}

// A pacified creature goes straight into a taming with the table's head start.
TEST_F(EncounterTest, APacifiedCreatureIsTamedWithAHeadStart) {
  begin();
  WildCreature* w = add_wild();
  press_encounter(w, "ChallengeButton");
  ASSERT_NE(scene->battle, nullptr);
  for (int i = 0; i < 60 && scene->battle; ++i) {
    ASSERT_TRUE(h.tap("Battle_soothe")) << h.last_error();
  }
  ASSERT_EQ(scene->battle, nullptr);
  ASSERT_NE(scene->session, nullptr);
  EXPECT_EQ(scene->taming_creature.get(), w);
  EXPECT_DOUBLE_EQ(scene->session->progress, game->tables.balance->pacified_taming_head_start);
  EXPECT_EQ(h.text("Taming_message"), w->species->display_name + " est calme et curieux.");
}

// With combat off no battle of any kind starts, and an invitation is declined at once.
TEST_F(EncounterTest, CombatOffRefusesEveryBattle) {
  begin(false, true);
  WildCreature* w = add_wild();
  EXPECT_FALSE(scene->encounters().start_battle(w));
  EXPECT_FALSE(scene->encounters().start_duel("apprenti"));
  EXPECT_EQ(scene->battle, nullptr);
  EXPECT_FALSE(w->taming);
  scene->encounters().pvp_updated(
      {{"t", "pvp"}, {"state", "invite"}, {"id", 3}, {"partner", "Bea"}, {"message", "Bea te propose un duel."}});
  ASSERT_TRUE(until([&] { return !acts_of("pvp_decline").empty(); }));
  EXPECT_FALSE(scene->hud->dialogue_shown());
  EXPECT_TRUE(scene->encounters().start_taming(w));  // taming is always offered
}

// A trainer duel: the enemy figure stands below the trainer, the duel plays to its end, the
// trainer's words close it and the figure goes with the view.
TEST_F(EncounterTest, ATrainerDuelOffline) {
  begin();
  const TrainerRecord* tim = game->_tdefs().by_id("apprenti");
  ASSERT_NE(tim, nullptr);
  ASSERT_TRUE(scene->encounters().start_duel("apprenti"));
  ASSERT_NE(scene->battle, nullptr);
  EXPECT_EQ(scene->duel_id, "apprenti");
  auto* figure = dynamic_cast<WildCreature*>(scene->battle_creature.get());
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->name(), Encounters::FIGURE_NAME);
  EXPECT_TRUE(figure->resident);
  EXPECT_FALSE(figure->can_tame());
  auto* npc = dynamic_cast<Node2D*>(scene->world->find_child(tim->npc));
  ASSERT_NE(npc, nullptr);
  EXPECT_NEAR(figure->global_position().distance_to(npc->global_position() + Vec2{0, 14}), 0, 1e-6);
  EXPECT_EQ(toast(), tim->name + " envoie " + scene->battle->enemy().name + " !");
  Handle<WildCreature> kept = figure->handle<WildCreature>();
  std::shared_ptr<BattleEngine> engine = scene->battle;
  for (int i = 0; i < 80 && scene->battle; ++i) {
    const auto actions = BattleView::actions_for(*engine);
    ASSERT_FALSE(actions.empty());
    ASSERT_TRUE(h.tap(BattleView::node_name(actions.front()))) << h.last_error();
  }
  ASSERT_EQ(scene->battle, nullptr);
  EXPECT_TRUE(scene->duel_id.empty());
  ASSERT_TRUE(scene->hud->dialogue_shown());
  const std::string said = engine->result == "victory" ? tim->win : tim->lose;
  EXPECT_TRUE(h.text("Dialogue_text").starts_with(said)) << h.text("Dialogue_text");
  if (engine->result == "victory") {
    EXPECT_NE(h.text("Dialogue_text").find("\nRécompense : "), std::string::npos);
    EXPECT_FALSE(game->duel_reward_available("apprenti"));
  }
  EXPECT_TRUE(kept);
  advance(1.6);
  EXPECT_FALSE(kept);
}

// Online, a trainer duel is built from the server's seed and team; its turns go out without
// waiting, except the last one, whose reward is awaited before the trainer speaks.
TEST_F(EncounterTest, AnOnlineTrainerDuelAwaitsTheLastTurnsReward) {
  begin(true, true);
  Json team = Json::array();
  for (const auto& c : game->fighters()) team.push_back(c->to_dict());
  std::vector<std::pair<testing_net::WsPeer*, Json>> steps;
  fake->on_act = [&](testing_net::WsPeer& p, const Json& m) {
    const std::string kind = read_text(m, "kind");
    if (kind == "duel_start") answer(p, m, {{"seed", 77}, {"rules", 3}, {"team", team}});
    if (kind == "battle_step") steps.emplace_back(&p, m);
  };
  ASSERT_TRUE(scene->encounters().start_duel("apprenti"));
  ASSERT_TRUE(until([&] { return scene->battle != nullptr; }));
  std::shared_ptr<BattleEngine> engine = scene->battle;
  const TrainerRecord* tim = game->_tdefs().by_id("apprenti");
  auto expected = BattleEngine::against_trainer({*game->fighters().front()}, tim->team, tim->name,
                                                *game->tables.species, game->tables.balance, 77);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(engine->enemy().name, expected->enemy().name);
  EXPECT_EQ(engine->enemy().hp, expected->enemy().hp);

  int turns = 0;
  while (!engine->is_over() && turns < 80) {
    const std::string action = BattleView::actions_for(*engine).front();
    ASSERT_TRUE(h.tap(BattleView::node_name(action))) << h.last_error();
    ++turns;
  }
  ASSERT_TRUE(engine->is_over());
  ASSERT_TRUE(until([&] { return int(steps.size()) == turns; }));
  // The duel waits for the reward.
  advance(0.5);
  EXPECT_EQ(scene->battle, engine);
  EXPECT_FALSE(scene->hud->dialogue_shown());
  answer(*steps.back().first, steps.back().second,
         {{"over", true}, {"result", engine->result}, {"reward", {{"friandise", 2}}}});
  ASSERT_TRUE(until([&] { return scene->battle == nullptr; }));
  EXPECT_EQ(scene->_duel_reward, (Json{{"friandise", 2}}));
  ASSERT_TRUE(scene->hud->dialogue_shown());
  const std::string said = engine->result == "victory" ? tim->win : tim->lose;
  EXPECT_EQ(h.text("Dialogue_text"),
            said + "\nRécompense : " + scene->refuge_life().reward_text(Json{{"friandise", 2}}));
}

// --- player duels ------------------------------------------------------------------------

struct PvpTest : EncounterTest {
  std::vector<Json> team_a, team_b;
  uint32_t seed = 4242;

  // The local player is side `side`; its team is the game's fighters.
  Json start_message(int side) {
    for (const auto& c : game->fighters()) (side == 0 ? team_a : team_b).push_back(c->to_dict());
    CreatureState other = *game->fighters().front();
    other.creature_uuid = "other-uuid";
    other.nickname = "Rival";
    other.species_id = "bourgeon";
    (side == 0 ? team_b : team_a).push_back(other.to_dict());
    const std::string me = "Alix", them = "Bea";
    return {{"t", "pvp"},
            {"state", "start"},
            {"id", 9},
            {"side", side},
            {"seed", seed},
            {"names", side == 0 ? Json{me, them} : Json{them, me}},
            {"ids", side == 0 ? Json{7, 8} : Json{8, 7}},
            {"teams", {team_a, team_b}},
            {"turn_s", 60}};
  }
  std::unique_ptr<BattleEngine> reference() {
    std::vector<CreatureState> a, b;
    for (const Json& r : team_a) a.push_back(CreatureState::from_dict(r));
    for (const Json& r : team_b) b.push_back(CreatureState::from_dict(r));
    return BattleEngine::against_player(a, b, "Bea", "Alix", *game->tables.species,
                                        game->tables.balance, seed);
  }
};

// On side 1 the local player still fights with its own creature, and a turn's actions are
// read in the server's order: the lines are those of the server's engine.
TEST_F(PvpTest, SideOneSeesItsOwnCreature) {
  begin(true, true);
  const Json start = start_message(1);
  scene->encounters().pvp_updated(start);
  ASSERT_NE(scene->battle, nullptr);
  EXPECT_EQ(scene->_pvp_side, 1);
  EXPECT_EQ(scene->_pvp_partner, "Bea");
  EXPECT_EQ(scene->battle->player().name, game->companion->nickname);
  EXPECT_EQ(scene->battle->enemy().name, "Rival");
  auto* figure = scene->battle_creature.get();
  ASSERT_NE(figure, nullptr);
  EXPECT_EQ(figure->species->species_id, "bourgeon");
  EXPECT_EQ(toast(), "Duel contre Bea : Rival entre en jeu !");

  // The choice waits for the partner.
  fake->on_act = [&](testing_net::WsPeer& p, const Json& m) { answer(p, m, {}); };
  const std::string chosen = BattleView::actions_for(*scene->battle).front();
  ASSERT_TRUE(h.tap(BattleView::node_name(chosen))) << h.last_error();
  EXPECT_TRUE(scene->hud->battle_view->locked());
  ASSERT_TRUE(until([&] { return !acts_of("pvp_action").empty(); }));
  EXPECT_EQ(read_text(acts_of("pvp_action")[0], "action"), chosen);
  EXPECT_EQ(read_int(acts_of("pvp_action")[0], "turn", -1), 1);

  auto server = reference();
  ASSERT_NE(server, nullptr);
  const std::vector<std::string> expected = server->play_pvp("protect", chosen);
  scene->encounters().pvp_updated({{"t", "pvp"},
                                   {"state", "turn"},
                                   {"id", 9},
                                   {"actions", {"protect", chosen}},
                                   {"turn", 1},
                                   {"over", false},
                                   {"result", ""}});
  ASSERT_NE(scene->battle, nullptr);
  EXPECT_EQ(scene->battle->history, server->history);
  EXPECT_EQ(scene->battle->player().hp, server->enemy().hp);
  EXPECT_EQ(scene->battle->enemy().hp, server->player().hp);
  EXPECT_EQ(scene->battle->turn, server->turn);
  EXPECT_FALSE(scene->hud->battle_view->locked());
  EXPECT_FALSE(expected.empty());
}

// A drawn player duel reads "Égalité avec …" and the friendly-duel note.
TEST_F(PvpTest, ADrawReadsEquality) {
  auto balance = std::make_shared<CreatureBalance>(*game->tables.balance);
  balance->battle_turn_limit = 1;
  game->tables.balance = balance;
  begin(true, true);
  scene->encounters().pvp_updated(start_message(0));
  ASSERT_NE(scene->battle, nullptr);
  scene->encounters().pvp_updated({{"t", "pvp"},
                                   {"state", "turn"},
                                   {"id", 9},
                                   {"actions", {"protect", "protect"}},
                                   {"turn", 1},
                                   {"over", true},
                                   {"result", "draw"}});
  EXPECT_EQ(scene->battle, nullptr);
  EXPECT_EQ(scene->_pvp_side, -1);
  ASSERT_TRUE(scene->hud->dialogue_shown());
  EXPECT_EQ(h.text("Dialogue_text"), "Égalité avec Bea !\nDuel amical : ton équipe ne perd rien.");
  EXPECT_EQ(sounds.back(), "click");
}

// A duel that starts while another encounter runs is forfeited at once.
TEST_F(PvpTest, AStartDuringATamingIsForfeited) {
  begin(true, false);
  WildCreature* w = add_wild();
  ASSERT_TRUE(scene->encounters().start_taming(w));
  scene->encounters().pvp_updated(start_message(0));
  EXPECT_EQ(scene->battle, nullptr);
  EXPECT_NE(scene->session, nullptr);
}

}  // namespace
}  // namespace tolvary::testing
