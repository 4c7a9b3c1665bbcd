/*
 * Turns player snapshots into avatars: update() creates, moves and removes guardians so that the
 * map matches the latest list for the current location. Each avatar then closes the gap to its
 * target in its own process(), between snapshots.
 */
#include "client/online/remote_players.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "base/strings.h"
#include "client/creature/sheet_sprite.h"
#include "client/world/world_label.h"
#include "client/world/world_tiles.h"
#include "engine/resources.h"

namespace tolvary {

namespace {
constexpr double WALK_THRESHOLD = 0.3;  // tiles per second
}  // namespace

void RemoteGuardian::setup(const std::string& player_name) {
  display_name = utf8_cut(player_name, MAX_NAME);
  sprite = make_child<SheetSprite>("Sprite");
  sprite->setup(load_texture(SHEET));
  WorldLabelStyle style;
  style.font_size = 8;
  style.color = Color{1.0f, 0.95f, 0.8f, 1.0f};
  style.outline = 3;
  style.outline_color = Color{0.17f, 0.13f, 0.29f, 1.0f};
  style.z_index = 15;
  name_label = add_world_label(this, display_name, {-40, -28}, {80, 10}, "Name", style);
}

void RemoteGuardian::set_state(double x, double z, double ry, double s, bool snap) {
  target = Vec2{x, z} * double(WorldTiles::TILE);
  facing = Vec2{std::cos(ry), std::sin(ry)};
  speed = s;
  // A new avatar starts at its reported place instead of gliding in from the origin.
  if (snap) position = target;
}

double RemoteGuardian::playback_speed(double s) {
  // Speed 4 plays at 1.0; speed 2 would give 0.5 and is raised to 0.7, and 8 would give 2.0 and is
  // held at 1.5.
  return std::clamp(s / 4.0, 0.7, 1.5);
}

void RemoteGuardian::process(double dt) {
  // At 60 frames per second w is 12 / 60 = 0.2, so a gap of 10 shrinks to 8 in one frame. The
  // upper bound prevents overshooting on a long frame.
  const double w = std::clamp(SMOOTHING * dt, 0.0, 1.0);
  position = position + (target - position) * w;
  if (sprite) sprite->animate(facing, speed > WALK_THRESHOLD, playback_speed(speed));
}

void RemotePlayers::update(const std::string& loc, const std::vector<PlayersEntry>& list) {
  if (loc != location) {
    // A snapshot of another place empties the display rather than mixing two places.
    clear();
    return;
  }
  std::set<int64_t> seen;
  for (const PlayersEntry& e : list) {
    seen.insert(e.id);
    RemoteGuardian* g = guardian(e.id);
    const bool fresh = g == nullptr;
    if (fresh) {
      g = make_child<RemoteGuardian>("Remote" + std::to_string(e.id));
      g->setup(e.name.empty() ? "?" : e.name);
      guardians[e.id] = g;
    }
    g->set_state(e.x, e.z, e.ry, e.s, fresh);
  }
  for (auto it = guardians.begin(); it != guardians.end();) {
    if (seen.count(it->first)) {
      ++it;
      continue;
    }
    // The node is released before its entry goes, since the map holds the pointer used to reach
    // it.
    it->second->queue_free();
    it = guardians.erase(it);
  }
}

void RemotePlayers::clear() {
  for (auto& [id, g] : guardians) g->queue_free();
  guardians.clear();
}

RemoteGuardian* RemotePlayers::guardian(int64_t id) const {
  auto it = guardians.find(id);
  return it == guardians.end() ? nullptr : it->second;
}

}  // namespace tolvary
