// The actors that walk with the player: the companion (the game state's first creature), which
// follows the avatar, sleeps at the place's rest spot, rocks while still an egg and reacts to
// care; and the team followers, walking in a chain behind it.
#pragma once

#include <memory>
#include <string>

#include "engine/physics.h"
#include "rules/creature/creature_state.h"

namespace tolvary {

class Emote;
class GameState;
class SheetSprite;
class EggShape;

// The soft light behind a glowing creature: a 32 x 32 radial gradient drawn in code.
class GlowDisc : public Node2D {
 public:
  explicit GlowDisc(std::string name = "Glow") : Node2D(std::move(name)) {}
  void draw(Canvas& canvas) const override;
};

class Companion : public CharacterBody2D {
 public:
  enum class Mode { FOLLOW, IDLE, SLEEP, EGG };
  static constexpr Color EMOTE_COLOR{1.0f, 0.75f, 0.85f, 1.0f};

  explicit Companion(std::string name = "Lumeli");

  double follow_distance = 1.6;
  double catch_up_distance = 4.0;
  double teleport_distance = 14.0;
  double walk_speed = 4.5;
  double run_speed = 7.0;

  Handle<Node2D> target;
  Handle<Node2D> rest_spot;
  Mode mode = Mode::IDLE;
  // The game whose companion this is; set before the node enters the tree.
  GameState* game = nullptr;

  Node2D* visual = nullptr;
  SheetSprite* sprite = nullptr;
  GlowDisc* glow = nullptr;
  EggShape* egg = nullptr;
  Emote* emote = nullptr;
  Emote* sleep_label = nullptr;
  double body_scale() const { return scale_; }

  void react(const std::string& action);
  void show_emote(const std::string& text);
  // The adoption steps (a new companion or a new stage): sprite, egg, then the refresh.
  void adopt();
  // The look and mode from the record.
  void refresh();

  void ready() override;
  void physics_process(double dt) override;

 private:
  void on_stage_changed();
  double time_ = 0;
  int setup_stage_ = -1;
  double scale_ = 1.0;
  double swell_ = 1.0;
  Vec2 facing_{0, 1};
};

class TeamFollower : public CharacterBody2D {
 public:
  static constexpr Color EMOTE_COLOR{1.0f, 0.75f, 0.85f, 1.0f};

  explicit TeamFollower(std::string name = "Follower0");

  double follow_distance = 1.4;
  double teleport_distance = 14.0;
  double walk_speed = 4.8;

  std::shared_ptr<CreatureState> state;
  Handle<Node2D> target;
  // Where the record's species is looked up.
  GameState* game = nullptr;
  Node2D* visual = nullptr;
  SheetSprite* sprite = nullptr;
  Emote* emote = nullptr;

  void setup(std::shared_ptr<CreatureState> record, Node2D* follow);
  void react(const std::string& action);

  void ready() override;
  void physics_process(double dt) override;

 private:
  void make_look();
  int look_stage_ = -1;
  bool look_sick_ = false;
  Vec2 looking_{0, 1};
};

}  // namespace tolvary
