// The ground of a place: 16 px tiles of one shared atlas, grass in weighted variants chosen
// by the cell's coordinates alone, and dirt roads whose edge tiles follow their neighbours.
// The tables (grass variants, road tiles, the atlas) are data: resources/world/ground.json.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/tile_layer.h"

namespace tolvary {

class WorldTiles {
 public:
  // World unit: every design value of the world is in tiles of this many px.
  static constexpr int TILE = 16;

  struct GrassTile {
    Vec2i position;  // px in the atlas
    int weight = 0;
  };
  // The five grass variants, in order, with their weights.
  static const std::vector<GrassTile>& GRASS_TILES();
  // Road tile (px in the atlas) by neighbour key: up, right, down, left, "1" for dirt.
  static const std::map<std::string, Vec2i>& PATH();
  // The atlas picture's resource path.
  static const std::string& ATLAS();

  // The ground tile set, built on first call and shared for the life of the process.
  static std::shared_ptr<TileSet> tileset();
  // The grass variant index of a cell (the same cell gets the same grass everywhere).
  static int grass_variant(Vec2i cell);
  // Fills the layer: every grass cell gets its variant, every dirt cell its road tile; other
  // cells keep what they had. The layer gets the shared tile set.
  static void paint(TileLayer& layer, const std::vector<Vec2i>& grass, const std::set<Vec2i>& dirt);
  // The road tile position (px in the atlas) for one dirt cell; keys not in PATH (a lone
  // cell, a vertical strip, a dead end up or down) give the middle tile "1111".
  static Vec2i path_tile(const std::set<Vec2i>& dirt, Vec2i cell);
  // The neighbour key of a cell: "1" or "0" for up, right, down, left.
  static std::string path_key(const std::set<Vec2i>& dirt, Vec2i cell);
};

}  // namespace tolvary
