/*
 * Turns shapes, pictures and text given in a node's coordinates into the backend primitives
 * `fill_triangles`, `blit` and `blit_text`. Points are transformed and colours modulated at the
 * time of the call, so the transform and modulate colour must be set before drawing. Filled shapes
 * become flat lists with three points per triangle, and a picture becomes four corners plus a
 * source region.
 */
#include "engine/canvas.h"

#include <cmath>

#include "engine/font.h"

namespace tolvary {

namespace {

// Twice the signed area of the triangle o, a, b. The sign tells on which side of the line o-a the
// point b lies; 0 means the three are in line.
double cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// The point is inside unless two of the signs disagree, so either winding works. A zero sets
// neither flag, so a point on an edge counts as inside.
bool inside_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  const double d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
  const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

// Ear clipping of a simple polygon into triangles.
std::vector<Vec2> triangulate(const std::vector<Vec2>& pts) {
  std::vector<Vec2> out;
  if (pts.size() < 3) return out;
  std::vector<size_t> idx(pts.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  double area = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
    // Sums to twice the signed area. Only its sign is kept, to let the corner test below work for
    // both windings: the square (0,0), (2,0), (2,2), (0,2) gives 8, and the reverse order gives
    // -8.
    area += a.x * b.y - b.x * a.y;
  }
  const double sign = area >= 0 ? 1 : -1;
  size_t guard = 0;
  while (idx.size() > 3 && guard++ < pts.size() * pts.size()) {
    bool clipped = false;
    for (size_t i = 0; i < idx.size(); ++i) {
      const size_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                   ic = idx[(i + 1) % idx.size()];
      // A reflex or straight corner cannot be an ear.
      if (cross(pts[ia], pts[ib], pts[ic]) * sign <= 0) continue;
      bool ear = true;
      for (size_t j : idx) {
        if (j == ia || j == ib || j == ic) continue;
        // A remaining vertex in or on the candidate triangle rules the corner out, since cutting
        // there could cut across the outline.
        if (inside_triangle(pts[j], pts[ia], pts[ib], pts[ic])) {
          ear = false;
          break;
        }
      }
      if (!ear) continue;
      out.insert(out.end(), {pts[ia], pts[ib], pts[ic]});
      idx.erase(idx.begin() + std::ptrdiff_t(i));
      clipped = true;
      // `idx` has just changed, so the search starts over with the new neighbours.
      break;
    }
    if (!clipped) break;  // degenerate: fan the rest
  }
  // With three vertices left this emits the one closing triangle.
  for (size_t i = 1; i + 1 < idx.size(); ++i)
    out.insert(out.end(), {pts[idx[0]], pts[idx[i]], pts[idx[i + 1]]});
  return out;
}

}  // namespace

void Canvas::draw_rect(const Rect2& r, Color color, bool filled, double width) {
  const Vec2 a = r.position, b{r.end().x, r.position.y}, c = r.end(), d{r.position.x, r.end().y};
  if (!filled) {
    // Outline inside the rectangle.
    const double w = width;
    draw_rect({a, {r.size.x, w}}, color);
    draw_rect({{a.x, c.y - w}, {r.size.x, w}}, color);
    // The side strips leave out the corners, which the top and bottom strips already cover; a
    // translucent colour would otherwise be blended twice there. For a 10 by 10 rectangle and
    // width 1 they are 8 high.
    draw_rect({{a.x, a.y + w}, {w, r.size.y - 2 * w}}, color);
    draw_rect({{c.x - w, a.y + w}, {w, r.size.y - 2 * w}}, color);
    return;
  }
  const Transform2D& t = transform_;
  fill_triangles({t.xform(a), t.xform(b), t.xform(c), t.xform(a), t.xform(c), t.xform(d)},
                 mod(color));
}

void Canvas::draw_line(Vec2 a, Vec2 b, Color color, double width) {
  const Vec2 dir = (b - a).normalized();
  if (dir == Vec2{}) return;
  const Vec2 n = Vec2{-dir.y, dir.x} * (width / 2);
  const Transform2D& t = transform_;
  const Vec2 p0 = t.xform(a + n), p1 = t.xform(b + n), p2 = t.xform(b - n), p3 = t.xform(a - n);
  fill_triangles({p0, p1, p2, p0, p2, p3}, mod(color));
}

// Each segment is a separate quad with square ends, so joints are neither mitred nor rounded.
void Canvas::draw_polyline(const std::vector<Vec2>& pts, Color color, double width, bool closed) {
  for (size_t i = 0; i + 1 < pts.size(); ++i) draw_line(pts[i], pts[i + 1], color, width);
  if (closed && pts.size() > 2) draw_line(pts.back(), pts.front(), color, width);
}

void Canvas::draw_polygon(const std::vector<Vec2>& pts, Color color) {
  std::vector<Vec2> tris = triangulate(pts);
  // An affine transform keeps the triangulation valid, so the polygon can be cut up in local
  // coordinates first.
  for (Vec2& p : tris) p = transform_.xform(p);
  fill_triangles(tris, mod(color));
}

void Canvas::draw_circle(Vec2 center, double radius, Color color) {
  if (radius <= 0) return;
  const Vec2 s = transform_.scale();
  const double screen_r = radius * std::max(std::abs(s.x), std::abs(s.y));
  // The count follows the size on the canvas: a radius of 20 pixels gives 30 segments, and from 64
  // pixels on it stays at 96.
  const int segments = std::clamp(int(screen_r * 1.5), 12, 96);
  std::vector<Vec2> tris;
  tris.reserve(size_t(segments) * 3);
  const Vec2 c = transform_.xform(center);
  // Rim points go through the whole transform, so uneven scaling gives an ellipse.
  Vec2 prev = transform_.xform(center + Vec2{radius, 0});
  for (int i = 1; i <= segments; ++i) {
    const double a = 2 * M_PI * i / segments;
    const Vec2 p = transform_.xform(center + Vec2{std::cos(a) * radius, std::sin(a) * radius});
    tris.insert(tris.end(), {c, prev, p});
    prev = p;
  }
  fill_triangles(tris, mod(color));
}

namespace {

bool whole(double v) {
  return std::abs(v - std::round(v)) < 1e-9;
}

}  // namespace

void Canvas::draw_texture_region(const Texture& tex, const Rect2& dst_in, const Rect2& src_in,
                                 Color color, bool flip_h, bool flip_v) {
  Rect2 dst = dst_in, src = src_in;
  // An upright region drawn at a whole-number magnification only covers the canvas where its
  // pixels are not transparent: draw just that part (the same pixels, far fewer to blend).
  const bool upright = std::abs(transform_.x.y) < 1e-9 && std::abs(transform_.y.x) < 1e-9;
  // Cropping must not change which source pixel lands where, hence the whole-number tests on both
  // the region and the final magnification. Placeholders are left out so that their block keeps
  // its full size.
  if (fast_paths && upright && !tex.is_placeholder() && src.size.x > 0 && src.size.y > 0 &&
      whole(src.position.x) && whole(src.position.y) && whole(src.size.x) && whole(src.size.y)) {
    const double kx = dst.size.x / src.size.x, ky = dst.size.y / src.size.y;
    if (kx > 0 && ky > 0 && whole(kx * transform_.x.x) && whole(ky * transform_.y.y)) {
      const Rect2 v = tex.coverage(src).visible;
      if (v.size.x <= 0 || v.size.y <= 0) return;
      if (v != src) {
        // Under a flip the trimmed margin on the far side becomes the near one. For a region 16
        // wide whose visible part spans 4 to 10, `left` is 4 unflipped and 16 - 10 = 6 flipped; at
        // kx 2 the flipped picture starts 12 further right.
        const double left = flip_h ? src.end().x - v.end().x : v.position.x - src.position.x;
        const double top = flip_v ? src.end().y - v.end().y : v.position.y - src.position.y;
        dst = {dst.position + Vec2{left * kx, top * ky}, v.size * Vec2{kx, ky}};
        src = v;
      }
    }
  }
  Vec2 corners[4] = {
      dst.position, {dst.end().x, dst.position.y}, dst.end(), {dst.position.x, dst.end().y}};
  // Mirroring swaps destination corners and leaves `src` alone, so the backend needs no flip
  // flags.
  if (flip_h) {
    std::swap(corners[0], corners[1]);
    std::swap(corners[2], corners[3]);
  }
  if (flip_v) {
    std::swap(corners[0], corners[3]);
    std::swap(corners[1], corners[2]);
  }
  for (Vec2& c : corners) c = transform_.xform(c);
  // The test uses the bounding box of the transformed corners, so a rotated picture may pass it
  // and still show nothing.
  if (fast_paths) {
    // Wholly outside the canvas (or its clip): nothing to draw.
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& c : corners) {
      lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
      hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
    }
    const Rect2 box(lo, hi - lo);
    if (!box.intersects(Rect2({0, 0}, view_size_))) return;
    if (has_clip_ && !box.intersects(clip_)) return;
  }
  const bool axis_aligned = upright;
  // The block takes the canvas modulation but not the `color` argument.
  if (tex.is_placeholder()) {
    // A missing picture: a visible magenta block.
    const Color magenta = mod(Color(1, 0, 1, 1));
    fill_triangles({corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]},
                   magenta);
    return;
  }
  blit(tex, src, corners, mod(color), axis_aligned);
}

void Canvas::draw_texture(const Texture& tex, Vec2 at, Color color) {
  draw_texture_region(tex, {at, tex.size()}, {{0, 0}, tex.size()}, color);
}

void Canvas::draw_text(const Font& font, Vec2 at, const std::string& text, int size, Color color,
                       int outline, Color outline_color) {
  if (text.empty() || !font.valid()) return;
  const Vec2 p = transform_.xform(at);
  // Only the starting point goes through the full transform. Runs advance along the canvas x axis
  // at the horizontal scale, so text does not turn with its node.
  const double k = std::abs(transform_.scale().x);
  const auto runs = font.runs(text, size);
  // Outlines of every run first, so no outline covers a neighbouring glyph.
  for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
    for (const Font::Run& r : runs) {
      if (!r.font) continue;  // a widened space draws nothing
      const Vec2 q = p + Vec2{r.x * k, 0};
      if (pass == 0) {
        // The outline starts `outline` pixels up and left of the fill, scaled like the text.
        blit_text(*r.font, r.text, size, outline, q - Vec2{double(outline), double(outline)} * k, k,
                  mod(outline_color));
      } else {
        blit_text(*r.font, r.text, size, 0, q, k, mod(color));
      }
    }
  }
}

// Skips the backend call when nothing changes. `clip_` keeps its old value after a clip is
// removed, so it is compared only while `has_clip_` is set.
void Canvas::set_clip(const Rect2* r) {
  if (!r && !has_clip_) return;
  if (r && has_clip_ && *r == clip_) return;
  has_clip_ = r != nullptr;
  if (r) clip_ = *r;
  apply_clip(r);
}

}  // namespace tolvary
