/*
 * Walks a character between random points around the place where it entered the tree, with a rest
 * after each arrival. Greeting and talking interrupt this by setting the same pause timer, and
 * both restart the greeting cooldown. The target survives a pause only until it runs out, when
 * another is drawn.
 */
#include "client/npc/villager.h"

#include <cmath>
#include <numbers>

#include "base/hash.h"
#include "client/creature/emote.h"
#include "client/creature/sheet_sprite.h"
#include "client/world/world_label.h"
#include "client/world/world_tiles.h"
#include "engine/resources.h"

namespace tolvary {

Villager::Villager(std::string name) : CharacterBody2D(std::move(name)) {
  collision_layer = 2;
  collision_mask = 1;
  add_rect({0, -3}, {10, 6});
}

void Villager::ready() {
  add_to_group("villager");
  rng_.set_seed(hash_text(name()));
  sprite = make_child<SheetSprite>("Sprite");
  if (!sheet.empty()) sprite->setup(load_texture(sheet));
  emote = static_cast<Emote*>(add_child(Emote::make()));
  // Home is wherever the node stands now, so position and sheet must be set before it enters the
  // tree.
  home_ = position;
  new_target();
}

void Villager::new_target() {
  const double angle = rng_.randf_range(0, 2 * std::numbers::pi);
  // Distances are in tiles: a radius of 4 gives 1 to 4, and a radius below 1 gives exactly 1.
  const double dist = rng_.randf_range(1.0, std::max(1.0, wander_radius));
  target_ = home_ + Vec2{std::cos(angle), std::sin(angle)} * (dist * WorldTiles::TILE);
}

void Villager::face_player() {
  Node2D* p = player.get();
  if (!p) return;
  const Vec2 d = p->global_position() - global_position();
  // On top of the player there is no direction to take, so the old facing stays.
  if (d.length() > 0.01) facing_ = d.normalized();
}

void Villager::set_mark(const std::string& text) {
  if (!mark_) {
    if (text.empty()) return;
    WorldLabelStyle style;
    style.font_size = 12;
    style.color = {1.0f, 0.85f, 0.3f, 1.0f};
    style.outline = 4;
    style.outline_color = {0.15f, 0.1f, 0.2f, 1.0f};
    style.z_index = 20;
    mark_ = add_world_label(this, "", {-10, -32}, {20, 14}, "QuestMark", style);
  }
  mark_->set_text(text);
  mark_->visible = !text.empty();
}

std::string Villager::talk() {
  pause_ = TALK_PAUSE;
  cooldown_ = GREET_COOLDOWN;
  face_player();
  if (sprite) sprite->animate(facing_, false);
  if (lines.empty()) return DEFAULT_LINE;
  const int n = int(lines.size());
  int i = int(rng_.randi_range(0, n - 1));
  if (n > 1 && i == last_line_) i = (i + 1) % n;
  last_line_ = i;
  return lines[size_t(i)];
}

void Villager::physics_process(double dt) {
  // 1. The greeting.
  cooldown_ -= dt;
  Node2D* p = player.get();
  if (cooldown_ <= 0 && p &&
      p->global_position().distance_to(global_position()) / WorldTiles::TILE < greet_distance) {
    cooldown_ = GREET_COOLDOWN;
    pause_ = GREET_PAUSE;
    face_player();
    if (emote) emote->show_text("!", -18, {1.0f, 0.9f, 0.5f, 1.0f});
  }
  // 2. Pausing or strolling.
  Vec2 wanted;
  if (pause_ > 0) {
    pause_ -= dt;
    if (pause_ <= 0) new_target();
  } else {
    const Vec2 to = target_ - position;
    // Arrival has a 0.3 tile tolerance, since a step rarely lands exactly on the target.
    if (to.length() / WorldTiles::TILE <= 0.3) {
      pause_ = rng_.randf_range(2.0, 6.0);
    } else {
      wanted = to.normalized() * (walk_speed * WorldTiles::TILE);
    }
  }
  // 3. No smoothing.
  velocity = wanted;
  move_and_slide(dt);
  const bool moving = velocity.length() > 1.0;
  if (moving) facing_ = velocity.normalized();
  if (sprite) sprite->animate(facing_, moving);
}

}  // namespace tolvary
