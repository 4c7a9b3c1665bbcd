/*
 * Draws widget frames and computes the rectangle left for their content. A flat box is built from
 * plain rectangles while its corners are square, and from polygon outlines once a corner has a
 * radius. A textured box cuts source and target into a three by three grid and copies slice by
 * slice, replacing a centre of one colour with a plain fill. That colour check runs once per box,
 * and its result is kept for later draws.
 */
#include "engine/style_box.h"

#include <cmath>
#include <vector>

namespace tolvary {

Rect2 StyleBox::content_rect(const Rect2& r) const {
  const double l = content_margin(SIDE_LEFT), t = content_margin(SIDE_TOP);
  // Margins wider than the rectangle give an empty content area, not a negative one: width 10 with
  // margins of 8 and 8 yields 0.
  const double w = std::max(0.0, r.size.x - l - content_margin(SIDE_RIGHT));
  const double h = std::max(0.0, r.size.y - t - content_margin(SIDE_BOTTOM));
  return {{r.position.x + l, r.position.y + t}, {w, h}};
}

namespace {

// The outline of a rectangle with rounded corners, clockwise from the top-left arc.
std::vector<Vec2> rounded_outline(const Rect2& r, const std::array<double, 4>& radius) {
  std::vector<Vec2> pts;
  // Half the shorter side is the most a corner can take before neighbouring arcs overlap: a 40x20
  // rectangle limits a radius of 50 to 10.
  const double max_r = std::min(r.size.x, r.size.y) / 2;
  const Vec2 centres[4] = {{r.position.x, r.position.y},
                           {r.end().x, r.position.y},
                           {r.end().x, r.end().y},
                           {r.position.x, r.end().y}};
  const Vec2 inward[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  for (int c = 0; c < 4; ++c) {
    const double rad = std::clamp(radius[size_t(c)], 0.0, max_r);
    const Vec2 centre = centres[c] + inward[c] * rad;
    // About one segment per pixel of radius, from 2 to 12: radius 8 gives 9 points, radius 30
    // gives 13. A square corner contributes its single corner point.
    const int steps = rad > 0 ? std::clamp(int(rad), 2, 12) : 0;
    // With y pointing down, the first arc starts at its left end (angle pi) and turns towards the
    // top; each later corner starts a quarter turn further on.
    const double a0 = M_PI + c * M_PI / 2;
    if (steps == 0) {
      pts.push_back(centres[c]);
      continue;
    }
    for (int i = 0; i <= steps; ++i) {
      const double a = a0 + (M_PI / 2) * i / steps;
      pts.push_back(centre + Vec2{std::cos(a) * rad, std::sin(a) * rad});
    }
  }
  return pts;
}

bool rounded(const std::array<double, 4>& radius) {
  for (double r : radius) {
    if (r > 0) return true;
  }
  return false;
}

Color clamped(Color c) {
  return {std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f),
          std::clamp(c.a, 0.0f, 1.0f)};
}

}  // namespace

void StyleBoxFlat::draw(Canvas& canvas, const Rect2& r) const {
  if (r.size.x <= 0 || r.size.y <= 0) return;
  const double bl = border_width[SIDE_LEFT], bt = border_width[SIDE_TOP],
               br = border_width[SIDE_RIGHT], bb = border_width[SIDE_BOTTOM];
  const bool has_border = bl > 0 || bt > 0 || br > 0 || bb > 0;
  const Rect2 inner{{r.position.x + bl, r.position.y + bt},
                    {std::max(0.0, r.size.x - bl - br), std::max(0.0, r.size.y - bt - bb)}};
  if (!rounded(corner_radius)) {
    // With a border the fill stays inside it, so a translucent border does not show the fill
    // beneath.
    if (draw_center) canvas.draw_rect(has_border ? inner : r, bg_color);
    if (!has_border) return;
    canvas.draw_rect({r.position, {r.size.x, bt}}, border_color);
    canvas.draw_rect({{r.position.x, r.end().y - bb}, {r.size.x, bb}}, border_color);
    // The side strips fit between the top and bottom ones, so no corner is painted twice: a 50
    // high box with borders of 4 gets sides 42 high.
    canvas.draw_rect({{r.position.x, r.position.y + bt}, {bl, r.size.y - bt - bb}}, border_color);
    canvas.draw_rect({{r.end().x - br, r.position.y + bt}, {br, r.size.y - bt - bb}},
                     border_color);
    return;
  }
  const auto outer = rounded_outline(r, corner_radius);
  if (!has_border) {
    if (draw_center) canvas.draw_polygon(outer, bg_color);
    return;
  }
  std::array<double, 4> inner_radius = corner_radius;
  // The widest border is taken off each radius: 12 with borders 4, 4, 4 and 6 leaves 6. With equal
  // borders the inner and outer arcs share a centre.
  for (double& v : inner_radius) v = std::max(0.0, v - std::max({bl, bt, br, bb}));
  auto in = rounded_outline(inner, inner_radius);
  if (draw_center) canvas.draw_polygon(in, bg_color);
  // The ring: quads between the outer and the inner outline (same number of points).
  if (in.size() != outer.size()) return;
  for (size_t i = 0; i < outer.size(); ++i) {
    const size_t j = (i + 1) % outer.size();
    canvas.draw_polygon({outer[i], outer[j], in[j], in[i]}, border_color);
  }
}

void StyleBoxTexture::draw(Canvas& canvas, const Rect2& r) const {
  if (!texture || texture->is_placeholder() || r.size.x <= 0 || r.size.y <= 0) return;
  const Rect2 src = region.size.x > 0 && region.size.y > 0 ? region : Rect2({0, 0}, texture->size());
  const Color tint = clamped(modulate);
  const double ml = texture_margin[SIDE_LEFT], mt = texture_margin[SIDE_TOP],
               mr = texture_margin[SIDE_RIGHT], mb = texture_margin[SIDE_BOTTOM];
  // A rectangle smaller than the corners shrinks them evenly.
  const double kx = std::min(1.0, r.size.x / std::max(1.0, ml + mr));
  const double ky = std::min(1.0, r.size.y / std::max(1.0, mt + mb));
  const double dl = ml * kx, dr = mr * kx, dt = mt * ky, db = mb * ky;
  // The source cuts keep the full margins; only the target cuts use the shrunken ones, so a small
  // box still shows whole corners.
  const double sx[4] = {src.position.x, src.position.x + ml, src.end().x - mr, src.end().x};
  const double sy[4] = {src.position.y, src.position.y + mt, src.end().y - mb, src.end().y};
  const double dx[4] = {r.position.x, r.position.x + dl, r.end().x - dr, r.end().x};
  const double dy[4] = {r.position.y, r.position.y + dt, r.end().y - db, r.end().y};
  if (centre_state_ == 0) {
    // Set before the scan, so an empty centre or one with mixed colours stays on the picture path
    // and is not scanned again.
    centre_state_ = -1;
    const Image& img = texture->image();
    const int x0 = int(sx[1]), x1 = int(sx[2]), y0 = int(sy[1]), y1 = int(sy[2]);
    if (x1 > x0 && y1 > y0) {
      const Color first = img.get_pixel(x0, y0);
      bool same = true;
      for (int y = y0; y < y1 && same; ++y) {
        for (int x = x0; x < x1 && same; ++x) same = img.get_pixel(x, y) == first;
      }
      if (same) {
        centre_state_ = 1;
        centre_color_ = first;
      }
    }
  }
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      if (row == 1 && col == 1 && !draw_center) continue;
      if (row == 1 && col == 1 && centre_state_ == 1) {
        const Rect2 d{{dx[1], dy[1]}, {dx[2] - dx[1], dy[2] - dy[1]}};
        // The fill takes the same tint the picture slices get, so it matches the edges around it.
        if (d.size.x > 0 && d.size.y > 0) canvas.draw_rect(d, centre_color_ * tint);
        continue;
      }
      const Rect2 s{{sx[col], sy[row]}, {sx[col + 1] - sx[col], sy[row + 1] - sy[row]}};
      const Rect2 d{{dx[col], dy[row]}, {dx[col + 1] - dx[col], dy[row + 1] - dy[row]}};
      // A zero margin makes empty slices, which are skipped; with no margins at all only the
      // centre remains, stretched over the whole target.
      if (s.size.x <= 0 || s.size.y <= 0 || d.size.x <= 0 || d.size.y <= 0) continue;
      canvas.draw_texture_region(*texture, d, s, tint);
    }
  }
}

}  // namespace tolvary
