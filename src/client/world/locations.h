// Five of the six places, as recipes: the village, the forest, the pond, the plains and the
// elder's house (the refuge has its own file). The outdoor places build a map sketch from a
// fixed seed text and a fixed sequence of builder calls, apply it, then add buildings,
// markers, gates, wild creatures and villagers. The villagers and their lines, and the
// hand-drawn blocks of the village and the refuge, are data: resources/world/.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/world/map_sketch.h"
#include "client/world/world_area.h"

namespace tolvary {

struct VillagerRecord {
  std::string place;
  std::string id;     // the node name quests and trainers name
  std::string sheet;  // a character sheet name ("OldMan")
  Vec2 tile;
  std::string name;  // shown
  std::vector<std::string> lines;
};

class Locations {
 public:
  // The six place ids, in the order of the world's table.
  static const std::vector<std::string>& PLACE_IDS();
  // "Forêt d'Ambrelune" for "foret"; "" for an unknown id.
  static std::string shown_name(const std::string& place);
  // Every villager of every place, in table order.
  static const std::vector<VillagerRecord>& VILLAGERS();
  static std::vector<VillagerRecord> villagers_of(const std::string& place);
  // The wild spots of a place, in table order (none for the village, the house, the refuge).
  static const std::vector<WildEntry>& wild_table(const std::string& place);
  // A hand-drawn block ("village", "refuge"): its rows and its top-left cell.
  static std::vector<std::string> block_rows(const std::string& name, Vec2i& top_left);

  // The finished sketch of an outdoor place (the refuge included); none for the house or an
  // unknown id. Pure: the same every time, on every device.
  static std::optional<MapSketch> sketch_for(const std::string& place);
  static MapSketch village_sketch();
  static MapSketch forest_sketch();
  static MapSketch pond_sketch();
  static MapSketch plains_sketch();

  // A new place for a known id (its scene root, named after the place), or none.
  static std::unique_ptr<WorldArea> make_place(const std::string& place, GameState* game);
};

class VillageArea : public WorldArea {
 public:
  VillageArea() : WorldArea("Village") { location_id = "village"; }
  void build() override;
};

class ForestArea : public WorldArea {
 public:
  ForestArea() : WorldArea("Foret") { location_id = "foret"; }
  void build() override;
};

class PondArea : public WorldArea {
 public:
  PondArea() : WorldArea("Mare") { location_id = "mare"; }
  void build() override;
};

class PlainsArea : public WorldArea {
 public:
  PlainsArea() : WorldArea("Plaine") { location_id = "plaine"; }
  void build() override;
};

// The elder's house: one room, no sketch.
class HouseArea : public WorldArea {
 public:
  static constexpr Rect2 FLOOR{-54, -30, 108, 100};
  static constexpr Vec2 DOORMAT{-14, 72};
  static constexpr const char* INTERIOR = "assets/licensed/dunmoss/pixel-plains/interior.png";

  HouseArea() : WorldArea("Maison") { location_id = "maison"; }
  void build() override;
};

}  // namespace tolvary
