// Shared helpers of the engine tests: a headless display (SDL's dummy driver unless the
// environment chose one) and a canvas that draws nothing.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/display.h"

namespace tolvary::testing {

inline std::unique_ptr<Display> open_headless() {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Display::Options o;
  o.headless = true;
  std::string err;
  auto d = Display::open(o, &err);
  EXPECT_TRUE(d) << err;
  return d;
}

// Records nothing; nodes' on_draw callbacks show the drawing order.
class NullCanvas : public Canvas {
 public:
  void fill_triangles(const std::vector<Vec2>&, Color) override {}
  void blit(const Texture&, const Rect2&, const Vec2[4], Color, bool) override {}
  void blit_text(const Font&, const std::string&, int, int, Vec2, double, Color) override {}
};

// 8-bit channels of a pixel, for readable comparisons.
struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
inline Rgb rgb_at(const Image& img, int x, int y) {
  const Color c = img.get_pixel(x, y);
  return {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b)};
}
inline std::ostream& operator<<(std::ostream& os, const Rgb& c) {
  return os << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

}  // namespace tolvary::testing
