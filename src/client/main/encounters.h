// Meeting creatures: taming a wild creature, a battle against one, a duel against a village
// trainer and a friendly duel against another player online. The flows create the local rules
// objects, drive the Hud's taming and battle views, place the fighters in the world, turn the
// battle's event lines into hit effects, floating numbers and sounds, and settle the outcome
// through the game state (offline) or leave it to the game server (online, `_online`).
//
// Every awaited act re-checks, once answered, that the scene, the creature node and the
// situation it started from still hold: a late answer never opens a second encounter.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/task.h"
#include "engine/math.h"
#include "engine/node.h"
#include "net/act_result.h"
#include "rules/creature/creature_state.h"

namespace tolvary {

class MainScene;
class Node2D;
class WildCreature;

class Encounters {
 public:
  static constexpr double TAMING_CLOSE_DELAY = 1.2;
  static constexpr double BATTLE_CLOSE_DELAY = 1.5;
  static constexpr double LINE_SPACING = 0.35;
  // Hit effects.
  static constexpr Color HIT_TINT{1.0f, 0.35f, 0.35f, 1.0f};
  static constexpr double TINT_IN = 0.06;
  static constexpr double TINT_OUT = 0.18;
  static constexpr int SHAKE_STEPS = 4;
  static constexpr double SHAKE_STEP = 0.04;
  static constexpr double SHAKE_STRONG = 3.0;
  static constexpr double SHAKE_WEAK = 1.6;
  static constexpr double HOP = 5.0;
  // Floating numbers.
  static constexpr int FLOAT_FONT = 9;
  static constexpr double FLOAT_HEIGHT = 22.0;
  static constexpr double FLOAT_LIFE = 2.0;
  static constexpr Color DAMAGE_COLOR{1.0f, 0.45f, 0.4f, 1.0f};
  static constexpr Color STATUS_COLOR{0.8f, 0.5f, 1.0f, 1.0f};
  static constexpr Color HEAL_COLOR{0.5f, 1.0f, 0.55f, 1.0f};
  static constexpr const char* FLOAT_NAME = "BattleFloat";
  // Placement, in tiles (the figure's offset is in pixels).
  static constexpr double SPOT_TILES = 2.0;
  static constexpr Vec2 STEP_BACK{-1.2, 0.8};
  static constexpr double FIGURE_BELOW = 14.0;
  static constexpr double PARTNER_MISSING_RIGHT = 3.0;
  static constexpr const char* FIGURE_NAME = "DuelCreature";
  static constexpr const char* FRIENDLY_NOTE = "\nDuel amical : ton équipe ne perd rien.";

  explicit Encounters(MainScene& scene);

  // The Hud's encounter intents.
  void connect();

  // --- taming ---
  // Starts a taming of the creature (the tame candidate when null); false when refused.
  bool start_taming(WildCreature* target = nullptr, bool pacified = false);
  // One taming action; the step's dictionary ({} without a taming).
  Json taming_do(const std::string& action);
  // Ends the taming in progress (nothing without one).
  void end_taming(bool success);

  // --- battles and duels ---
  bool start_battle(WildCreature* target = nullptr);
  // One turn; the turn's event lines ([] without a battle, when over, or in a player duel,
  // whose turns come from the server).
  std::vector<std::string> battle_do(const std::string& action);
  // Challenges another player (the meeting dialogue).
  void challenge(int64_t player_id);
  // A "pvp" message of the game server.
  void pvp_updated(const Json& info);
  // A trainer duel from the villager's dialogue; false when it cannot start.
  bool start_duel(const std::string& trainer_id);
  // True while a battle plays its own music.
  bool combat_music() const;

  // A turn's lines on screen: the view's update, then the sounds and the hit effects.
  void play_lines(const std::vector<std::string>& lines);

  // The node that fights for the player: the companion, or the active fighter's follower in
  // a team battle (null when it has none).
  Node2D* player_battle_node();

  // --- what the effects are made of (pure, for the flows and their tests) ---
  enum class EffectKind { HIT, STATUS, HEAL };
  struct LineEffect {
    EffectKind kind = EffectKind::HIT;
    bool player_side = false;  // the line is the player's fighter's
    std::string text;          // "-12", "+5"
    bool strong = false;
    double delay = 0;
  };
  static std::vector<LineEffect> effects_for(const std::vector<std::string>& lines,
                                             const std::string& player_fighter);
  static std::vector<std::string> sounds_for(const std::vector<std::string>& lines);

  // Sounds go through here (GameAudio's effects); tests may watch them.
  std::function<void(const std::string&)> play_sound;

 private:
  bool online() const;
  void toast(const std::string& text);
  void run(Task<void> task);
  void after(double seconds, std::function<void()> fn);

  // An encounter with a wild creature asked of the server (`kind`, the creature's name as
  // "wild"): the creature and the answer when the encounter may open; otherwise the creature
  // is released, the refusal shown, and no creature answered.
  struct WildStart {
    WildCreature* creature = nullptr;
    ActResult answer;
  };
  Task<WildStart> ask_wild_start(Handle<WildCreature> creature, std::string kind, Json args);

  // Taming.
  void open_taming_view(WildCreature& creature, double progress, bool pacified);
  Task<void> online_taming(Handle<WildCreature> creature, bool pacified);

  // Battles.
  Task<void> online_battle(Handle<WildCreature> creature);
  Task<void> online_duel(std::string trainer_id);
  Task<void> last_duel_turn(std::string action);
  void open_battle(WildCreature& creature);
  void place_active_fighter();
  Node2D* node_of(const std::string& uuid);
  void follow_enemy_species(const std::string& before);
  void end_battle();
  void end_trainer_duel(const std::string& outcome);
  void close_battle_later(Handle<WildCreature> figure);
  WildCreature* make_figure(const std::string& species_id, Vec2 below);
  bool begin_trainer_duel(const std::string& trainer_id, std::vector<CreatureState> team,
                          uint32_t seed);

  // Player duels.
  Task<void> invite(int64_t player_id);
  Task<void> accept_invitation();
  Task<void> pvp_choice(std::string action);
  void pvp_start(const Json& info);
  void pvp_turn(const Json& info);
  void end_pvp(const std::string& outcome, const std::string& message);

  // Effects.
  void run_effects(const std::vector<std::string>& lines);
  void hit(Handle<Node2D> attacker, Handle<Node2D> target, const std::string& text, Color color,
           bool strong);
  void float_text(Node2D& node, const std::string& text, Color color);

  MainScene& scene_;
  // Counters of encounters opened, so a delayed close never closes a newer one.
  uint64_t taming_serial_ = 0;
  uint64_t battle_serial_ = 0;
  // The enemy figure of the duel open now.
  Handle<WildCreature> figure_;
};

}  // namespace tolvary
