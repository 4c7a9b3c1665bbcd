// A ground layer of square tiles cut from one atlas picture.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/canvas_item.h"
#include "engine/texture.h"

namespace tolvary {

// The atlas: cell (cx, cy) is the tile at px (cx * tile_size, cy * tile_size).
struct TileSet {
  TextureRef texture;
  int tile_size = 16;
};

class TileLayer : public Node2D {
 public:
  explicit TileLayer(std::string name = "TileLayer") : Node2D(std::move(name)) {}

  std::shared_ptr<TileSet> tile_set;

  // Cell (x, y) covers local px [x * size, (x + 1) * size).
  void set_cell(Vec2i cell, Vec2i atlas_cell);
  void erase_cell(Vec2i cell);
  // The atlas cell, or (-1, -1) for an empty cell.
  Vec2i get_cell(Vec2i cell) const;
  bool has_cell(Vec2i cell) const;
  void clear();
  size_t cell_count() const { return cells_.size(); }
  std::vector<Vec2i> used_cells() const;
  // The cell holding a local point.
  Vec2i local_to_map(Vec2 local) const;
  Vec2 map_to_local(Vec2i cell) const;  // the cell's centre

  void draw(Canvas& canvas) const override;

 private:
  static uint64_t key(Vec2i c) { return (uint64_t(uint32_t(c.x)) << 32) | uint32_t(c.y); }
  std::unordered_map<uint64_t, Vec2i> cells_;
};

}  // namespace tolvary
