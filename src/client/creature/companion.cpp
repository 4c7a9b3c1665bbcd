/*
 * Moves and dresses the companion and the team followers from their records. For the companion,
 * game signals lead to adopt and refresh, which set art, tint, scale and mode; the physics step
 * then turns mode and distance to the target into velocity and pose. refresh uses the egg node
 * unchecked, so adopt has to run before it, as ready makes sure. A team follower hears no signals
 * and instead compares its record with its last look at each physics step. Distances and speeds
 * are in tiles, multiplied by WorldTiles::TILE where they meet positions.
 */
#include "client/creature/companion.h"

#include <algorithm>
#include <cmath>

#include "client/creature/creature_look.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/world/world_tiles.h"
#include "engine/canvas.h"
#include "engine/scene_tree.h"
#include "engine/tween.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

// The returned reference stays valid because the strings are static. An action other than play or
// clean gets the heart.
const std::string& glyph_for(const std::string& action) {
  static const std::string play = "♪", clean = "✦", heart = "♥";
  if (action == "play") return play;
  if (action == "clean") return clean;
  return heart;
}

// Art that changes with the stage: evolution strips, or more than one two-pose sheet.
bool art_changes_with_stage(const SpeciesData* s) {
  return s && (!s->evolution_strips.empty() || s->tux_sheets.size() > 1);
}

}  // namespace

void GlowDisc::draw(Canvas& canvas) const {
  // From (1, 1, 0.85) at 55 % in the middle to nothing at the rim, in 8 rings.
  for (int i = 8; i >= 1; --i) {
    const double r = 16.0 * i / 8;
    // The rings overlap, painted from largest to smallest, so their alphas build up towards the
    // middle: ring 8 (radius 16) adds about 0.024 and ring 1 (radius 2) about 0.19.
    const float a = 0.55f * float(8 - i + 1) / 8.0f * 0.35f;
    canvas.draw_circle({0, 0}, r, {1.0f, 1.0f, 0.85f, a});
  }
}

// --- Companion ----------------------------------------------------------------------------

Companion::Companion(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = 2;
  collision_mask = 1;
  add_circle({0, -2}, 3);
}

void Companion::ready() {
  visual = make_child<Node2D>("Visual");
  glow = visual->make_child<GlowDisc>("Glow");
  glow->position = {0, -7};
  glow->visible = false;
  sprite = visual->make_child<SheetSprite>("Sprite");
  emote = static_cast<Emote*>(add_child(Emote::make()));
  sleep_label = static_cast<Emote*>(add_child(Emote::make()));
  sleep_label->set_name("SleepLabel");
  if (game) {
    game->companion_changed.connect_tracked(life(), [this] { refresh(); });
    game->companion_adopted.connect_tracked(life(), [this] { adopt(); });
    game->companion_stage_changed.connect_tracked(life(),
                                                  [this](Stage, Stage) { on_stage_changed(); });
  }
  adopt();
}

void Companion::adopt() {
  const CreatureState* c = game ? game->companion.get() : nullptr;
  const SpeciesData* species = game ? game->species : nullptr;
  const Stage stage = c ? c->life_stage : Stage::ADULT;
  CreatureLook::setup_sprite(*sprite, species, stage);
  setup_stage_ = int(stage);
  // The egg takes its colour from the genome when it is made, so a new companion needs a new egg.
  if (egg) {
    visual->remove_child(egg);
    egg = nullptr;
  }
  egg = static_cast<EggShape*>(
      visual->add_child(CreatureLook::make_egg(c ? c->genome : Json::object())));
  egg->set_name("Egg");
  refresh();
}

void Companion::refresh() {
  const CreatureState* c = game ? game->companion.get() : nullptr;
  // With no companion the node hides, and physics_process does nothing for as long as it is
  // hidden.
  if (!c) {
    visible = false;
    return;
  }
  visible = true;
  const SpeciesData* species = game->species;
  const bool is_egg = c->life_stage == Stage::EGG;
  egg->visible = is_egg;
  sprite->visible = !is_egg;
  if (int(c->life_stage) != setup_stage_ && art_changes_with_stage(species)) {
    CreatureLook::setup_sprite(*sprite, species, c->life_stage);
    setup_stage_ = int(c->life_stage);
  }
  sprite->modulate = CreatureLook::tint_for(*c);
  glow->visible = CreatureLook::has_glow(c->genome) && !is_egg;
  scale_ = CreatureLook::scale_for(species, c->life_stage, c->genome);
  visual->scale = {scale_, scale_};
  if (c->is_sleeping && !is_egg) {
    // Held text does not fade, so the label stays until a refresh finds the creature awake. At
    // scale 1 its bottom edge is at -20.
    sleep_label->show_text("Zz", -(16 * scale_ + 4), {0.85f, 0.9f, 1.0f, 1.0f}, true);
  } else {
    sleep_label->visible = false;
  }
  if (is_egg) {
    mode = Mode::EGG;
  } else if (c->is_sleeping) {
    mode = Mode::SLEEP;
  } else if (mode == Mode::SLEEP || mode == Mode::EGG) {
    mode = Mode::IDLE;
  }
}

void Companion::on_stage_changed() {
  // Runs before the emote, whose height depends on the new scale_.
  adopt();
  show_emote("✧");
  auto tw = create_tween(this);
  if (!tw) return;
  // swell_ multiplies scale_ in physics_process, so the body grows to 1.25 times its size and
  // settles back within 0.6 s while scale_ itself keeps its value.
  swell_ = 1.0;
  tw->tween_property(this, &Companion::swell_, 1.25, 0.25);
  tw->tween_property(this, &Companion::swell_, 1.0, 0.35);
}

void Companion::react(const std::string& action) {
  if (sprite) sprite->hop(6);
  show_emote(glyph_for(action));
}

void Companion::show_emote(const std::string& text) {
  if (emote) emote->show_text(text, -(16 * scale_ + 2), EMOTE_COLOR);
}

void Companion::physics_process(double dt) {
  if (!visible) return;
  time_ += dt;
  // Stays zero for an egg, for a sleeper near its bed or without one, and for an idle companion;
  // the easing below then brings the body to a halt.
  Vec2 wanted;
  Node2D* t = target.get();
  Node2D* rest = rest_spot.get();
  if (mode == Mode::SLEEP && rest) {
    // 1. To bed.
    const Vec2 to = rest->global_position() - global_position();
    if (to.length() / WorldTiles::TILE > 0.3)
      wanted = to.normalized() * (walk_speed * WorldTiles::TILE);
  } else if ((mode == Mode::FOLLOW || mode == Mode::IDLE) && t) {
    // 2. Following, with the teleport when left far behind.
    Vec2 to = t->global_position() - global_position();
    double d = to.length() / WorldTiles::TILE;
    // The jump lands follow_distance short of the target, on the line between them, and drops the
    // old velocity. With d now 1.6, neither test below fires and the mode is kept.
    if (d > teleport_distance) {
      const Vec2 dir = to.normalized();
      set_global_position(t->global_position() - dir * (follow_distance * WorldTiles::TILE));
      velocity = {};
      to = t->global_position() - global_position();
      d = follow_distance;
    }
    // Two thresholds keep the mode from flickering: with the default distances, following starts
    // beyond 2.0 tiles and ends under 1.6, and in between the mode stays as it was.
    if (d > follow_distance + 0.4) {
      mode = Mode::FOLLOW;
    } else if (d < follow_distance) {
      mode = Mode::IDLE;
    }
    if (mode == Mode::FOLLOW)
      wanted =
          to.normalized() * ((d > catch_up_distance ? run_speed : walk_speed) * WorldTiles::TILE);
    if (to.length() > 0.01) facing_ = to.normalized();
  }
  // 4. Eased velocity.
  velocity = velocity.lerp(wanted, std::clamp(10 * dt, 0.0, 1.0));
  move_and_slide(dt);
  const double speed = velocity.length() / WorldTiles::TILE;
  const bool moving = speed > 0.4;
  // 5. Drawing by mode.
  const double k = scale_ * swell_;
  switch (mode) {
    case Mode::SLEEP:
      sprite->animate({0, 1}, false);
      visual->scale = {k, k * (0.94 + 0.03 * std::sin(1.6 * time_))};
      visual->rotation = 0;
      break;
    case Mode::EGG:
      visual->scale = {k, k};
      // Rocks by at most 0.12 radians during the first second of each four, then stands upright.
      visual->rotation = std::fmod(time_, 4.0) < 1.0 ? 0.12 * std::sin(3 * time_) : 0.0;
      break;
    case Mode::FOLLOW:
    case Mode::IDLE:
      visual->scale = {k, k};
      visual->rotation = 0;
      // The step rate follows the real speed: with the default walk_speed, 4.5 tiles/s plays at
      // 1.0, 7 at about 1.56, and anything under 3.6 at 0.8.
      sprite->animate(moving ? velocity.normalized() : facing_, moving,
                      std::clamp(speed / walk_speed, 0.8, 1.8));
      break;
  }
  // 6. The glow breathes.
  if (glow->visible) glow->modulate.a = float(0.7 + 0.3 * std::sin(2 * time_));
}

// --- TeamFollower -------------------------------------------------------------------------

TeamFollower::TeamFollower(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = 2;
  collision_mask = 1;
  add_circle({0, -2}, 3);
}

void TeamFollower::setup(std::shared_ptr<CreatureState> record, Node2D* follow) {
  state = std::move(record);
  // A null follow gives an empty handle, and the follower then stands still.
  target = follow ? follow->handle<Node2D>() : Handle<Node2D>();
}

void TeamFollower::ready() {
  add_to_group("team_followers");
  visual = make_child<Node2D>("Visual");
  sprite = visual->make_child<SheetSprite>("Sprite");
  emote = static_cast<Emote*>(add_child(Emote::make()));
  // A first record set up later gets its look from physics_process, because look_stage_ is still
  // -1.
  if (state) make_look();
}

void TeamFollower::make_look() {
  const SpeciesData* species =
      game && game->tables.species ? game->tables.species->by_id(state->species_id) : nullptr;
  if (int(state->life_stage) != look_stage_) {
    CreatureLook::setup_sprite(*sprite, species, state->life_stage);
    look_stage_ = int(state->life_stage);
  }
  look_sick_ = state->sick;
  sprite->modulate = CreatureLook::tint_for(*state);
  const double k = CreatureLook::scale_for(species, state->life_stage, state->genome);
  visual->scale = {k, k};
}

void TeamFollower::react(const std::string& action) {
  if (sprite) sprite->hop(5);
  static const std::string play = "♪", clean = "✦", heart = "♥";
  const std::string& glyph = action == "play" ? play : action == "clean" ? clean : heart;
  if (emote) emote->show_text(glyph, -18, EMOTE_COLOR);
}

void TeamFollower::physics_process(double dt) {
  if (!state) return;
  if (int(state->life_stage) != look_stage_ || state->sick != look_sick_) make_look();
  Vec2 wanted;
  if (Node2D* t = target.get()) {
    const Vec2 to = t->global_position() - global_position();
    const double d = to.length() / WorldTiles::TILE;
    // A jump leaves wanted at zero, so the follower stands for that step.
    if (d > teleport_distance) {
      set_global_position(t->global_position() -
                          to.normalized() * (follow_distance * WorldTiles::TILE));
    } else if (d > follow_distance) {
      // Speed grows with the gap beyond follow_distance: at 2.0 tiles the factor is 0.6 * 1.5 =
      // 0.9, or 4.32 tiles/s. The floor of 0.4 keeps the last stretch from dragging out, and 1.4
      // caps a straggler at 6.72 tiles/s.
      wanted = to.normalized() *
               (walk_speed * std::clamp((d - follow_distance) * 1.5, 0.4, 1.4) * WorldTiles::TILE);
    }
  }
  velocity = wanted;
  move_and_slide(dt);
  if (velocity.length() > 1.0) looking_ = velocity.normalized();
  sprite->animate(looking_, velocity.length() > 1.0);
}

}  // namespace tolvary
