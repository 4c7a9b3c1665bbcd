// Shape filling in pixel space: pixel centres are tested against the shape, so every shape
// comes out hard-edged (pixel art) and identical on every run. `soft` adds the house shading:
// a lighter rim toward the top left, a darker one toward the bottom right.
#pragma once

#include <vector>

#include "image.h"

namespace tolvary::gen {

struct Pt {
  double x = 0, y = 0;
};

// The shared art direction: outline ink, light and shadow strengths.
inline constexpr double LIGHT_TONE = 0.2;
inline constexpr double SHADOW_TONE = -0.22;
Rgba ink();  // #131b1b, the interface ink

void ellipse(Image& img, double cx, double cy, double rx, double ry, Rgba c, bool soft = true);
void polygon(Image& img, const std::vector<Pt>& pts, Rgba c, bool soft = true);
void line(Image& img, double x0, double y0, double x1, double y1, Rgba c);
void dot(Image& img, double x, double y, Rgba c);
// A filled rectangle with optional soft shading (top row light, bottom row dark).
void block(Image& img, double x, double y, double w, double h, Rgba c, bool soft = true);

}  // namespace tolvary::gen
