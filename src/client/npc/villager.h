// A village character: strolls around home, greets a player who comes near (at most every
// 12 s), carries a quest mark and answers a line when spoken to. Its node name is the
// villager id that quests and trainers name. Strolling draws from its own generator (seeded
// by its name): cosmetic, never shared with the server.
#pragma once

#include <string>
#include <vector>

#include "base/rng.h"
#include "engine/physics.h"

namespace tolvary {

class Emote;
class SheetSprite;
class Label;

class Villager : public CharacterBody2D {
 public:
  static constexpr double GREET_COOLDOWN = 12.0;
  static constexpr double GREET_PAUSE = 2.5;
  static constexpr double TALK_PAUSE = 4.0;
  static constexpr const char* DEFAULT_LINE = "Bonjour, gardien !";

  explicit Villager(std::string name = "Villager");

  // Settings.
  std::string sheet;  // a four-direction character sheet; none: invisible
  double wander_radius = 4.0;
  double walk_speed = 1.3;
  double greet_distance = 2.5;
  std::string display_name;
  std::vector<std::string> lines;

  Handle<Node2D> player;
  SheetSprite* sprite = nullptr;
  Emote* emote = nullptr;

  // "!" a quest to take, "?" one to hand in, "" hides the mark (made on first use).
  void set_mark(const std::string& text);
  Label* quest_mark() const { return mark_; }
  // Pauses, turns to the player and answers a line (never the same one twice in a row).
  std::string talk();

  Vec2 home() const { return home_; }
  Vec2 stroll_target() const { return target_; }
  double pause_left() const { return pause_; }
  double greet_cooldown() const { return cooldown_; }

  void ready() override;
  void physics_process(double dt) override;

 private:
  void new_target();
  void face_player();

  Vec2 home_;
  Vec2 target_;
  Vec2 facing_{0, 1};
  double pause_ = 0;
  double cooldown_ = 0;
  Rng rng_;
  int last_line_ = -1;
  Label* mark_ = nullptr;
};

}  // namespace tolvary
