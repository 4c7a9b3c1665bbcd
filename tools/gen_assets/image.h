// A plain RGBA canvas: everything the generator draws lands in one of these before it is
// encoded. Nothing here touches SDL, so drawing is fast and byte-for-byte reproducible.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolvary::gen {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba&) const = default;
};

// Colour from reals in 0..1 (clamped), rounded half away from zero.
Rgba rgb(double r, double g, double b, double a = 1.0);
Rgba hex(uint32_t rrggbb);
// "#rrggbb" (the "#" optional); def for anything else.
Rgba parse_hex(const std::string& text, Rgba def);
// Moves c by t (-1..1) toward white (t > 0) or black (t < 0); alpha kept.
Rgba shade(Rgba c, double t);
Rgba mix(Rgba a, Rgba b, double t);

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

class Image {
 public:
  Image() = default;
  Image(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h) {}

  int width() const { return w_; }
  int height() const { return h_; }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
  Rgba get(int x, int y) const { return inside(x, y) ? px_[idx(x, y)] : Rgba{}; }
  void set(int x, int y, Rgba c) {
    if (inside(x, y)) px_[idx(x, y)] = c;
  }
  // Source-over blend of c onto the pixel.
  void blend(int x, int y, Rgba c);
  void fill(Rect r, Rgba c);
  void frame(Rect r, Rgba c);
  // Copies src (all of it) with its top-left at (x, y); transparent pixels are skipped.
  void paste(const Image& src, int x, int y);
  // Copies the region r of src into a new image.
  Image crop(Rect r) const;
  Image mirrored() const;
  // Draws a 1 px outline in c around every opaque area inside the region r (default whole).
  void outline(Rgba c);
  void outline(Rect r, Rgba c);
  bool blank(Rect r) const;
  const std::vector<Rgba>& pixels() const { return px_; }

 private:
  size_t idx(int x, int y) const { return static_cast<size_t>(y) * w_ + x; }
  int w_ = 0, h_ = 0;
  std::vector<Rgba> px_;
};

// PNG file bytes (RGBA, 8 bits, no ancillary chunks, fixed compression: deterministic).
std::string encode_png(const Image& img);

}  // namespace tolvary::gen
