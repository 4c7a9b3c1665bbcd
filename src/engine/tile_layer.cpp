/*
 * Keeps a sparse grid of tiles and draws the part in view, either tile by tile or as one copy from
 * a picture of the whole layer. Cells live in a hash map whose 64-bit key packs x in the high half
 * and y in the low half; the loops unpack it again. Edits that change a cell mark the picture
 * stale, and draw lets draw_from_cache rebuild it before falling back on single tiles. The atlas
 * is watched through its address, version and tile size, so new atlas pixels show up in the
 * picture only after mark_dirty.
 */
#include "engine/tile_layer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_tree.h"

namespace tolvary {

void TileLayer::set_cell(Vec2i cell, Vec2i atlas_cell) {
  auto [it, fresh] = cells_.try_emplace(key(cell), atlas_cell);
  // Setting the same tile again keeps the cache, so code may rewrite unchanged cells each frame
  // without forcing a rebuild.
  if (!fresh && it->second == atlas_cell) return;
  it->second = atlas_cell;
  invalidate();
}
void TileLayer::erase_cell(Vec2i cell) {
  if (cells_.erase(key(cell)) > 0) invalidate();
}

// A cell set to (-1, -1) reads like an empty one here, yet has_cell and cell_count still count it.
Vec2i TileLayer::get_cell(Vec2i cell) const {
  auto it = cells_.find(key(cell));
  return it == cells_.end() ? Vec2i{-1, -1} : it->second;
}

bool TileLayer::has_cell(Vec2i cell) const {
  return cells_.count(key(cell)) > 0;
}
void TileLayer::clear() {
  if (cells_.empty()) return;
  cells_.clear();
  invalidate();
}

std::vector<Vec2i> TileLayer::used_cells() const {
  std::vector<Vec2i> out;
  out.reserve(cells_.size());
  for (const auto& [k, v] : cells_) {
    // The casts bring negative coordinates back: x = -1 is stored as 0xffffffff and returns as -1.
    out.push_back({int32_t(uint32_t(k >> 32)), int32_t(uint32_t(k & 0xffffffffu))});
  }
  // The hash map has no set order; sorting by row, then column, gives a repeatable list.
  std::sort(out.begin(), out.end(),
            [](Vec2i a, Vec2i b) { return a.y != b.y ? a.y < b.y : a.x < b.x; });
  return out;
}

Vec2i TileLayer::local_to_map(Vec2 local) const {
  const double s = tile_set ? tile_set->tile_size : 16;
  // floor, not truncation: at size 16, local x = -1 lies in cell -1, where a plain cast would give
  // 0.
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
  // All four corners are needed, since under a rotation any of them can be the outermost in local
  // space.
  for (const Vec2& c : corners) {
    const Vec2 p = inv.xform(c);
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  const Rect2 view(lo, hi - lo);
  cache_used_ = cached && canvas.fast_paths && draw_from_cache(canvas, view);
  if (cache_used_) return;
  for (const auto& [k, atlas] : cells_) {
    const int cx = int32_t(uint32_t(k >> 32)), cy = int32_t(uint32_t(k & 0xffffffffu));
    const Rect2 dst(cx * s, cy * s, s, s);
    if (!dst.intersects(view)) continue;
    canvas.draw_texture_region(*tile_set->texture, dst, Rect2(atlas.x * s, atlas.y * s, s, s));
  }
}

namespace {

// True for scales such as 2 or -1; false for 1.5, 0.5 and 0.
bool whole(double v) {
  return std::abs(v - std::round(v)) < 1e-9 && std::abs(v) >= 1;
}

// The largest picture the cache makes (px on a side).
constexpr int CACHE_MAX_SIDE = 4096;

}  // namespace

// True means the layer is dealt with, even when nothing was in view; false leaves the drawing to
// the caller's loop.
bool TileLayer::draw_from_cache(Canvas& canvas, const Rect2& view) const {
  const Transform2D& t = canvas.transform();
  if (std::abs(t.x.y) > 1e-9 || std::abs(t.y.x) > 1e-9 || !whole(t.x.x) || !whole(t.y.y))
    return false;
  const Texture& atlas = *tile_set->texture;
  const int s = tile_set->tile_size;
  if (cache_stale_ || cache_atlas_ != &atlas || cache_atlas_version_ != atlas.version() ||
      cache_tile_size_ != s) {
    // The inputs are recorded before the checks, and cache_ok_ turns true only at the end. A layer
    // that cannot be cached is thus examined once, not on each frame, until something changes.
    cache_stale_ = false;
    cache_atlas_ = &atlas;
    cache_atlas_version_ = atlas.version();
    cache_tile_size_ = s;
    cache_ok_ = false;
    cache_.reset();
    if (atlas.is_placeholder() || atlas.image().empty() || s <= 0) return false;
    // The cells' bounding rectangle; the cache serves only a layer that fills it.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const auto& [k, a] : cells_) {
      const int cx = int32_t(uint32_t(k >> 32)), cy = int32_t(uint32_t(k & 0xffffffffu));
      x0 = std::min(x0, cx), y0 = std::min(y0, cy), x1 = std::max(x1, cx), y1 = std::max(y1, cy);
      // The copy below indexes the atlas bytes without checks, so one tile reaching past the atlas
      // rules the cache out.
      if (a.x < 0 || a.y < 0 || (a.x + 1) * s > atlas.width() || (a.y + 1) * s > atlas.height())
        return false;
    }
    const int64_t w = int64_t(x1) - x0 + 1, h = int64_t(y1) - y0 + 1;
    // Keys are unique, so a count equal to the area means no holes: a 3 by 2 rectangle needs
    // exactly 6 cells.
    if (w * h != int64_t(cells_.size()) || w * s > CACHE_MAX_SIDE || h * s > CACHE_MAX_SIDE)
      return false;
    Image img(int(w * s), int(h * s));
    const std::vector<uint8_t>& from = atlas.image().bytes();
    std::vector<uint8_t>& to = img.bytes();
    for (const auto& [k, a] : cells_) {
      const int cx = int32_t(uint32_t(k >> 32)) - x0, cy = int32_t(uint32_t(k & 0xffffffffu)) - y0;
      for (int row = 0; row < s; ++row) {
        // With s = 16 and an atlas 64 wide, row 0 of tile (2, 1) starts at (16 * 64 + 32) * 4 =
        // 4224.
        const size_t src = (size_t(a.y * s + row) * size_t(atlas.width()) + size_t(a.x * s)) * 4;
        const size_t dst = (size_t(cy * s + row) * size_t(img.width()) + size_t(cx * s)) * 4;
        std::copy_n(&from[src], size_t(s) * 4, &to[dst]);
      }
    }
    cache_ = std::make_unique<Texture>(std::move(img));
    cache_rect_ = Rect2(double(x0) * s, double(y0) * s, double(w * s), double(h * s));
    cache_ok_ = true;
  }
  if (!cache_ok_) return false;
  // What is in view, in whole pixels of the picture.
  const double vx0 = std::max(view.position.x, cache_rect_.position.x);
  const double vy0 = std::max(view.position.y, cache_rect_.position.y);
  const double vx1 = std::min(view.end().x, cache_rect_.end().x);
  const double vy1 = std::min(view.end().y, cache_rect_.end().y);
  if (vx1 <= vx0 || vy1 <= vy0) return true;
  const Vec2 o = cache_rect_.position;
  // Rounded outwards to whole pixels: a view from 10.4 to 50.2 copies 10 to 51. Source and target
  // have equal sizes, so the canvas transform does all the scaling.
  const double px0 = std::floor(vx0 - o.x), py0 = std::floor(vy0 - o.y);
  const double px1 = std::ceil(vx1 - o.x), py1 = std::ceil(vy1 - o.y);
  const Rect2 src(px0, py0, px1 - px0, py1 - py0);
  canvas.draw_texture_region(*cache_, Rect2(o + src.position, src.size), src);
  return true;
}

}  // namespace tolvary
