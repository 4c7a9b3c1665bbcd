/*
 * Assembles a playable view around one game state: the player, companion, camera, day tint and
 * rain are made once, and places are swapped beneath them. `ready` creates those lasting nodes
 * before the first `show_place`, which uses them all. `show_place` frees the old place, then
 * points the views, camera, creatures and gates at the new one and moves the team there. A gate's
 * request comes back to `show_place` through a deferred call.
 */
#include "client/world/world_preview.h"

#include "base/strings.h"
#include "base/switches.h"
#include "client/creature/companion.h"
#include "client/creature/wild_creature.h"
#include "client/npc/villager.h"
#include "client/player/player.h"
#include "client/world/day_cycle_view.h"
#include "client/world/locations.h"
#include "client/world/weather_view.h"
#include "client/world/world_area.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {

WorldPreview::WorldPreview(std::vector<std::string> switches, GameState* game)
    : Node2D("World"), switches_(std::move(switches)), game_(game) {
  if (!game_) {
    // The game is built on this clock, so the clock comes first. It is also declared first in the
    // class, so the game is destroyed while its clock still exists.
    own_clock_ = std::make_unique<Clock>();
    own_game_ = std::make_unique<GameState>(*own_clock_, GameTables::load());
    own_game_->start(switches_);
    game_ = own_game_.get();
  }
}

// Defined here because the owned `Clock` and `GameState` are only forward-declared in the header,
// and deleting them needs their full types.
WorldPreview::~WorldPreview() = default;

void WorldPreview::ready() {
  y_sort_enabled = true;
  player = make_child<Player>("Player");
  companion = static_cast<Companion*>(add_child([this] {
    auto c = std::make_unique<Companion>("Lumeli");
    c->game = game_;
    return c;
  }()));
  companion->target = player->handle<Node2D>();
  camera = make_child<CameraRig>("CameraRig");
  camera->target = player->handle<Node2D>();
  day = make_child<DayCycleView>(game_->clock());
  weather = make_child<WeatherView>(game_->clock());
  const Switches args(switches_);
  std::string start = game_->player_location;
  // A trial build without a game, thrown away at once, just to learn whether the id names a place.
  if (!Locations::make_place(start, nullptr)) start = "village";
  show_place(start);
  double zoom = 0;
  if (parse_real(args.value("--camera-zoom="), zoom) && zoom > 0) camera->zoom = {zoom, zoom};
  const std::vector<std::string> spawn = split(args.value("--spawn="), ',');
  double x = 0, z = 0;
  if (spawn.size() == 2 && parse_real(spawn[0], x) && parse_real(spawn[1], z)) {
    player->position = WorldArea::at({x, z});
    // `show_place` has already snapped the camera to the arrival point, so moving the player needs
    // a second snap.
    camera->snap();
  }
}

bool WorldPreview::show_place(const std::string& id, const std::string& from) {
  std::unique_ptr<WorldArea> next = Locations::make_place(id, game_);
  if (!next) return false;
  if (place_) {
    std::unique_ptr<Node> old = remove_child(place_);
    old.reset();
  }
  place_ = static_cast<WorldArea*>(add_child(std::move(next)));
  move_child(place_, 0);
  day->world = place_->handle();
  day->apply_now();
  // The location must be set before the check, which decides from it whether the place is indoors.
  weather->location = id;
  weather->check();
  camera->set_bounds(place_->bounds());
  companion->rest_spot =
      place_->rest_spot() ? place_->rest_spot()->handle<Node2D>() : Handle<Node2D>();
  for (Gate* gate : place_->gates()) {
    gate->travel_requested.connect_tracked(gate->life(), [this](const std::string& dest) {
      if (travelling_ || dest == place_->location_id) return;
      travelling_ = true;
      // Deferred because this handler runs inside the gate's own `check`, and `show_place` frees
      // that gate with its place. `dest` is copied for the same reason, and `travelling_` drops
      // further requests until the call runs.
      call_deferred([this, dest, from = place_->location_id] {
        travelling_ = false;
        show_place(dest, from);
      });
    });
  }
  // Walks the whole subtree, since wild creatures sit under "Entities" and "Wild" rather than
  // directly under the place.
  const std::function<void(Node*)> bind = [&](Node* n) {
    if (auto* w = dynamic_cast<WildCreature*>(n)) w->player = player->handle<Node2D>();
    if (auto* v = dynamic_cast<Villager*>(n)) v->player = player->handle<Node2D>();
    for (const auto& c : n->children()) bind(c.get());
  };
  bind(place_);
  player->position = place_->spawn_position(from);
  player->velocity = {};
  companion->position = player->position + Vec2{0, 1.2 * WorldArea::TILE};
  rebuild_followers();
  camera->snap();
  return true;
}

void WorldPreview::rebuild_followers() {
  // Only this node's own followers are freed; others in the group stay.
  for (Node* n : tree() ? tree()->nodes_in_group("team_followers") : std::vector<Node*>{})
    if (n->parent() == this) remove_child(n).reset();
  Node2D* follow = companion;
  int k = 0;
  for (const CreaturePtr& c : game_->team_members()) {
    if (c == game_->companion) continue;
    auto f = std::make_unique<TeamFollower>(strf("Follower%d", k));
    f->game = game_;
    f->setup(c, follow);
    // Each follower starts a tile further left, at -16 px, then -32 px, and follows the one made
    // before it. The companion is skipped without using up a number.
    f->position = player->position + WorldArea::at({-1.0 - k, 1.2});
    follow = static_cast<Node2D*>(add_child(std::move(f)));
    ++k;
  }
}

bool add_world_preview(SceneTree& tree, const std::vector<std::string>& switches) {
  if (!Switches(switches).has("--test-mode")) return false;
  tree.root()->add_child(std::make_unique<WorldPreview>(switches));
  return true;
}

}  // namespace tolvary
