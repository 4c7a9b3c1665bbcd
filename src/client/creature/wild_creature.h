// A creature roaming around its home point. As a wild creature (made by a place at one of its
// wild spots, named after the spot) it shows only at the hours and in the weather its spot
// allows, drifts between wandering and idling, comes closer to a calm player, flees a hasty or
// too close one, fills an observation gauge while watched quietly, and can be handed to the
// taming flow. As a resident or a duel creature (made from one of the player's records) it
// only wanders. Wandering is cosmetic and draws from its own generator.
#pragma once

#include <memory>
#include <string>

#include "base/rng.h"
#include "base/signal.h"
#include "engine/physics.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"
#include "rules/genetics/genome.h"

namespace tolvary {

class Emote;
class GameState;
class SheetSprite;

class WildCreature : public CharacterBody2D {
 public:
  enum class Mood { WANDER, IDLE, CURIOUS, FLEE };
  static constexpr double RETRY_SECONDS = 30.0;
  static constexpr double FAILED_FLIGHT = 3.0;
  static constexpr double FLIGHT = 2.0;

  explicit WildCreature(std::string name = "WildCreature");

  // Settings.
  const SpeciesData* species = nullptr;
  bool resident = false;
  bool curious = true;
  double home_radius = 5.0;
  double walk_speed = 1.6;
  double flee_speed = 5.5;
  double observe_range = 6.0;
  double observe_rate = 18.0;
  double scare_distance = 1.8;
  double shy_scare_distance = 4.0;
  double calm_speed = 0.6;

  // The record of a resident or duel creature; none for a wild one.
  std::shared_ptr<CreatureState> state;
  bool night_only = false;
  bool rain_only = false;
  // The game: clock, time zone, discovered species. Without one the creature is always active
  // and its species never counts as discovered.
  GameState* game = nullptr;

  Genome genome = Json::object();
  Handle<Node2D> player;
  Mood mood = Mood::IDLE;
  double observation = 0;
  bool taming = false;
  bool is_egg = false;

  Node2D* visual = nullptr;
  SheetSprite* sprite = nullptr;
  Emote* mark = nullptr;
  int _shown_stage = -1;

  Signal<WildCreature*, double> observation_changed;
  Signal<WildCreature*> observed;
  Signal<WildCreature*> tamed_and_gone;

  std::string display_name() const;
  bool can_tame() const;
  void begin_taming();
  void end_taming(bool success);
  void set_genome(const Genome& g);
  bool is_active() const { return active_; }
  void _show_mark(const std::string& text = "!");
  void _apply_look();

  Vec2 home() const { return home_; }
  Vec2 wander_target() const { return target_; }
  double mood_time_left() const { return mood_timer_; }
  bool is_tamed() const { return tamed_; }

  void ready() override;
  void physics_process(double dt) override;

 private:
  bool discovered() const;
  void check_activity();
  void set_active(bool on);
  void new_target();
  void think(double dt);
  void observe(double dt, double d, double player_speed);
  double now_msec() const;

  bool active_ = true;
  bool activity_checked_ = false;
  double activity_clock_ = 0;
  Vec2 home_;
  Vec2 target_;
  double mood_timer_ = 0;
  Rng rng_;
  bool observed_done_ = false;
  bool tamed_ = false;
  double clock_ = 0;
  double retry_at_msec_ = 0;
  bool look_sick_ = false;
  Vec2 facing_{0, 1};
};

}  // namespace tolvary
