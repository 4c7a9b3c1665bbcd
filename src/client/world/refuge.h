// The player's refuge: a clearing south of the village with the kitchen garden, the tent where
// the team rests, the hut, the desk computer and six plots where element zones are built.
// The plots show the game state's zones when they are built, and `refresh_zones` redecorates
// only the plots whose element changed.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "client/world/map_sketch.h"
#include "client/world/world_area.h"

namespace tolvary {

// The desk computer that opens the creature list: drawn in code, with a solid base.
class Computer : public Node2D {
 public:
  explicit Computer(std::string name = "Computer");
  void enter_tree() override;
  void draw(Canvas& canvas) const override;
};

class RefugeArea : public WorldArea {
 public:
  struct ZoneDecor {
    std::string kind;
    Vec2 offset;  // tiles from the plot's centre
  };
  struct ZoneLook {
    std::string element;
    Color ground;
    std::vector<ZoneDecor> decor;  // "Eau" also gets its pond
  };
  static constexpr std::array<Vec2i, 6> ZONE_SLOTS = {
      {{-24, -11}, {-24, -3}, {-24, 5}, {17, -11}, {17, -3}, {17, 5}}};
  static constexpr Vec2i ZONE_SIZE{6, 5};
  static constexpr Color FREE_GROUND{0.4f, 0.3f, 0.2f, 0.12f};
  static constexpr const char* SOIL = "assets/licensed/dunmoss/pixel-plains/crops/soil.png";
  static const std::vector<ZoneLook>& ZONE_LOOK();

  RefugeArea() : WorldArea("Refuge") { location_id = "refuge"; }

  static MapSketch refuge_sketch();
  // The px centre of a plot.
  static Vec2 zone_center(int slot);
  // Brings every plot up to date with the game state's zones; answers how many were rebuilt.
  int refresh_zones();

  void build() override;

 private:
  std::string zone_of(int slot) const;
  void decorate(Node2D* plot, const std::string& element);
  void add_garden();
  std::vector<std::unique_ptr<Node>> leaving_;
};

}  // namespace tolvary
