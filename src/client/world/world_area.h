// The base of every place: its ground tile layer, its y-sorted layer of entities, the place's
// own build step and the walls just outside the map. It offers the recipes a small builder
// vocabulary (sketches, decor, markers, gates, wild creatures, villagers, ponds) and the main
// scene the queries it needs after a place change (arrival point, rest spot, gates, bounds).
//
// Draw layers, back to front: backdrop -20, ground -10, forest shade -9, room picture -8, zone
// grounds -6, garden soil -5, water and ponds -4, entities 0 (by foot point), labels 15.
// Collision layers: 1 the static world, 2 characters, 4 the player (which gates watch).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/signal.h"
#include "client/world/map_sketch.h"
#include "engine/physics.h"
#include "engine/tile_layer.h"

namespace tolvary {

class GameState;
class Prop;
class Villager;
class WildCreature;

// A rectangular trigger that asks for travel when the player's feet step into it.
class Gate : public Area2D {
 public:
  explicit Gate(std::string name = "Gate") : Area2D(std::move(name)) {}

  std::string destination;
  std::string label_text;
  Vec2 size_px{48, 16};
  Signal<const std::string&> travel_requested;

  // Active from its start until it fires; after that only a new entry checks, once.
  bool is_active() const { return active_; }

  void ready() override;
  void physics_process(double dt) override;

 private:
  void check();
  bool active_ = true;
};

// One wild spot of a place: the spot's species, its tile and whether it comes closer.
struct WildEntry {
  std::string spot;
  std::string species;
  Vec2 tile;
  bool curious = true;
};

class WorldArea : public Node2D {
 public:
  static constexpr int TILE = 16;
  static constexpr const char* WATER_SHEET = "assets/licensed/dunmoss/pixel-plains/water.png";
  static constexpr const char* CHARACTER_DIR = "assets/cc0/brickmoth/ninja-adventure/characters/";
  static constexpr double WATER_INSET = 0.3;
  static constexpr Color SHADE{0.05f, 0.16f, 0.08f, 0.32f};

  explicit WorldArea(std::string name = "WorldArea") : Node2D(std::move(name)) {}

  std::string location_id;
  Vec2i map_size{40, 30};
  TileLayer* ground = nullptr;
  Node2D* entities = nullptr;
  // The game the place shows (the species, the clock, what is discovered, the zones); the
  // creator sets it before the place enters the tree. Without one no wild creature is made.
  GameState* game = nullptr;

  // The place's recipe; runs once, after the ground and entities exist, before the bounds.
  virtual void build() {}

  // --- builder vocabulary ---
  static Vec2 at(Vec2 tiles) { return tiles * double(TILE); }
  static double tiles_between(Vec2 a, Vec2 b) { return a.distance_to(b) / TILE; }
  void apply_sketch(const MapSketch& sketch);
  // Clears forest from and reserves the cells within `radius` of each spot.
  static void keep_clear(MapSketch& sketch, const std::vector<Vec2>& spots, int radius = 1);
  Prop* add_prop(const std::string& kind, Vec2 tile, bool flip = false,
                 const std::string& node_name = "");
  Node2D* add_marker(const std::string& name, Vec2 tile);
  Gate* add_gate(const std::string& destination, const std::string& label, Vec2 tile,
                 Vec2 size_tiles = {3, 1}, bool arch = true);
  void add_wild(const std::vector<WildEntry>& table);
  Villager* add_villager(const std::string& node_name, const std::string& sheet, Vec2 tile,
                         const std::string& display_name, const std::vector<std::string>& lines);
  Node2D* add_pond(CellRect cells, const std::string& name = "Pond");

  // --- queries ---
  Rect2 bounds() const;
  Vec2 spawn_position(const std::string& from = "") const;
  Node2D* rest_spot() const;
  std::vector<Gate*> gates() const;

  // The water sheet's tile (px) for a water cell, from its neighbours and diagonals.
  static Vec2i water_tile(const MapSketch& sketch, Vec2i cell);
  // "foret" -> "Foret".
  static std::string capitalised(const std::string& id);

  void ready() override;

 private:
  void add_bounds();
};

}  // namespace tolvary
