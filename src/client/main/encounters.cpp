/*
 * Runs taming, wild battles, trainer duels and player duels on one MainScene, which holds the open
 * session, battle, duel id and player side; a start is refused while a session or battle is open.
 * Offline a start builds its engine or session at once, online a coroutine asks the server first.
 * Turns then go through taming_do(), battle_do() or pvp_turn() to the view, sounds and effects.
 * The end methods clear the scene's state at once and close the view later, with serial numbers so
 * that an old timer leaves a newer encounter alone.
 */
#include "client/main/encounters.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/hash.h"
#include "base/strings.h"
#include "client/core/game_audio.h"
#include "client/creature/companion.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/creature/wild_creature.h"
#include "client/main/main_scene.h"
#include "client/main/refuge_life.h"
#include "client/npc/villager.h"
#include "client/online/online_session.h"
#include "client/online/remote_players.h"
#include "client/player/player.h"
#include "client/ui/battle_view.h"
#include "client/ui/hud.h"
#include "client/ui/taming_view.h"
#include "client/ui/tutorial.h"
#include "client/world/world_area.h"
#include "engine/scene_tree.h"
#include "engine/tween.h"
#include "rules/battle/battle_engine.h"
#include "rules/core/game_state.h"
#include "rules/world/taming_session.h"

namespace tolvary {

namespace {

constexpr double TILE = WorldArea::TILE;
constexpr const char* VERY_EFFECTIVE = "C'est très efficace";
constexpr const char* NO_FIGHTER = "Aucune créature ne peut combattre.";

bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The first whole number written right before `suffix`, or -1.
int64_t number_before(std::string_view line, std::string_view suffix) {
  // An occurrence with no digit right before it is passed over: for the suffix " dégâts", the line
  // "des dégâts, 12 dégâts" gives 12.
  for (size_t at = line.find(suffix); at != std::string_view::npos;
       at = line.find(suffix, at + 1)) {
    size_t start = at;
    while (start > 0 && line[start - 1] >= '0' && line[start - 1] <= '9') --start;
    if (start == at) continue;
    // At most the first nine digits are read, so n cannot overflow: the largest result is
    // 999999999.
    const std::string_view digits = line.substr(start, std::min<size_t>(at - start, 9));
    int64_t n = 0;
    for (char ch : digits) n = n * 10 + (ch - '0');
    return n;
  }
  return -1;
}

// "+" and a whole number followed by " PV": the number, or -1.
int64_t healing_in(std::string_view line) {
  // The digits must follow the plus sign directly and " PV" must follow the digits: "+15 PV."
  // gives 15, while "+ 15 PV" and "+15 dégâts" are passed over. When the digits end the line,
  // substr() returns an empty view and the match fails.
  for (size_t plus = line.find('+'); plus != std::string_view::npos;
       plus = line.find('+', plus + 1)) {
    size_t end = plus + 1;
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
    if (end == plus + 1 || line.substr(end, 3) != " PV") continue;
    int64_t n = 0;
    // plus + 10 stops the reading after nine digits, the same limit as in number_before().
    for (size_t i = plus + 1; i < std::min(end, plus + 10); ++i) n = n * 10 + (line[i] - '0');
    return n;
  }
  return -1;
}

// Integer part of a time, kept inside 32 bits for the seed.
uint32_t seconds_part(double utc) {
  // Infinity and NaN give 0, since casting them to an integer is undefined. The cap of 4.0e9 lies
  // below 2^32 (4294967296), so the last cast only drops the fraction: 12.9 gives 12.
  if (!std::isfinite(utc)) return 0;
  return static_cast<uint32_t>(static_cast<int64_t>(std::clamp(utc, 0.0, 4.0e9)));
}

// Entries that are not objects are dropped, so the result can be shorter than the list; a value
// that is not an array gives an empty team.
std::vector<CreatureState> records_of(const Json& list) {
  std::vector<CreatureState> out;
  if (!list.is_array()) return out;
  for (const Json& entry : list) {
    if (entry.is_object()) out.push_back(CreatureState::from_dict(entry));
  }
  return out;
}

// Null for a node of another type; hit() then skips the tint and the shake but still floats its
// number.
Node2D* visual_of(Node2D* node) {
  if (auto* w = dynamic_cast<WildCreature*>(node)) return w->visual;
  if (auto* c = dynamic_cast<Companion*>(node)) return c->visual;
  if (auto* f = dynamic_cast<TeamFollower*>(node)) return f->visual;
  return nullptr;
}

SheetSprite* sprite_of(Node2D* node) {
  if (auto* w = dynamic_cast<WildCreature*>(node)) return w->sprite;
  if (auto* c = dynamic_cast<Companion*>(node)) return c->sprite;
  if (auto* f = dynamic_cast<TeamFollower*>(node)) return f->sprite;
  return nullptr;
}

// A WildCreature is not handled, so the call does nothing on one.
void react(Node2D* node, const std::string& action) {
  if (auto* c = dynamic_cast<Companion*>(node)) {
    c->react(action);
  } else if (auto* f = dynamic_cast<TeamFollower*>(node)) {
    f->react(action);
  }
}

}  // namespace

// play_sound can be replaced, and its callers test it before use, so an empty function silences
// these sounds.
Encounters::Encounters(MainScene& scene) : scene_(scene) {
  play_sound = [](const std::string& id) { GameAudio::play(id); };
}

// The slots capture this but are tied to the scene's life, so this object has to last as long as
// the scene does. Without a hud nothing is connected.
void Encounters::connect() {
  Hud* hud = scene_.hud;
  if (!hud) return;
  const auto life = scene_.life();
  hud->tame_requested.connect_tracked(life, [this] { start_taming(); });
  hud->taming_action.connect_tracked(life, [this](const std::string& a) { taming_do(a); });
  hud->taming_left.connect_tracked(life, [this] { end_taming(false); });
  hud->challenge_requested.connect_tracked(life, [this] { start_battle(); });
  hud->battle_action.connect_tracked(life, [this](const std::string& a) { battle_do(a); });
}

bool Encounters::online() const { return scene_._online(); }

void Encounters::toast(const std::string& text) {
  if (scene_.hud && !text.empty()) scene_.hud->toast(text);
}

// A task that is already done needs no scheduler. Others are moved into it, because something must
// own the coroutine while it waits; without a tree they are dropped.
void Encounters::run(Task<void> task) {
  if (task.done()) return;
  if (SceneTree* t = scene_.tree()) t->scheduler().spawn(std::move(task));
}

// Tied to the scene's life and not to an encounter: the callback still fires after its encounter
// has ended, which is why callers compare serials or hold handles.
void Encounters::after(double seconds, std::function<void()> fn) {
  SceneTree* t = scene_.tree();
  if (!t) return;
  auto timer = t->create_timer(seconds);
  timer->timeout.connect_tracked(scene_.life(), std::move(fn));
}

bool Encounters::combat_music() const { return scene_.battle != nullptr; }

// --- taming ------------------------------------------------------------------------------

bool Encounters::start_taming(WildCreature* target, bool pacified) {
  WildCreature* creature = target ? target : scene_._tame_candidate.get();
  if (!creature || !creature->species || scene_.session || scene_.battle) return false;
  if (!creature->can_tame()) return false;
  GameState& game = scene_.game();
  if (game.refuge_full()) {
    toast(strf("Ton refuge est plein (%d créatures).", game.tables.balance->refuge_capacity));
    return false;
  }
  if (online()) {
    // Marked before the request, so the creature already counts as taken while the answer is on
    // its way; ask_wild_start() lifts the mark on a refusal.
    creature->begin_taming();
    run(online_taming(creature->handle<WildCreature>(), pacified));
    return true;
  }
  creature->begin_taming();
  // pacified is passed as false even after a won-over battle: end_battle() sets the head start and
  // the calm message itself once this has returned.
  open_taming_view(*creature, 0.0, false);
  return true;
}

// The session is shared with the scene, while the creature is held by handle only, as it may go
// away before the taming ends.
void Encounters::open_taming_view(WildCreature& creature, double progress, bool pacified) {
  auto session = std::make_shared<TamingSession>(*creature.species, scene_.game().tables.balance);
  session->progress = std::clamp(progress, 0.0, 100.0);
  scene_.session = session;
  scene_.taming_creature = creature.handle<WildCreature>();
  // A new serial makes the close timer of an earlier taming leave this view open.
  ++taming_serial_;
  if (scene_.player) scene_.player->velocity = {};
  if (scene_.hud && scene_.hud->taming_panel) {
    scene_.hud->taming_panel->open_taming(*session, creature.display_name());
    if (pacified) {
      scene_.hud->taming_panel->update_taming(
          *session, strf("%s est calme et curieux.", creature.species->display_name.c_str()));
    }
  }
}

// First half of both online taming and online wild battles. A creature in the result means that
// the server accepted and the scene is still free. An empty WildStart leaves the caller nothing to
// do, because the mark and the message were dealt with here. The parameters are values, since they
// must outlive the wait.
Task<Encounters::WildStart> Encounters::ask_wild_start(Handle<WildCreature> creature,
                                                       std::string kind, Json args) {
  OnlineSession* link = scene_.online_session();
  WildCreature* c = creature.get();
  if (!link || !c) {
    if (c) c->taming = false;
    co_return WildStart{};
  }
  // scene_ is a plain reference and cannot tell whether the scene still exists after the wait.
  // This handle can, so it is tested before scene_ is touched again.
  Handle<MainScene> scene = scene_.handle<MainScene>();
  args["wild"] = c->name();
  const ActResult answer = co_await link->act(std::move(kind), std::move(args));
  if (!scene) co_return WildStart{};
  // The pointer from before the wait may be stale, so the handle is asked again.
  c = creature.get();
  if (!c) co_return WildStart{};
  // Another encounter can have opened during the wait, so the start conditions are tested a second
  // time.
  if (!answer.ok || scene_.session || scene_.battle) {
    c->taming = false;
    toast(answer.message);
    co_return WildStart{};
  }
  co_return WildStart{c, answer};
}

Task<void> Encounters::online_taming(Handle<WildCreature> creature, bool pacified) {
  Task<WildStart> asked =
      ask_wild_start(std::move(creature), "tame_start", one_key("pacified", pacified));
  const WildStart start = co_await asked;
  WildCreature* c = start.creature;
  if (!c) co_return;
  const ActResult& answer = start.answer;
  c->set_genome(answer.value("genome"));
  open_taming_view(*c, answer.real_at("progress", 0.0), pacified);
}

// The local shared_ptr keeps the session alive to the end of the method, although end_taming()
// resets the scene's own. Without a session the result is an empty object.
Json Encounters::taming_do(const std::string& action) {
  std::shared_ptr<TamingSession> session = scene_.session;
  if (!session) return Json::object();
  GameState& game = scene_.game();
  TamingView* view = scene_.hud ? scene_.hud->taming_panel : nullptr;
  // A treat is paid for before the turn: with none left, the method returns and the session stays
  // as it was. Other actions do not reach consume().
  if (action == "treat" && !game.consume(game.economy().taming_treat_item)) {
    if (view) view->update_taming(*session, "Plus de friandises : cuisine-en au refuge.");
    return Json{{"ok", false}};
  }
  const TamingTurn turn = session->apply(action);
  // Online the turn is still played here at once; the step is sent along without waiting for a
  // reply.
  if (online()) {
    if (OnlineSession* link = scene_.online_session()) link->send_act("tame_step", {{"action", action}});
  }
  if (view) view->update_taming(*session, turn.message);
  if (action != "observe" && scene_.player) scene_.player->play_action(action);
  if (WildCreature* c = scene_.taming_creature.get()) {
    if (turn.liked) c->_show_mark("♥");
    if (turn.disliked) c->_show_mark("…");
  }
  if (session->tamed) {
    end_taming(true);
  } else if (session->fled) {
    end_taming(false);
  }
  return turn.to_dict();
}

// Closes a taming that was won, lost or left; a second call finds no session and does nothing.
// Offline, tame() has the last word: when it returns null, the creature is let go even though the
// session was won. Online, no creature is added here, and a failure is reported with "tame_leave".
void Encounters::end_taming(bool success) {
  std::shared_ptr<TamingSession> session = scene_.session;
  if (!session) return;
  WildCreature* c = scene_.taming_creature.get();
  const std::string species_name = session->species.display_name;
  if (online()) {
    if (success) {
      if (c) c->end_taming(true);
      toast(strf("%s rejoint ton refuge !", species_name.c_str()));
      if (scene_.player) scene_.player->play_action("discover");
    } else {
      if (OnlineSession* link = scene_.online_session()) link->send_act("tame_leave");
      if (c) c->end_taming(false);
    }
  } else if (success) {
    const Json genome = c ? c->genome : Json::object();
    if (CreaturePtr made = scene_.game().tame(session->species.species_id, genome)) {
      if (c) c->end_taming(true);
      toast(strf("%s rejoint ton refuge !", made->nickname.c_str()));
      if (scene_.player) scene_.player->play_action("discover");
    } else {
      if (c) c->end_taming(false);
      toast("Ton refuge est plein.");
    }
  } else if (c) {
    c->end_taming(false);
  }
  // The session goes at once, which frees the scene for a new encounter, while its panel stays up
  // with the last message for TAMING_CLOSE_DELAY.
  scene_.session.reset();
  scene_.taming_creature = {};
  const uint64_t serial = taming_serial_;
  after(TAMING_CLOSE_DELAY, [this, serial] {
    // A taming opened since then keeps its view.
    if (serial != taming_serial_ || scene_.session) return;
    if (scene_.hud && scene_.hud->taming_panel) scene_.hud->taming_panel->close_taming();
  });
}

// --- wild battles --------------------------------------------------------------------------

bool Encounters::start_battle(WildCreature* target) {
  GameState& game = scene_.game();
  WildCreature* creature = target ? target : scene_._tame_candidate.get();
  if (!game.combat || !creature || !creature->species || scene_.battle || scene_.session) {
    return false;
  }
  if (!creature->can_tame()) return false;
  if (const std::string why = game.team_battle_block_reason(); !why.empty()) {
    toast(why);
    return false;
  }
  if (online()) {
    creature->begin_taming();
    run(online_battle(creature->handle<WildCreature>()));
    return true;
  }
  // The hash of the name is mixed with the current second, so the same creature gets another seed
  // at another time.
  const uint32_t seed = hash_text(creature->name()) ^ seconds_part(game.now_utc());
  std::unique_ptr<BattleEngine> engine = BattleEngine::against_wild_team(
      values_of(game.fighters()), *creature->species, *game.tables.species, game.tables.balance,
      seed);
  // There is no mark to lift here: offline, begin_taming() is called only later, by open_battle().
  if (!engine) {
    toast(NO_FIGHTER);
    return false;
  }
  scene_.battle = std::move(engine);
  open_battle(*creature);
  return true;
}

Task<void> Encounters::online_battle(Handle<WildCreature> creature) {
  Task<WildStart> asked = ask_wild_start(std::move(creature), "battle_start",
                                         one_key("rules", BattleEngine::RULES_LATEST));
  const WildStart start = co_await asked;
  WildCreature* c = start.creature;
  if (!c) co_return;
  const ActResult& answer = start.answer;
  c->set_genome(answer.value("genome"));
  GameState& game = scene_.game();
  // The request named RULES_LATEST, but the answer decides, and counts as 1 when it names none.
  // From 3 on, with a team, the whole team fights; otherwise a single companion does, under rules
  // clamped to 1..3. An answer of 2 thus gives a one-creature battle under rules 2.
  const int64_t rules = answer.int_at("rules", 1);
  const uint32_t seed = static_cast<uint32_t>(answer.int_at("seed", 0));
  std::unique_ptr<BattleEngine> engine;
  if (rules >= 3 && answer.has("team")) {
    engine = BattleEngine::against_wild_team(records_of(answer.value("team")), *c->species,
                                             *game.tables.species, game.tables.balance, seed);
  } else {
    engine = BattleEngine::against_wild(CreatureState::from_dict(answer.value("companion")),
                                        *c->species, *game.tables.species, game.tables.balance,
                                        seed, static_cast<int>(std::clamp<int64_t>(rules, 1, 3)));
  }
  if (!engine) {
    // begin_taming() already ran before the request, so the mark has to be lifted here.
    c->taming = false;
    toast(NO_FIGHTER);
    co_return;
  }
  scene_.battle = std::move(engine);
  open_battle(*c);
}

// Shared last step of wild battles, trainer duels and player duels. scene_.battle must already be
// set, because the placement and the view read it.
void Encounters::open_battle(WildCreature& creature) {
  ++battle_serial_;
  scene_.battle_creature = creature.handle<WildCreature>();
  creature.begin_taming();
  Player* player = scene_.player;
  if (player) player->velocity = {};
  // Fighters live in different layers (the place's entities, the scene): placement is global.
  const Vec2 at = creature.global_position();
  // The fighter stands SPOT_TILES tiles from the creature, on the player's side: with the creature
  // at (100, 100) and the player at (100, 200), toward is (0, 1) and the spot shares the
  // creature's x. Without a player the spot is the creature's own place.
  const Vec2 toward = player ? (player->global_position() - at).normalized() : Vec2{};
  scene_._battle_spot = at + toward * (SPOT_TILES * TILE);
  // The companion stops following and the others are sent to the player. place_active_fighter()
  // has to come after this, as it takes a fighting follower's target away again.
  if (scene_.lumeli) scene_.lumeli->target = {};
  for (auto& [uuid, follower] : scene_._followers) {
    if (TeamFollower* f = follower.get()) f->target = player ? player->handle<Node2D>() : Handle<Node2D>();
  }
  // Emptied first: a uuid left from the last battle would make place_active_fighter() return early
  // when the same creature fights again.
  scene_._battle_active_uuid.clear();
  place_active_fighter();
  if (scene_.camera_rig) scene_.camera_rig->target = creature.handle<Node2D>();
  if (scene_.audio) scene_.audio->change_music("combat");
  if (scene_.tutorial) scene_.tutorial->hint("battle");
  if (scene_.hud && scene_.hud->battle_view) scene_.hud->battle_view->open_battle(*scene_.battle);
}

// An empty uuid and the companion's own both lead to lumeli; other uuids are looked up among the
// followers. Null when there is no such follower.
Node2D* Encounters::node_of(const std::string& uuid) {
  const GameState& game = scene_.game();
  if (uuid.empty() || (game.companion && game.companion->creature_uuid == uuid)) return scene_.lumeli;
  const auto it = scene_._followers.find(uuid);
  return it == scene_._followers.end() ? nullptr : it->second.get();
}

Node2D* Encounters::player_battle_node() {
  const auto& battle = scene_.battle;
  // Before rules 3 the companion is the player's one fighter, so the engine's uuid is not used.
  if (!battle || battle->rules < 3) return scene_.lumeli;
  return node_of(battle->player().uuid);
}

// Puts the current fighter on the battle spot, at the opening and again after a turn, since a turn
// can change who fights. From rules 3 on, an unchanged uuid returns early, so a fighter already in
// place is not moved again. On a change the former fighter first steps back beside the player.
void Encounters::place_active_fighter() {
  const auto& battle = scene_.battle;
  if (!battle) return;
  const bool team = battle->rules >= 3;
  std::string uuid;
  if (team) {
    uuid = battle->player().uuid;
    if (uuid == scene_._battle_active_uuid && !uuid.empty()) return;
  } else if (scene_.game().companion) {
    uuid = scene_.game().companion->creature_uuid;
  }
  Player* player = scene_.player;
  if (!scene_._battle_active_uuid.empty() && player) {
    if (Node2D* before = node_of(scene_._battle_active_uuid)) {
      before->set_global_position(player->global_position() + STEP_BACK * TILE);
    }
  }
  scene_._battle_active_uuid = uuid;
  Node2D* now = node_of(uuid);
  if (!now) return;
  now->set_global_position(scene_._battle_spot);
  if (auto* body = dynamic_cast<CharacterBody2D*>(now)) body->velocity = {};
  // open_battle() gave the followers the player as target; without this the fighter would walk off
  // the spot.
  if (auto* follower = dynamic_cast<TeamFollower*>(now)) follower->target = {};
}

// In a duel one figure stands for the enemy's whole team. When the next enemy steps in, the figure
// changes species in place, so the camera and the handles that point at it stay valid. Two enemies
// of the same species in a row leave it unchanged.
void Encounters::follow_enemy_species(const std::string& before) {
  const auto& battle = scene_.battle;
  WildCreature* figure = scene_.battle_creature.get();
  if (!battle || !figure || !battle->is_duel()) return;
  const std::string& now = battle->enemy().species.species_id;
  if (now == before) return;
  const SpeciesData* species = scene_.game().tables.species->by_id(now);
  if (!species) return;
  figure->species = species;
  figure->_shown_stage = -1;
  figure->_apply_look();
}

// Plays one action and returns the lines of that turn, or nothing when no turn was played here. In
// a player duel the choice is only sent: the turn is played in pvp_turn(), once both actions have
// come back.
std::vector<std::string> Encounters::battle_do(const std::string& action) {
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  if (!battle || battle->is_over()) return {};
  if (scene_._pvp_side >= 0) {
    run(pvp_choice(action));
    return {};
  }
  if (!battle->is_valid_action(action)) return {};
  // Copied before the turn, because follow_enemy_species() compares it with the enemy that stands
  // there afterwards.
  const std::string enemy_before = battle->enemy().species.species_id;
  std::vector<std::string> lines = battle->play_turn(action);
  bool await_reward = false;
  if (online()) {
    // The last turn of a trainer duel is left to last_duel_turn(), which sends it and waits,
    // because the reward comes in the reply. Sending it here as well would report the same step
    // twice.
    if (!scene_.duel_id.empty() && battle->is_over()) {
      await_reward = true;
    } else if (OnlineSession* link = scene_.online_session()) {
      link->send_act("battle_step", {{"action", action}});
    }
  }
  place_active_fighter();
  follow_enemy_species(enemy_before);
  play_lines(lines);
  if (Node2D* node = player_battle_node()) {
    if (action == "attack" || action == "talent" || action.starts_with("move:")) {
      react(node, "play");
    } else if (action == "soothe") {
      react(node, "clean");
    }
  }
  if (battle->is_over()) {
    if (await_reward) {
      run(last_duel_turn(action));
    } else {
      end_battle();
    }
  }
  return lines;
}

// The finished battle stays in the scene during the wait, and battle_do() ignores actions on it
// because it is over. Without a link the empty refusal stands: no message and no reward, but the
// battle still ends.
Task<void> Encounters::last_duel_turn(std::string action) {
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  OnlineSession* link = scene_.online_session();
  Handle<MainScene> scene = scene_.handle<MainScene>();
  ActResult answer = ActResult::refusal("");
  if (link) answer = co_await link->act("battle_step", one_key("action", action));
  if (!scene) co_return;
  // The duel this answer belongs to may have been left meanwhile.
  if (scene_.battle != battle) co_return;
  if (!answer.ok) toast(answer.message);
  const Json& reward = answer.value("reward");
  // Kept in the scene for end_trainer_duel(), which end_battle() calls next.
  scene_._duel_reward = reward.is_object() ? reward : Json::object();
  end_battle();
}

void Encounters::play_lines(const std::vector<std::string>& lines) {
  const auto& battle = scene_.battle;
  if (!battle) return;
  if (scene_.hud && scene_.hud->battle_view) scene_.hud->battle_view->update_battle(*battle, lines);
  for (const std::string& id : sounds_for(lines)) {
    if (play_sound) play_sound(id);
  }
  run_effects(lines);
}

// Plays the closing sound and restores the place's music for all kinds of battle. Player duels and
// trainer duels then leave for their own end methods, and the rest handles wild battles.
void Encounters::end_battle() {
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  if (!battle) return;
  const std::string outcome = battle->result;
  if (play_sound) {
    play_sound(outcome == "victory" || outcome == "pacified" ? "success"
               : outcome == "defeat"                          ? "defeat"
                                                              : "click");
  }
  if (scene_.audio) scene_.audio->change_music(scene_._location_track());
  if (scene_._pvp_side >= 0) {
    end_pvp(outcome, "");
    return;
  }
  if (!scene_.duel_id.empty()) {
    end_trainer_duel(outcome);
    return;
  }
  GameState& game = scene_.game();
  // Online, the outcome is not applied to the local game state. From rules 3 on several creatures
  // can have fought, so the engine's lists say who took part and who fainted.
  if (!online()) {
    if (battle->rules >= 3) {
      game.apply_battle_outcome(outcome, battle->participant_uuids(), battle->fainted_uuids());
    } else {
      game.apply_battle_outcome(outcome);
    }
  }
  WildCreature* creature = scene_.battle_creature.get();
  // Names are copied here, before the battle is reset; the engine's enemy supplies one when the
  // creature is gone.
  const std::string species = creature && creature->species ? creature->species->display_name
                                                            : battle->enemy().species.display_name;
  const std::string nickname = game.companion ? game.companion->nickname : "";
  if (outcome == "victory") {
    toast(strf("Victoire ! %s gagne en confiance.", nickname.c_str()));
  } else if (outcome == "pacified") {
    toast(strf("%s est apaisé : tu peux l'apprivoiser.", species.c_str()));
  } else if (outcome == "defeat") {
    toast("Ton équipe est épuisée… Prends-en soin.");
  } else if (outcome == "fled") {
    toast("Vous vous êtes retirés.");
  } else if (outcome == "enemy_fled") {
    toast(strf("%s s'est enfui.", species.c_str()));
  } else if (outcome == "draw") {
    toast(strf("%s s'éloigne.", species.c_str()));
  }
  // Must come before start_taming() below, which refuses while a battle is set.
  scene_.battle.reset();
  scene_.battle_creature = {};
  close_battle_later({});
  if (!creature) return;
  if (outcome == "pacified") {
    // The mark is lifted first, so that start_taming() can ask can_tame() afresh and set it again.
    // Offline the session opens at progress 0 and is then raised to the head start. Online it is
    // not open yet, and its progress comes with the server's answer.
    creature->taming = false;
    if (start_taming(creature, true) && !online() && scene_.session) {
      scene_.session->progress = game.tables.balance->pacified_taming_head_start;
      if (scene_.hud && scene_.hud->taming_panel) {
        scene_.hud->taming_panel->update_taming(
            *scene_.session, strf("%s est calme et curieux.", creature->species->display_name.c_str()));
      }
    }
  } else {
    creature->end_taming(false);
  }
}

// The view stays up for BATTLE_CLOSE_DELAY after the end. figure is the node made for a duel, and
// it is freed even when a new battle has opened meanwhile. Wild battles pass an empty handle, so
// their creature is not freed here.
void Encounters::close_battle_later(Handle<WildCreature> figure) {
  const uint64_t serial = battle_serial_;
  after(BATTLE_CLOSE_DELAY, [this, serial, figure] {
    if (WildCreature* f = figure.get()) f->queue_free();
    // A battle opened since then keeps its view, camera and fighters.
    if (serial != battle_serial_ || scene_.battle) return;
    if (scene_.hud && scene_.hud->battle_view) scene_.hud->battle_view->close_battle();
    if (scene_.camera_rig && scene_.player) scene_.camera_rig->target = scene_.player->handle<Node2D>();
    if (scene_.lumeli && scene_.player) scene_.lumeli->target = scene_.player->handle<Node2D>();
    scene_._rebuild_followers();
  });
}

// --- trainer duels -------------------------------------------------------------------------

bool Encounters::start_duel(const std::string& trainer_id) {
  GameState& game = scene_.game();
  if (!game.combat || scene_.battle || scene_.session) return false;
  if (const std::string why = game.duel_block_reason(trainer_id); !why.empty()) {
    toast(why);
    return false;
  }
  if (!game._tdefs().by_id(trainer_id)) return false;
  // Online, true means only that the request was begun; offline, the result says whether the duel
  // really opened.
  if (online()) {
    run(online_duel(trainer_id));
    return true;
  }
  const uint32_t seed = hash_text(trainer_id) ^ seconds_part(game.now_utc());
  return begin_trainer_duel(trainer_id, values_of(game.fighters()), seed);
}

// Team and seed come from the server's answer instead of game.fighters() and the clock. The scene
// is checked again after the wait, since a battle or a taming can have opened during it.
Task<void> Encounters::online_duel(std::string trainer_id) {
  OnlineSession* link = scene_.online_session();
  if (!link) co_return;
  Handle<MainScene> scene = scene_.handle<MainScene>();
  const ActResult answer = co_await link->act("duel_start", one_key("trainer", trainer_id));
  if (!scene) co_return;
  if (!answer.ok || scene_.battle || scene_.session) {
    toast(answer.message);
    co_return;
  }
  begin_trainer_duel(trainer_id, records_of(answer.value("team")),
                     static_cast<uint32_t>(answer.int_at("seed", 0)));
}

// The battle and the duel id are set before the figure exists, because its species is read from
// the engine; both are taken back if no figure can be made. A filled duel_id is what makes
// battle_do() and end_battle() treat the battle as a trainer duel.
bool Encounters::begin_trainer_duel(const std::string& trainer_id, std::vector<CreatureState> team,
                                    uint32_t seed) {
  GameState& game = scene_.game();
  const TrainerRecord* record = game._tdefs().by_id(trainer_id);
  if (!record) return false;
  std::unique_ptr<BattleEngine> engine = BattleEngine::against_trainer(
      team, record->team, record->name, *game.tables.species, game.tables.balance, seed);
  if (!engine) {
    toast(NO_FIGHTER);
    return false;
  }
  scene_.battle = std::move(engine);
  scene_.duel_id = trainer_id;
  scene_._duel_reward = Json::object();
  // The figure appears near the trainer's npc when the world has one, else near the player, else
  // near the origin.
  Vec2 base = scene_.player ? scene_.player->global_position() : Vec2{};
  if (scene_.world && !record->npc.empty()) {
    if (auto* npc = dynamic_cast<Node2D*>(scene_.world->find_child(record->npc))) {
      base = npc->global_position();
    }
  }
  WildCreature* figure = make_figure(scene_.battle->enemy().species.species_id, base);
  if (!figure) {
    scene_.battle.reset();
    scene_.duel_id.clear();
    return false;
  }
  open_battle(*figure);
  toast(strf("%s envoie %s !", record->name.c_str(), scene_.battle->enemy().name.c_str()));
  return true;
}

// Makes the node that stands for the enemy in a duel. The entities layer owns it and figure_ is
// only a handle, which the end methods pass on so that the node gets freed. Null without the
// species or the layer, and the callers then undo their duel.
WildCreature* Encounters::make_figure(const std::string& species_id, Vec2 above) {
  GameState& game = scene_.game();
  const SpeciesData* species = game.tables.species->by_id(species_id);
  Node* layer = scene_.world ? static_cast<Node*>(scene_.world->entities) : nullptr;
  if (!species || !layer) return nullptr;
  auto made = std::make_unique<WildCreature>(FIGURE_NAME);
  made->species = species;
  made->resident = true;
  made->game = &game;
  // Placed before it enters, so it wanders around where it stands.
  const Vec2 at = above + Vec2{0, FIGURE_BELOW};
  auto* layer2d = dynamic_cast<Node2D*>(layer);
  // position is relative to the parent while at is global: under an unscaled layer at (50, 0), the
  // global point (80, 40) becomes (30, 40).
  made->position = layer2d ? layer2d->to_local(at) : at;
  WildCreature* figure = static_cast<WildCreature*>(layer->add_child(std::move(made)));
  figure_ = figure->handle<WildCreature>();
  return figure;
}

// Online the reward is the one last_duel_turn() stored. Offline finish_duel() works it out from
// the engine's lists, so it has to run before the battle is reset.
void Encounters::end_trainer_duel(const std::string& outcome) {
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  GameState& game = scene_.game();
  const std::string id = scene_.duel_id;
  Json reward = Json::object();
  if (online()) {
    reward = scene_._duel_reward;
  } else {
    reward = item_counts_json(
        game.finish_duel(id, outcome, battle->participant_uuids(), battle->fainted_uuids()));
  }
  scene_.battle.reset();
  scene_.battle_creature = {};
  scene_.duel_id.clear();
  // The exchange empties figure_ as it hands the node over, so the close timer keeps hold of this
  // duel's figure and not of a later one.
  close_battle_later(std::exchange(figure_, {}));
  const TrainerRecord* record = game._tdefs().by_id(id);
  if (!record || !scene_.hud) return;
  // Outcomes other than a victory, a draw or a retreat included, show the trainer's lose text.
  std::string text = outcome == "victory" ? record->win : record->lose;
  if (reward.is_object() && !reward.empty()) {
    text += "\nRécompense : " + scene_.refuge_life().reward_text(reward);
  }
  scene_.hud->show_dialogue(record->name, text);
}

// --- player duels --------------------------------------------------------------------------

void Encounters::challenge(int64_t player_id) {
  // Negative ids are refused; -1 is what this code uses for an id that is not there.
  if (!online() || player_id < 0 || !scene_.game().combat) return;
  run(invite(player_id));
}

// Only sends the invitation. The duel opens later, when pvp_updated() receives the state "start".
// The partner's name is known only while their avatar is around; otherwise a general word takes
// its place.
Task<void> Encounters::invite(int64_t player_id) {
  OnlineSession* link = scene_.online_session();
  if (!link) co_return;
  Handle<MainScene> scene = scene_.handle<MainScene>();
  const ActResult answer = co_await link->act("pvp_invite", one_key("to", player_id));
  if (!scene) co_return;
  if (!answer.ok) {
    toast(answer.message);
    co_return;
  }
  std::string name = "ce gardien";
  if (scene_.remote_players) {
    if (RemoteGuardian* avatar = scene_.remote_players->guardian(player_id)) {
      name = avatar->display_name;
    }
  }
  toast(strf("Défi envoyé à %s…", name.c_str()));
}

// An accepted answer opens nothing here either: the battle waits for the "start" state.
Task<void> Encounters::accept_invitation() {
  OnlineSession* link = scene_.online_session();
  if (!link) co_return;
  Handle<MainScene> scene = scene_.handle<MainScene>();
  const ActResult answer = co_await link->act("pvp_accept");
  if (!scene) co_return;
  if (!answer.ok) toast(answer.message);
}

// Handles one player-duel message according to its state, and ignores unknown states. in_duel
// keeps turns and forfeits that arrive late, or during another kind of battle, from touching what
// is on screen.
void Encounters::pvp_updated(const Json& info) {
  const std::string state = read_text(info, "state");
  OnlineSession* link = scene_.online_session();
  const bool in_duel = scene_.battle && scene_._pvp_side >= 0;
  if (state == "invite") {
    if (scene_.battle || scene_.session || !scene_.game().combat) {
      // Declined without asking the player, because an encounter is already open or combat is off.
      if (link) link->send_act("pvp_decline");
      return;
    }
    if (!scene_.hud) return;
    scene_.hud->show_dialogue(read_text(info, "partner", "?"), read_text(info, "message"),
                              "Accepter le duel", [this] { run(accept_invitation()); });
  } else if (state == "cancelled") {
    toast(read_text(info, "message"));
  } else if (state == "start") {
    if (scene_.battle || scene_.session) {
      if (link) link->send_act("pvp_forfeit");
      return;
    }
    pvp_start(info);
  } else if (state == "ready") {
    // Shown only while this player has still to choose. A locked view already carries a waiting
    // text, which the note must not replace.
    if (in_duel && scene_.hud && scene_.hud->battle_view && !scene_.hud->battle_view->locked()) {
      scene_.hud->battle_view->battle_note(strf("%s a choisi son action.", scene_._pvp_partner.c_str()));
    }
  } else if (state == "turn") {
    if (in_duel) pvp_turn(info);
  } else if (state == "forfeit") {
    if (!in_duel) return;
    // _pvp_side is 0 or 1 here, so a winner that is not given, read as -1, counts as a loss. This
    // path does not go through end_battle(), hence the sound and the music are handled here.
    const bool won = read_int(info, "winner", -1) == scene_._pvp_side;
    if (play_sound) play_sound(won ? "success" : "defeat");
    if (scene_.audio) scene_.audio->change_music(scene_._location_track());
    end_pvp(won ? "victory" : "defeat", read_text(info, "message"));
  }
}

void Encounters::pvp_start(const Json& info) {
  GameState& game = scene_.game();
  const Json& teams = read_list(info, "teams");
  const Json& names = read_list(info, "names");
  const Json& ids = read_list(info, "ids");
  // The lists are ordered by side. An index past the end gives an empty team, the name "?" or the
  // id -1.
  auto team = [&](size_t i) { return i < teams.size() ? records_of(teams[i]) : std::vector<CreatureState>{}; };
  auto name = [&](size_t i) { return i < names.size() ? to_text(names[i], 64) : std::string("?"); };
  auto id = [&](size_t i) { return i < ids.size() ? to_int(ids[i], -1) : int64_t{-1}; };
  const int side = static_cast<int>(read_int(info, "side", 0, 0, 1));
  const uint32_t seed = static_cast<uint32_t>(read_int(info, "seed", 1, 0, UINT32_MAX));
  std::unique_ptr<BattleEngine> engine = BattleEngine::against_player(
      team(0), team(1), name(0), name(1), *game.tables.species, game.tables.balance, seed);
  if (!engine) {
    // Both ends build the same engine: one that cannot be built here cannot be played.
    if (OnlineSession* link = scene_.online_session()) link->send_act("pvp_forfeit");
    toast(NO_FIGHTER);
    return;
  }
  // Both ends build the engine with side 0 as its player, and side 1 then turns its own copy
  // round, so player() is the local player on either end. The partner's name must be read after
  // this, or side 1 would get its own.
  if (side == 1) engine->swap_sides();
  scene_.battle = std::move(engine);
  scene_._pvp_side = side;
  scene_._pvp_partner = scene_.battle->trainer_name;
  if (scene_.hud) scene_.hud->hide_dialogue();
  Vec2 base = scene_.player ? scene_.player->global_position() + Vec2{PARTNER_MISSING_RIGHT * TILE, 0}
                            : Vec2{};
  if (scene_.remote_players) {
    if (RemoteGuardian* avatar = scene_.remote_players->guardian(id(side == 0 ? 1 : 0))) {
      base = avatar->global_position();
    }
  }
  WildCreature* figure = make_figure(scene_.battle->enemy().species.species_id, base);
  if (!figure) {
    if (OnlineSession* link = scene_.online_session()) link->send_act("pvp_forfeit");
    scene_.battle.reset();
    // Must go back to -1: with 0 or 1 left here, the next battle would be taken for a player duel.
    scene_._pvp_side = -1;
    scene_._pvp_partner.clear();
    return;
  }
  open_battle(*figure);
  toast(strf("Duel contre %s : %s entre en jeu !", scene_._pvp_partner.c_str(),
             scene_.battle->enemy().name.c_str()));
}

// Sends the choice with its turn number and plays nothing. The view is locked during the wait; an
// accepted answer leaves it locked until pvp_turn(), and a refusal unlocks it for another choice,
// unless the duel has ended or changed meanwhile. A forfeit does not close the duel here:
// pvp_updated() does that on the "forfeit" state.
Task<void> Encounters::pvp_choice(std::string action) {
  OnlineSession* link = scene_.online_session();
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  if (!link || !battle) co_return;
  if (action == "forfeit") {
    link->send_act("pvp_forfeit");
    co_return;
  }
  if (scene_.hud && scene_.hud->battle_view) {
    scene_.hud->battle_view->lock_battle(true, *battle,
                                         strf("En attente de %s…", scene_._pvp_partner.c_str()));
  }
  Handle<MainScene> scene = scene_.handle<MainScene>();
  Json args = one_key("action", action);
  args["turn"] = battle->turn;
  const ActResult answer = co_await link->act("pvp_action", std::move(args));
  if (!scene || answer.ok) co_return;
  if (scene_.battle != battle || scene_._pvp_side < 0) co_return;
  if (scene_.hud && scene_.hud->battle_view) scene_.hud->battle_view->lock_battle(false, *battle, "");
  toast(answer.message);
}

void Encounters::pvp_turn(const Json& info) {
  std::shared_ptr<BattleEngine> battle = scene_.battle;
  const Json& actions = read_list(info, "actions");
  auto action = [&](size_t i) { return i < actions.size() ? to_text(actions[i], 40) : std::string(); };
  const std::string a = action(0), b = action(1);
  const int side = scene_._pvp_side;
  const std::string enemy_before = battle->enemy().species.species_id;
  // The actions go in by side and not as own and enemy: a belongs to side 0 on both ends.
  const std::vector<std::string> lines = battle->play_pvp_view(a, b);
  place_active_fighter();
  follow_enemy_species(enemy_before);
  if (scene_.hud && scene_.hud->battle_view) {
    // The view opens again only if the engine wants an action from this side. It stays locked when
    // the partner alone has to act, for instance to send in the next creature; a finished duel is
    // not locked.
    const bool waiting = !battle->is_over() && !battle->needs_action(side);
    scene_.hud->battle_view->lock_battle(
        waiting, *battle,
        waiting ? strf("%s choisit sa prochaine créature…", scene_._pvp_partner.c_str()) : "");
  }
  play_lines(lines);
  if ((side == 0 ? a : b).starts_with("move:")) {
    if (Node2D* node = player_battle_node()) react(node, "play");
  }
  if (battle->is_over()) end_battle();
}

// Reached from end_battle() and from a forfeit, which passes the server's message to put above the
// result. The partner's name is copied first, because the scene's own is cleared before the text
// is made.
void Encounters::end_pvp(const std::string& outcome, const std::string& message) {
  const std::string partner = scene_._pvp_partner;
  scene_.battle.reset();
  scene_.battle_creature = {};
  scene_._pvp_side = -1;
  scene_._pvp_partner.clear();
  close_battle_later(std::exchange(figure_, {}));
  std::string text;
  if (outcome == "victory") {
    text = strf("Tu remportes le duel contre %s !", partner.c_str());
  } else if (outcome == "defeat") {
    text = strf("%s remporte le duel. Bien joué à tous les deux !", partner.c_str());
  } else if (outcome == "draw") {
    text = strf("Égalité avec %s !", partner.c_str());
  } else {
    text = strf("Duel terminé (%s).", partner.c_str());
  }
  if (!message.empty()) text = message + "\n" + text;
  if (scene_.hud) scene_.hud->show_dialogue(partner, text + FRIENDLY_NOTE);
}

// --- effects -------------------------------------------------------------------------------

std::vector<Encounters::LineEffect> Encounters::effects_for(const std::vector<std::string>& lines,
                                                          const std::string& player_fighter) {
  std::vector<LineEffect> out;
  // The added space keeps a name from matching a longer one: with a fighter called "Mo", the line
  // "Mochi utilise…" does not count as the player's.
  const std::string own = player_fighter + " ";
  double delay = 0;
  for (const std::string& line : lines) {
    const bool mine = line.starts_with(own);
    const int64_t damage = number_before(line, " dégâts");
    // The line's subject deals the damage after " utilise " but takes it after " souffre ". That
    // is why run_effects() aims a HIT at the other side and a STATUS at the subject itself.
    if (damage >= 0 && contains(line, " utilise ")) {
      out.push_back({EffectKind::HIT, mine, strf("-%lld", static_cast<long long>(damage)),
                     contains(line, VERY_EFFECTIVE), delay});
    } else if (damage >= 0 && contains(line, " souffre ")) {
      out.push_back({EffectKind::STATUS, mine, strf("-%lld", static_cast<long long>(damage)), false,
                     delay});
    }
    // Not an else branch: one line can both hurt and heal, and then gives two effects with the
    // same delay.
    if (const int64_t healed = healing_in(line); healed >= 0) {
      out.push_back({EffectKind::HEAL, mine, strf("+%lld", static_cast<long long>(healed)), false,
                     delay});
    }
    // Lines without an effect take their time too, so the third line's effect starts at 2 *
    // LINE_SPACING whatever the first two held.
    delay += LINE_SPACING;
  }
  return out;
}

// The lines are joined so that a whole turn gives one hit sound at most: with two damage lines,
// one of them very effective, only "hit_strong" is played. Fire and healing are judged apart and
// can each add one sound after it.
std::vector<std::string> Encounters::sounds_for(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    if (!text.empty()) text += ' ';
    text += line;
  }
  std::vector<std::string> out;
  if (contains(text, VERY_EFFECTIVE)) {
    out.push_back("hit_strong");
  } else if (contains(text, "dégâts")) {
    out.push_back("hit");
  }
  if (contains(text, "brûlé") || contains(text, "Feu")) out.push_back("fire");
  if (contains(text, "PV.") && contains(text, "+")) out.push_back("heal");
  return out;
}

// The effects run later, from timers, so they hold handles instead of pointers: a fighter freed in
// between is skipped.
void Encounters::run_effects(const std::vector<std::string>& lines) {
  const auto& battle = scene_.battle;
  WildCreature* creature = scene_.battle_creature.get();
  if (!battle || !creature) return;
  Node2D* own = player_battle_node();
  const Handle<Node2D> mine = own ? own->handle<Node2D>() : Handle<Node2D>();
  const Handle<Node2D> theirs = creature->handle<Node2D>();
  for (const LineEffect& e : effects_for(lines, battle->player().name)) {
    const Handle<Node2D> actor = e.player_side ? mine : theirs;
    const Handle<Node2D> other = e.player_side ? theirs : mine;
    std::function<void()> effect;
    switch (e.kind) {
      case EffectKind::HIT:
        effect = [this, actor, other, e] { hit(actor, other, e.text, DAMAGE_COLOR, e.strong); };
        break;
      case EffectKind::STATUS:
        // The empty handle means that nobody hops as an attacker; the actor is itself the one
        // hurt.
        effect = [this, actor, e] { hit({}, actor, e.text, STATUS_COLOR, false); };
        break;
      case EffectKind::HEAL:
        effect = [this, actor, e] {
          if (Node2D* n = actor.get()) float_text(*n, e.text, HEAL_COLOR);
        };
        break;
    }
    // Deferred once more when the timer fires, so the effect runs outside the timer's own signal.
    after(e.delay, [this, effect] { scene_.call_deferred(effect); });
  }
}

// Either handle may be empty. Without an attacker only the target reacts, and without a target
// only the attacker's hop is seen.
void Encounters::hit(Handle<Node2D> attacker, Handle<Node2D> target, const std::string& text,
                     Color color, bool strong) {
  if (Node2D* a = attacker.get()) {
    if (SheetSprite* sprite = sprite_of(a)) sprite->hop(HOP);
  }
  Node2D* t = target.get();
  if (!t) return;
  if (Node2D* visual = visual_of(t)) {
    SceneTree* tree = scene_.tree();
    if (tree) {
      auto tint = tree->create_tween();
      tint->bind_node(visual);
      tint->tween_property(visual, &CanvasItem::modulate, HIT_TINT, TINT_IN);
      // White leaves the colours as drawn, so ending on it removes the tint.
      tint->tween_property(visual, &CanvasItem::modulate, Color::white(), TINT_OUT);
      auto shake = tree->create_tween();
      shake->bind_node(visual);
      const double a = strong ? SHAKE_STRONG : SHAKE_WEAK;
      // The rest place has x = 0 and not the current x: a hit landing during an earlier shake
      // would otherwise take a shifted place as its rest and leave the visual there. The steps go
      // a, -a, a and so on, and the last tween brings it back.
      const Vec2 rest{0, visual->position.y};
      for (int i = 0; i < SHAKE_STEPS; ++i) {
        shake->tween_property(visual, &Node2D::position, rest + Vec2{i % 2 == 0 ? a : -a, 0},
                              SHAKE_STEP);
      }
      shake->tween_property(visual, &Node2D::position, rest, SHAKE_STEP);
    }
  }
  float_text(*t, text, color);
}

// The text is a child of the node, so it moves with it and can be freed with it before FLOAT_LIFE
// has passed. The timer therefore holds a handle and checks it.
void Encounters::float_text(Node2D& node, const std::string& text, Color color) {
  auto* emote = static_cast<Emote*>(node.add_child(Emote::make()));
  emote->set_name(FLOAT_NAME);
  emote->font_size = FLOAT_FONT;
  emote->outline = 1;
  emote->show_text(text, -FLOAT_HEIGHT, color);
  after(FLOAT_LIFE, [h = emote->handle<Emote>()] {
    if (Emote* e = h.get()) e->queue_free();
  });
}

}  // namespace tolvary
