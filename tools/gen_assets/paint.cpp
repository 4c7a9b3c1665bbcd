/*
 * Fills shapes pixel by pixel on an Image, with no antialiasing. The filled shapes share one
 * pattern: take the bounding pixels, test or clip them, pick a tone, then blend. Lines overwrite
 * pixels instead of blending.
 */
#include "paint.h"

#include <algorithm>
#include <cmath>

namespace tolvary::gen {

namespace {

Rgba toned(Rgba c, double u, double v) {
  // The weights form a direction of almost unit length, so t stays within about -1..1 inside an
  // ellipse. At u = v = 0.6, t is 0.83 and the pixel is dark; at u = v = -0.5, t is -0.69 and it
  // is light.
  const double t = u * 0.55 + v * 0.83;  // toward the bottom right
  if (t > 0.5) return shade(c, SHADOW_TONE);
  if (t < -0.62) return shade(c, LIGHT_TONE);
  return c;
}

}  // namespace

Rgba ink() {
  return hex(0x131b1b);
}

void ellipse(Image& img, double cx, double cy, double rx, double ry, Rgba c, bool soft) {
  if (rx <= 0 || ry <= 0) return;
  const int x0 = static_cast<int>(std::floor(cx - rx)), x1 = static_cast<int>(std::ceil(cx + rx));
  const int y0 = static_cast<int>(std::floor(cy - ry)), y1 = static_cast<int>(std::ceil(cy + ry));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      // Offset from the centre in radii. With cx = 8 and rx = 4, column 4 gives -0.875 and can be
      // inside, while column 12 gives 1.125 and is out.
      const double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v > 1.0) continue;
      img.blend(x, y, soft ? toned(c, u, v) : c);
    }
}

void polygon(Image& img, const std::vector<Pt>& pts, Rgba c, bool soft) {
  if (pts.size() < 3) return;
  double minx = pts[0].x, maxx = pts[0].x, miny = pts[0].y, maxy = pts[0].y;
  for (const Pt& p : pts) {
    minx = std::min(minx, p.x);
    maxx = std::max(maxx, p.x);
    miny = std::min(miny, p.y);
    maxy = std::max(maxy, p.y);
  }
  const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
  // The floor of 0.5 keeps the shading division below from dividing by zero on a flat polygon.
  const double hw = std::max(0.5, (maxx - minx) / 2), hh = std::max(0.5, (maxy - miny) / 2);
  for (int y = static_cast<int>(std::floor(miny)); y <= static_cast<int>(std::ceil(maxy)); ++y)
    for (int x = static_cast<int>(std::floor(minx)); x <= static_cast<int>(std::ceil(maxx)); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      bool in = false;
      for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const Pt& a = pts[i];
        const Pt& b = pts[j];
        // Even-odd test: each edge crossed to the right of the point flips the answer. Comparing
        // both ends with py first skips horizontal edges, so b.y - a.y is never zero here.
        if ((a.y > py) != (b.y > py) && px < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
      }
      if (in) img.blend(x, y, soft ? toned(c, (px - cx) / hw, (py - cy) / hh) : c);
    }
}

void line(Image& img, double x0, double y0, double x1, double y1, Rgba c) {
  const double dx = x1 - x0, dy = y1 - y0;
  // One sample per pixel along the longer axis, ends included: a span of 3 gives 4 samples. A
  // zero-length line gives n = 1, hence the guard on n - 1 below.
  const int n = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy)))) + 1;
  for (int i = 0; i < n; ++i) {
    const double t = n == 1 ? 0 : static_cast<double>(i) / (n - 1);
    img.set(static_cast<int>(std::floor(x0 + dx * t)), static_cast<int>(std::floor(y0 + dy * t)),
            c);
  }
}

void dot(Image& img, double x, double y, Rgba c) {
  img.blend(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(y)), c);
}

void block(Image& img, double x, double y, double w, double h, Rgba c, bool soft) {
  const int x0 = static_cast<int>(std::round(x)), y0 = static_cast<int>(std::round(y));
  // The far edge is rounded, not the size, so blocks that share an edge coordinate meet without
  // gap or overlap.
  const int x1 = static_cast<int>(std::round(x + w)), y1 = static_cast<int>(std::round(y + h));
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      Rgba k = c;
      if (soft && y1 - y0 > 2) {
        if (py == y0) k = shade(c, LIGHT_TONE);
        if (py == y1 - 1) k = shade(c, SHADOW_TONE);
      }
      img.blend(px, py, k);
    }
}

}  // namespace tolvary::gen
