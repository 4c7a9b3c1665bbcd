// A ground layer of square tiles cut from one atlas picture.
#pragma once

#include <cstdint>
#include <memory>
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

  // Drawn through a picture of every cell at 1x, made again only after a cell or the tile
  // set's picture changed: a frame then copies what is in view at once, magnified, in place
  // of one copy per cell. Used when the cells fill their bounding rectangle and the layer is
  // drawn upright at a whole-number scale (the same pixels either way); otherwise, or when
  // off, each cell is drawn on its own.
  bool cached = true;
  // The picture of the cells as last drawn (nullptr when the cells were drawn one by one).
  const Texture* cache_picture() const { return cache_used_ ? cache_.get() : nullptr; }

  void draw(Canvas& canvas) const override;

 private:
  bool draw_from_cache(Canvas& canvas, const Rect2& view) const;
  void invalidate() { cache_stale_ = true; }

  static uint64_t key(Vec2i c) { return (uint64_t(uint32_t(c.x)) << 32) | uint32_t(c.y); }
  std::unordered_map<uint64_t, Vec2i> cells_;
  // The drawing cache (see `cached`): its picture, the cells' bounds in local px and what it
  // was made from.
  mutable std::unique_ptr<Texture> cache_;
  mutable Rect2 cache_rect_;
  mutable bool cache_stale_ = true;
  mutable bool cache_ok_ = false;
  mutable bool cache_used_ = false;
  mutable const Texture* cache_atlas_ = nullptr;
  mutable uint64_t cache_atlas_version_ = 0;
  mutable int cache_tile_size_ = 0;
};

}  // namespace tolvary
