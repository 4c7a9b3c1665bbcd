/*
 * Turns the movement input into the avatar's velocity and keeps a camera on its target. Each
 * physics step ramps the velocity toward the input, slides the body, then picks the animation from
 * the speed that remains. `ready` creates the sprite and emote, so the methods that use them test
 * for null first. The camera finds its target once, jumps to it, then closes part of the gap each
 * frame.
 */
#include "client/player/player.h"

#include <algorithm>
#include <cmath>

#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/world/world_tiles.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"

namespace tolvary {

namespace {

// Moves by `delta` at most: from (0, 0) to (3, 4) with delta 1 gives (0.6, 0.8). A target within
// reach is returned as is, so the velocity settles without overshooting.
Vec2 move_toward(Vec2 from, Vec2 to, double delta) {
  const Vec2 d = to - from;
  const double len = d.length();
  if (len <= delta || len == 0) return to;
  return from + d / len * delta;
}
}  // namespace

Player::Player(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = 4;
  collision_mask = 1;
  add_rect({0, -3}, {10, 6});
}

void Player::ready() {
  add_to_group("player");
  sprite = make_child<SheetSprite>("Sprite");
  sprite->setup(load_texture(SHEET));
  emote = static_cast<Emote*>(add_child(Emote::make()));
}

double Player::speed_tiles() const {
  return velocity.length() / WorldTiles::TILE;
}

double Player::facing_angle() const {
  return std::atan2(facing.y, facing.x);
}

void Player::play_action(const std::string& action) {
  if (sprite) sprite->hop(5);
  static const std::vector<std::pair<std::string, std::string>> glyphs = {
      {"feed", "♥"},  {"play", "♪"},   {"clean", "✦"}, {"discover", "!"},
      {"treat", "♥"}, {"soothe", "~"}, {"greet", "!"}};
  for (const auto& [name, glyph] : glyphs)
    if (name == action && emote) emote->show_text(glyph, -18);
}

void Player::physics_process(double dt) {
  Vec2 input;
  if (tree()) input = tree()->input().get_vector("move_left", "move_right", "move_up", "move_down");
  if (input.length() > 1) input = input.normalized();
  velocity = move_toward(velocity, input * (speed * WorldTiles::TILE),
                         acceleration * WorldTiles::TILE * dt);
  move_and_slide(dt);
  // Below the threshold the last facing is kept, so the avatar doesn't turn when the stick is let
  // go.
  if (input.length() > 0.1) facing = input.normalized();
  const double v = speed_tiles();
  if (sprite) sprite->animate(facing, v > 0.3, std::clamp(v / 4, 0.7, 1.5));
}

// --- CameraRig ----------------------------------------------------------------------------

void CameraRig::ready() {
  zoom = {pixel_zoom, pixel_zoom};
  if (!target && !target_path.empty()) {
    if (auto* n = dynamic_cast<Node2D*>(get_node(target_path))) target = n->handle<Node2D>();
  }
  make_current();
  snap();
}

void CameraRig::set_bounds(const Rect2& r) {
  limit_left = std::trunc(r.position.x);
  limit_top = std::trunc(r.position.y);
  limit_right = std::trunc(r.end().x);
  limit_bottom = std::trunc(r.end().y);
}

void CameraRig::snap() {
  if (Node2D* t = target.get()) set_global_position(t->global_position());
  reset_smoothing();
}

void CameraRig::process(double dt) {
  Node2D* t = target.get();
  if (!t) return;
  const Vec2 here = global_position();
  // At speed 8 and 1/60 s this covers about 13% of the gap; the clamp stops a long frame from
  // overshooting.
  set_global_position(here.lerp(t->global_position(), std::clamp(follow_speed * dt, 0.0, 1.0)));
}

}  // namespace tolvary
