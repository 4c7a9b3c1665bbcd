/*
 * Turns a pet's mode and mood into a picture. setup() must run first, as it stores the record and
 * creates the sprite the other methods use. make_egg() and hatch_out() swap between egg and
 * creature, the action methods set mode and timers, and show_mood() and step_picture() apply moods
 * and flips to the sprite.
 */
#include "client/home/home_pet.h"

#include <cmath>

#include "client/creature/creature_look.h"

namespace tolvary {

void HomePet::setup(std::shared_ptr<CreatureState> record, const SpeciesData* species_data) {
  state = std::move(record);
  species = species_data;
  set_name("Pet_" + state->creature_uuid.substr(0, 8));
  if (!sprite) sprite = make_child<SheetSprite>("Sprite");
  fancy = species && (!species->pet_kit.empty() || !species->vost_kit.empty());
  vost = species && !species->vost_kit.empty();
  if (!species) return;  // shown without art
  CreatureLook::setup_sprite(*sprite, species, state->life_stage);
  if (sprite->shadow) sprite->shadow->hide();
  sprite->modulate = CreatureLook::tint_for(*state);
  // The row sheet is tested first, so a species with both kits takes its stage scale rather than
  // 1.0.
  if (vost) {
    sprite->set_pet_scale(species->stage_scale(state->life_stage));
  } else if (!species->pet_kit.empty()) {
    sprite->set_pet_scale(1.0);
  } else if (species->tux_sheets.empty() && species->evolution_strips.empty()) {
    // A plain four-direction sheet is drawn at twice its size in the room.
    picture_scale_ = 2;
    // Remembered in picture_scale_ so that hatch_out() can restore the size.
    sprite->scale = {2, 2};
  }
}

void HomePet::make_egg() {
  stroke = 0;
  egg_time = 0;
  mode = "egg";
  if (species && !species->pet_kit.empty()) {
    sprite->setup_pet(*species, Stage::EGG);
    sprite->set_pet_scale(1.0);
    sprite->scale = {1, 1};
    if (sprite->shadow) sprite->shadow->hide();
  } else {
    sprite->hide();
    // A second call reuses the existing shape instead of stacking another egg on the pet.
    if (!egg_shape) {
      auto egg = CreatureLook::make_egg(state->genome);
      egg->set_name("Egg");
      egg->scale = {1.6, 1.6};
      egg_shape = static_cast<EggShape*>(add_child(std::move(egg)));
    }
  }
}

void HomePet::hatch_out() {
  if (egg_shape) {
    egg_shape->queue_free();
    egg_shape = nullptr;
  }
  sprite->show();
  sprite->scale = {picture_scale_, picture_scale_};
  if (species) {
    CreatureLook::setup_sprite(*sprite, species, state->life_stage);
    // The scale is given again after the sprite set-up, as in setup().
    sprite->set_pet_scale(vost ? species->stage_scale(state->life_stage) : 1.0);
    if (sprite->shadow) sprite->shadow->hide();
  }
  sprite->mood.clear();
  sprite->rotation = 0;
  rotation = 0;
  mode = "happy";
  timer = 1.5;
  hop_by(6);
}

void HomePet::perform(const std::string& trick) {
  mode = "trick";
  timer = 0.9;
  love = 2.5;
  sprite->mood = "happy";
  if (trick == "saut") hop_by(14);
  // 0.44 s is four flips of 0.11 s, played by step_picture().
  if (trick == "tourne") flip_left_ = 0.44;
}

void HomePet::hold(const std::string& mood, double seconds) {
  held_mood = mood;
  held_for = seconds;
}

void HomePet::eat() {
  mode = "eat";
  timer = 2;
  held_mood.clear();
  held_for = 0;
}

void HomePet::hop() {
  // Eggs and carried pets ignore the hop; a sleeping or eating pet hops but keeps its mode.
  if (mode == "egg" || mode == "hatching" || mode == "carried") return;
  hop_by(4);
  if (mode != "sleep" && mode != "eat") {
    mode = "happy";
    timer = 1;
  }
}

void HomePet::hop_by(double height) {
  if (sprite) sprite->hop(height);
}

void HomePet::show_mood(const std::string& mood, bool moving, Vec2 direction) {
  if (!sprite || is_egg()) return;
  if (fancy) {
    sprite->mood = mood;
    // A standing row-sheet pet is turned to the front whatever direction was passed.
    if (vost && !moving) direction = {0, 1};
    sprite->animate(direction, moving);
    return;
  }
  if (direction == Vec2{}) direction = {0, 1};
  // Plain layouts get no mood; sleep is shown by freezing the animation at speed 0, joy by small
  // hops.
  sprite->animate(direction, moving, mood == "sleep" ? 0.0 : 1.0);
  if ((mood == "happy" || mood == "play") && !(sprite->_hop_tween && sprite->_hop_tween->is_running()))
    sprite->hop(3);
}

std::string HomePet::net_mood() const {
  if (mode == "sleep" || mode == "eat" || mode == "play" || mode == "happy") return mode;
  if (mode == "trick") return "happy";
  return held_for > 0 ? held_mood : "";
}

void HomePet::step_picture(double dt) {
  if (flip_left_ <= 0 || !sprite) return;
  flip_left_ -= dt;
  // Four steps of 0.11 s: mirrored, back, mirrored, back.
  const int step = static_cast<int>(std::floor((0.44 - std::max(0.0, flip_left_)) / 0.11));
  // The absolute value removes the last mirroring before the new sign is chosen. With 0.30 s left
  // the step is 1, unmirrored; with 0.20 s left it is 2, mirrored. The final call always leaves x
  // positive.
  const double sx = std::abs(sprite->scale.x);
  sprite->scale.x = (flip_left_ > 0 && step % 2 == 0) ? -sx : sx;
}

}  // namespace tolvary
