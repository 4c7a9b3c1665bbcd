/*
 * Builds a place from a sketch and a few recipes, and answers where its arrival points, rest spot,
 * gates and edges are. `ready` makes the ground and entity layers, runs the place's own `build`,
 * then walls the map in. Recipes take tile coordinates with the origin at the map's centre and
 * convert them to px through `at`. Markers and gates become children of the place, where the
 * queries look them up by name or type, while props, villagers and wild creatures go under
 * `entities` to be y-sorted. Gates watch for the player and emit a travel request; the listener
 * does the travelling.
 */
#include "client/world/world_area.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "base/log.h"
#include "base/strings.h"
#include "client/creature/wild_creature.h"
#include "client/npc/villager.h"
#include "client/world/prop.h"
#include "client/world/world_label.h"
#include "client/world/world_tiles.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/world/wild_spawns.h"

namespace tolvary {

namespace {

// Made on the first call and shared by every water layer and pond, so the sheet is loaded here
// once.
std::shared_ptr<TileSet> water_set() {
  static const std::shared_ptr<TileSet> set =
      std::make_shared<TileSet>(TileSet{load_texture(WorldArea::WATER_SHEET), WorldArea::TILE});
  return set;
}

TileLayer* make_water_layer(Node* parent, const std::string& name) {
  auto* layer = parent->make_child<TileLayer>(name);
  layer->tile_set = water_set();
  layer->z_index = -4;
  return layer;
}

// Turns a px position on the sheet into a tile index: {640, 192} becomes {40, 12}.
void set_px_tile(TileLayer& layer, Vec2i cell, Vec2i px) {
  layer.set_cell(cell, {px.x / WorldArea::TILE, px.y / WorldArea::TILE});
}

// One wall rectangle per run: a forest run is walled over its whole cells, a water run keeps a
// margin of `inset` tile on its left, right and upper side.
StaticBody2D* make_walls(Node* parent, const std::string& name, const std::vector<CellRect>& runs,
                         double inset) {
  if (runs.empty()) return nullptr;
  auto* body = parent->make_child<StaticBody2D>(name);
  body->collision_layer = 1;
  body->collision_mask = 0;
  for (const CellRect& r : runs) {
    // With an inset of 0.3, a one-cell run gives a wall 0.4 wide and 0.7 high, centred 0.65 down
    // the row, so it covers 0.3 to 1.0 of the cell's height. With inset 0 the wall fills the
    // cells.
    const double w = std::max(0.4, r.w - 2 * inset), h = 1 - inset;
    const Vec2 centre{r.x + r.w / 2.0, r.y + 0.5 + inset / 2};
    body->add_rect(WorldArea::at(centre), WorldArea::at({w, h}));
  }
  return body;
}

}  // namespace

// --- Gate ---------------------------------------------------------------------------------

void Gate::ready() {
  // The gate sits on no layer itself and only detects layer 4. `size_px` and `label_text` are read
  // here, so they must be set before the gate enters the tree.
  collision_layer = 0;
  collision_mask = 4;
  shapes.clear();
  add_rect({0, 0}, size_px);
  if (!label_text.empty()) {
    add_world_label(this, label_text, {-60, -size_px.y / 2 - 46}, {120, 12});
  }
  body_entered.connect_tracked(life(), [this](Node*) { check(); });
}

// The entry signal comes when the shapes touch, perhaps before the player's position is inside the
// zone. Polling while active catches the moment it gets there.
void Gate::physics_process(double) {
  if (active_ && has_overlapping_bodies()) check();
}

// Tests the body's position, not its shape, against the gate grown by 2 px on each side: a 48x16
// gate accepts a 52x20 zone. The first player found inside ends the search, so one call emits at
// most once.
void Gate::check() {
  const Vec2 g = global_position();
  const Rect2 zone{g - size_px * 0.5 - Vec2{2, 2}, size_px + Vec2{4, 4}};
  for (CharacterBody2D* body : overlapping_bodies()) {
    if (!body->is_in_group("player") || !zone.has_point(body->global_position())) continue;
    active_ = false;
    travel_requested.emit(destination);
    return;
  }
}

// --- WorldArea ----------------------------------------------------------------------------

std::string WorldArea::capitalised(const std::string& id) {
  // The cast to unsigned char matters: `toupper` is undefined for negative char values, which
  // accented bytes can have.
  std::string out = id;
  if (!out.empty()) out[0] = char(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

// The order counts: `build` needs `ground` and `entities`, and the bounds come last because
// `build` may change `map_size` through `apply_sketch`. An existing "Entities" child is reused.
void WorldArea::ready() {
  y_sort_enabled = true;
  auto owned = std::make_unique<TileLayer>("Ground");
  ground = static_cast<TileLayer*>(add_child(std::move(owned)));
  ground->z_index = -10;
  ground->tile_set = WorldTiles::tileset();
  move_child(ground, 0);
  entities = dynamic_cast<Node2D*>(child_named("Entities"));
  if (!entities) entities = make_child<Node2D>("Entities");
  entities->y_sort_enabled = true;
  build();
  add_bounds();
}

// Four slabs one tile thick, just outside the map. The upper and lower ones are a tile longer at
// both ends to close the corners: a 40x30 map is 640x480 px, so they are 672 px wide, centred at y
// = -248 and 248.
void WorldArea::add_bounds() {
  const Rect2 b = bounds();
  const double t = TILE;
  auto* body = make_child<StaticBody2D>("Bounds");
  body->collision_layer = 1;
  body->collision_mask = 0;
  const double w = b.size.x + 2 * t, h = b.size.y;
  body->add_rect({b.center().x, b.position.y - t / 2}, {w, t});
  body->add_rect({b.center().x, b.end().y + t / 2}, {w, t});
  body->add_rect({b.position.x - t / 2, b.center().y}, {t, h});
  body->add_rect({b.end().x + t / 2, b.center().y}, {t, h});
}

// The map is centred on the origin and 8 is half a tile, so 40x30 tiles span -320..320 by
// -240..240 px.
Rect2 WorldArea::bounds() const {
  const Vec2 half{map_size.x * 8.0, map_size.y * 8.0};
  return {-half, half * 2};
}

// Cells outside the sketch count as land, so water at the map's edge gets a shore. With water on
// all four sides, the first dry diagonal picks an inner corner tile. Otherwise a 3x3 block is
// used: land to the left and above gives column 0, row 0, hence {640, 192}. Where both opposite
// sides are dry, the left or upper shore wins.
Vec2i WorldArea::water_tile(const MapSketch& s, Vec2i c) {
  const auto w = [&](int dx, int dy) {
    const Vec2i n{c.x + dx, c.y + dy};
    return s.has(n) && s.get_cell(n) == MapSketch::WATER;
  };
  const bool l = w(-1, 0), r = w(1, 0), u = w(0, -1), d = w(0, 1);
  if (l && r && u && d) {
    if (!w(-1, -1)) return {608, 208};
    if (!w(1, -1)) return {624, 208};
    if (!w(-1, 1)) return {608, 224};
    if (!w(1, 1)) return {624, 224};
    return {656, 208};
  }
  const int col = !l ? 0 : (!r ? 2 : 1);
  const int row = !u ? 0 : (!d ? 2 : 1);
  return {640 + 16 * col, 192 + 16 * row};
}

// Sets `map_size` first, since `bounds` and the label shift in `add_gate` depend on it; call this
// before adding gates.
void WorldArea::apply_sketch(const MapSketch& sketch) {
  map_size = sketch.size;
  // Ground: roads on dirt, grass everywhere else.
  std::vector<Vec2i> grass;
  std::set<Vec2i> dirt;
  const CellRect r = sketch.rect();
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (sketch.get_cell({x, y}) == MapSketch::DIRT) {
        dirt.insert({x, y});
      } else {
        // Water and forest cells get grass too, which lies under the water layer and the shade.
        grass.push_back({x, y});
      }
    }
  // All dirt must be collected before painting, because each path tile is chosen from its
  // neighbours.
  WorldTiles::paint(*ground, grass, dirt);
  // Water.
  TileLayer* water = nullptr;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      if (sketch.get_cell({x, y}) != MapSketch::WATER) continue;
      // The layer is made at the first water cell, so a dry place has none.
      if (!water) water = make_water_layer(this, "Water");
      set_px_tile(*water, {x, y}, water_tile(sketch, {x, y}));
    }
  // The forest's shade, one rectangle per run.
  const std::vector<CellRect> forest_runs = sketch.runs(MapSketch::FOREST);
  auto* shade = make_child<RectsNode>("ForestShade");
  shade->z_index = -9;
  shade->color = SHADE;
  for (const CellRect& run : forest_runs)
    shade->rects.push_back({at({double(run.x), double(run.y)}), at({double(run.w), 1.0})});
  // Trees: the forest wall collides, single trees do not.
  auto* forest = entities->make_child<Node2D>("Forest");
  forest->y_sort_enabled = true;
  for (const Placement& p : sketch.forest_trees()) {
    std::unique_ptr<Prop> tree = Prop::make(p.kind, p.flip);
    if (!tree) continue;
    // The removed body is freed at once; "ForestWall" already blocks these whole cells.
    if (StaticBody2D* body = tree->body()) tree->remove_child(body);
    tree->position = at(p.foot);
    forest->add_child(std::move(tree));
  }
  for (const Placement& p : sketch.props) add_prop(p.kind, p.foot, p.flip);
  make_walls(this, "ForestWall", forest_runs, 0.0);
  make_walls(this, "WaterWall", sketch.runs(MapSketch::WATER), WATER_INSET);
}

// Changes only the sketch, so it must run before `apply_sketch` reads it. Water and dirt keep
// their kind but are reserved as well.
void WorldArea::keep_clear(MapSketch& sketch, const std::vector<Vec2>& spots, int radius) {
  for (Vec2 s : spots) {
    // `floor` keeps negative tiles right: -0.5 belongs to cell -1, where a plain cast would give
    // 0.
    const Vec2i c{int(std::floor(s.x)), int(std::floor(s.y))};
    for (int dy = -radius; dy <= radius; ++dy)
      for (int dx = -radius; dx <= radius; ++dx) {
        const Vec2i n{c.x + dx, c.y + dy};
        if (sketch.get_cell(n) == MapSketch::FOREST && sketch.has(n))
          sketch.set_cell(n, MapSketch::GRASS);
        sketch.set_reserved(n, true);
      }
  }
}

// Answers null when `Prop::make` yields nothing. The returned pointer is borrowed: `entities` owns
// the prop.
Prop* WorldArea::add_prop(const std::string& kind, Vec2 tile, bool flip,
                          const std::string& node_name) {
  std::unique_ptr<Prop> prop = Prop::make(kind, flip);
  if (!prop) return nullptr;
  if (!node_name.empty()) prop->set_name(node_name);
  prop->position = at(tile);
  return static_cast<Prop*>(entities->add_child(std::move(prop)));
}

// Names carry meaning: `spawn_position` looks for "From" plus a capitalised id, then "SpawnPoint",
// and `rest_spot` for "RestSpot".
Node2D* WorldArea::add_marker(const std::string& name, Vec2 tile) {
  auto* marker = make_child<Node2D>(name);
  marker->position = at(tile);
  return marker;
}

// The fields are filled in before `add_child` because `Gate::ready` builds the shape and the label
// from them.
Gate* WorldArea::add_gate(const std::string& destination, const std::string& label, Vec2 tile,
                          Vec2 size_tiles, bool arch) {
  auto owned = std::make_unique<Gate>("GateTo" + capitalised(destination));
  owned->destination = destination;
  owned->label_text = label;
  owned->size_px = size_tiles * double(TILE);
  owned->position = at(tile);
  auto* gate = static_cast<Gate*>(add_child(std::move(owned)));
  // A gate on the map's edge would show half its name beyond the camera's limits: the label
  // slides sideways to stay inside the map.
  if (auto* label = dynamic_cast<Label*>(gate->child_named("Label"))) {
    const Rect2 b = bounds();
    const double left = gate->position.x + label->position.x;
    const double right = left + label->size.x * label->scale.x;
    // For example, with the map's edge at 320 and the gate at 312, a 120 px label spans 252 to 372
    // and moves 52 px left.
    if (right > b.end().x) label->position.x -= right - b.end().x;
    if (left < b.position.x) label->position.x += b.position.x - left;
  }
  // The arch's foot stands on the gate's lower edge.
  if (arch) add_prop("arch", tile + Vec2{0, size_tiles.y / 2});
  return gate;
}

// Needs `game` and `location_id` set beforehand; the night and rain rules are looked up by place
// and spot. Without a game or species table the "Wild" node stays empty, and an unknown species is
// logged and skipped.
void WorldArea::add_wild(const std::vector<WildEntry>& table) {
  auto* wild = entities->make_child<Node2D>("Wild");
  wild->y_sort_enabled = true;
  if (!game || !game->tables.species) return;
  for (const WildEntry& e : table) {
    const SpeciesData* species = game->tables.species->by_id(e.species);
    if (!species) {
      log_warning(strf("Espèce inconnue : %s", e.species.c_str()));
      continue;
    }
    auto creature = std::make_unique<WildCreature>(e.spot);
    creature->species = species;
    creature->game = game;
    creature->curious = e.curious;
    creature->night_only = WildSpawns::night_only(location_id, e.spot);
    creature->rain_only = WildSpawns::rain_only(location_id, e.spot);
    creature->position = at(e.tile);
    wild->add_child(std::move(creature));
  }
}

Villager* WorldArea::add_villager(const std::string& node_name, const std::string& sheet, Vec2 tile,
                                  const std::string& display_name,
                                  const std::vector<std::string>& lines) {
  auto v = std::make_unique<Villager>(node_name);
  v->sheet = std::string(CHARACTER_DIR) + sheet + ".png";
  v->display_name = display_name;
  v->lines = lines;
  v->wander_radius = 2.0;
  v->position = at(tile);
  return static_cast<Villager*>(entities->add_child(std::move(v)));
}

// Picks shore tiles by position in the rectangle, without looking at neighbours. The wall leaves
// 0.6 tile free on each side, so 4x3 cells give 2.8x1.8 tiles; both sides need at least 2 cells.
// The body is a child of the pond and leaves with it.
Node2D* WorldArea::add_pond(CellRect r, const std::string& name) {
  TileLayer* pond = make_water_layer(this, name);
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const int sx = x == r.x ? 0 : (x == r.x + r.w - 1 ? 2 : 1);
      const int sy = y == r.y ? 0 : (y == r.y + r.h - 1 ? 2 : 1);
      set_px_tile(*pond, {x, y}, {640 + 16 * sx, 192 + 16 * sy});
    }
  auto* body = pond->make_child<StaticBody2D>("Water");
  body->collision_layer = 1;
  body->collision_mask = 0;
  const Vec2 size{double(r.w), double(r.h)};
  body->add_rect(at(Vec2{double(r.x), double(r.y)} + size * 0.5), at(size - Vec2{1.2, 1.2}));
  return pond;
}

// Coming from "foret" it tries "FromForet", then "SpawnPoint", then the origin, which is the map's
// centre.
Vec2 WorldArea::spawn_position(const std::string& from) const {
  if (!from.empty()) {
    if (auto* m = dynamic_cast<Node2D*>(child_named("From" + capitalised(from))))
      return m->global_position();
  }
  if (auto* m = dynamic_cast<Node2D*>(child_named("SpawnPoint"))) return m->global_position();
  return {0, 0};
}

Node2D* WorldArea::rest_spot() const {
  return dynamic_cast<Node2D*>(child_named("RestSpot"));
}

// Looks at direct children only, which is where `add_gate` puts them.
std::vector<Gate*> WorldArea::gates() const {
  std::vector<Gate*> out;
  for (const auto& c : children())
    if (auto* g = dynamic_cast<Gate*>(c.get())) out.push_back(g);
  return out;
}

}  // namespace tolvary
