#include "engine/tile_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_tree.h"

namespace tolvary {

void TileLayer::set_cell(Vec2i cell, Vec2i atlas_cell) {
  cells_[key(cell)] = atlas_cell;
}
void TileLayer::erase_cell(Vec2i cell) {
  cells_.erase(key(cell));
}

Vec2i TileLayer::get_cell(Vec2i cell) const {
  auto it = cells_.find(key(cell));
  return it == cells_.end() ? Vec2i{-1, -1} : it->second;
}

bool TileLayer::has_cell(Vec2i cell) const {
  return cells_.count(key(cell)) > 0;
}
void TileLayer::clear() {
  cells_.clear();
}

std::vector<Vec2i> TileLayer::used_cells() const {
  std::vector<Vec2i> out;
  out.reserve(cells_.size());
  for (const auto& [k, v] : cells_) {
    out.push_back({int32_t(uint32_t(k >> 32)), int32_t(uint32_t(k & 0xffffffffu))});
  }
  std::sort(out.begin(), out.end(),
            [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return out;
}

Vec2i TileLayer::local_to_map(Vec2 local) const {
  const double s = tile_set ? tile_set->tile_size : 16;
  return {int(std::floor(local.x / s)), int(std::floor(local.y / s))};
}

Vec2 TileLayer::map_to_local(Vec2i cell) const {
  const double s = tile_set ? tile_set->tile_size : 16;
  return {(cell.x + 0.5) * s, (cell.y + 0.5) * s};
}

void TileLayer::draw(Canvas& canvas) const {
  if (!tile_set || !tile_set->texture || cells_.empty()) return;
  const double s = tile_set->tile_size;
  // Only cells inside the canvas are drawn.
  const Transform2D inv = canvas.transform().affine_inverse();
  Vec2 lo{1e300, 1e300}, hi{-1e300, -1e300};
  const double W = canvas.view_size().x, H = canvas.view_size().y;
  const Vec2 corners[4] = {{0, 0}, {W, 0}, {0, H}, {W, H}};
  for (const Vec2& c : corners) {
    const Vec2 p = inv.xform(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const Rect2 view(lo, hi - lo);
  for (const auto& [k, atlas] : cells_) {
    const int cx = int32_t(uint32_t(k >> 32)), cy = int32_t(uint32_t(k & 0xffffffffu));
    const Rect2 dst(cx * s, cy * s, s, s);
    if (!dst.intersects(view)) continue;
    canvas.draw_texture_region(*tile_set->texture, dst, Rect2(atlas.x * s, atlas.y * s, s, s));
  }
}

}  // namespace tolvary
