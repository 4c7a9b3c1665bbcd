// One creature shown in the pet home: a sprite, a mode and a few counters. It only shows the
// game: its needs are read from the creature record, and every effect on the game leaves
// through the pet home's care route and home actions.
#pragma once

#include <map>
#include <memory>
#include <random>
#include <string>

#include "client/creature/sheet_sprite.h"
#include "engine/canvas_item.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"

namespace tolvary {

class EggShape;

class HomePet : public Node2D {
 public:
  static constexpr double WALK_SPEED = 22.0;
  static constexpr double FETCH_SPEED = WALK_SPEED * 1.6;

  explicit HomePet(std::string name = "HomePet") : Node2D(std::move(name)) {}

  // The record is shared with the game state for the player's own creatures.
  std::shared_ptr<CreatureState> state;
  const SpeciesData* species = nullptr;
  SheetSprite* sprite = nullptr;
  EggShape* egg_shape = nullptr;  // eggs of species without pet strips

  Vec2 pos;     // room px, feet
  Vec2 target;  // room px
  std::string mode = "idle";
  double timer = 0;

  double stroke = 0;
  double rub = 0;
  std::map<std::string, double> last_care;  // action -> tick second
  std::string held_mood;
  double held_for = 0;
  double wobble = 0;
  double egg_time = 0;
  double love = 0;
  double stay = 0;
  bool pleased = false;
  bool is_visitor = false;
  double zzz_phase = 0;
  bool fancy = false;
  bool vost = false;

  // Host's view during a guest visit.
  Vec2 net_pos;
  std::string net_mood_v;
  bool net_moving = false;
  bool net_love = false;

  void setup(std::shared_ptr<CreatureState> record, const SpeciesData* species_data);
  void make_egg();
  void hatch_out();
  void perform(const std::string& trick);
  void hold(const std::string& mood, double seconds);
  void eat();
  void hop();
  void hop_by(double height);
  void show_mood(const std::string& mood, bool moving, Vec2 direction = {});
  std::string net_mood() const;
  // Runs the "tourne" flips; the screen calls it every frame.
  void step_picture(double dt);
  bool is_egg() const { return mode == "egg" || mode == "hatching"; }

 private:
  double picture_scale_ = 1;
  double flip_left_ = 0;  // seconds left of "tourne"
};

}  // namespace tolvary
