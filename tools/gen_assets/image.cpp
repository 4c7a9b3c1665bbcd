/*
 * Pixel drawing on an RGBA raster, and its encoding as a PNG byte string. Colours start as
 * fractions, packed numbers or hex text and all end as four bytes. Fills and pastes go through one
 * blending routine, which clips to the image, while frames, crops, mirrors and outlines write
 * pixels with set. An outline reads the alpha already drawn, so it must follow the shapes it
 * surrounds. The encoder walks the finished pixels row by row, compresses them with zlib and wraps
 * them in chunks.
 */
#include "image.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>

namespace tolvary::gen {

namespace {

uint8_t unit_byte(double v) {
  return static_cast<uint8_t>(std::round(std::clamp(v, 0.0, 1.0) * 255.0));
}

// The bytes promote to int, so b - a may be negative: from 100 to 0 at t = 0.2 gives 80.
uint8_t lerp_byte(uint8_t a, uint8_t b, double t) {
  return static_cast<uint8_t>(std::round(a + (b - a) * std::clamp(t, 0.0, 1.0)));
}

// Most significant byte first, the order PNG uses for its lengths, sizes and checksums.
void put_u32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// The length counts the data alone, whereas the checksum also covers the four-letter type.
void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_u32(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  put_u32(out, static_cast<uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
}

}  // namespace

Rgba rgb(double r, double g, double b, double a) {
  return {unit_byte(r), unit_byte(g), unit_byte(b), unit_byte(a)};
}

Rgba hex(uint32_t v) {
  return {static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v),
          255};
}

// Accepts six hex digits after an optional single '#'; anything else, empty text included, yields
// def. Checking the digits first means stoul cannot throw.
Rgba parse_hex(const std::string& text, Rgba def) {
  const std::string s = !text.empty() && text[0] == '#' ? text.substr(1) : text;
  if (s.size() != 6 || s.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return def;
  return hex(static_cast<uint32_t>(std::stoul(s, nullptr, 16)));
}

// Positive t moves towards white, negative towards black, and alpha is kept; beyond 1 either way
// the result is plain white or black.
Rgba shade(Rgba c, double t) {
  const uint8_t to = t > 0 ? 255 : 0;
  const double k = std::fabs(t);
  return {lerp_byte(c.r, to, k), lerp_byte(c.g, to, k), lerp_byte(c.b, to, k), c.a};
}

Rgba mix(Rgba a, Rgba b, double t) {
  return {lerp_byte(a.r, b.r, t), lerp_byte(a.g, b.g, t), lerp_byte(a.b, b.b, t),
          lerp_byte(a.a, b.a, t)};
}

void Image::blend(int x, int y, Rgba c) {
  // Leaving on zero alpha also keeps oa at 1 or more below, so the division is never by zero.
  if (!inside(x, y) || c.a == 0) return;
  Rgba& d = px_[idx(x, y)];
  if (c.a == 255 || d.a == 0) {
    d = c;
    return;
  }
  // Integer source-over, so results never depend on floating-point details.
  const int sa = c.a, da = d.a * (255 - sa) / 255, oa = sa + da;
  // Adding oa / 2 rounds to nearest. White at alpha 128 over opaque black: da = 127, oa = 255,
  // each channel (255 * 128 + 127) / 255 = 128.
  auto ch = [&](int s, int t) { return static_cast<uint8_t>((s * sa + t * da + oa / 2) / oa); };
  d = {ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), static_cast<uint8_t>(oa)};
}

void Image::fill(Rect r, Rgba c) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) blend(x, y, c);
}

void Image::frame(Rect r, Rgba c) {
  for (int x = r.x; x < r.x + r.w; ++x) {
    set(x, r.y, c);
    set(x, r.y + r.h - 1, c);
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    set(r.x, y, c);
    set(r.x + r.w - 1, y, c);
  }
}

void Image::paste(const Image& src, int x, int y) {
  for (int sy = 0; sy < src.h_; ++sy)
    for (int sx = 0; sx < src.w_; ++sx) blend(x + sx, y + sy, src.get(sx, sy));
}

Image Image::crop(Rect r) const {
  Image out(r.w, r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) out.set(x, y, get(r.x + x, r.y + y));
  return out;
}

Image Image::mirrored() const {
  Image out(w_, h_);
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) out.set(w_ - 1 - x, y, get(x, y));
  return out;
}

void Image::outline(Rgba c) {
  outline({0, 0, w_, h_}, c);
}

void Image::outline(Rect r, Rgba c) {
  // The mask is taken before any ink is set; testing live pixels would let fresh ink count as
  // solid and spread across the area. Alpha of 96 or less counts as empty and may be inked over.
  std::vector<uint8_t> solid(static_cast<size_t>(r.w) * r.h);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) solid[y * r.w + x] = get(r.x + x, r.y + y).a > 96;
  auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < r.w && y < r.h && solid[y * r.w + x];
  };
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      if (at(x, y)) continue;
      // Only the four direct neighbours count, so diagonal corners stay open, and art touching the
      // edge of r gets no line on that side.
      if (at(x - 1, y) || at(x + 1, y) || at(x, y - 1) || at(x, y + 1)) set(r.x + x, r.y + y, c);
    }
}

// A single pixel of alpha 1 is enough to fail; an empty rectangle is blank.
bool Image::blank(Rect r) const {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x)
      if (get(x, y).a != 0) return false;
  return true;
}

std::string encode_png(const Image& img) {
  std::string raw;
  raw.reserve(static_cast<size_t>(img.width() * 4 + 1) * img.height());
  for (int y = 0; y < img.height(); ++y) {
    raw.push_back(0);  // filter type: none
    for (int x = 0; x < img.width(); ++x) {
      const Rgba c = img.get(x, y);
      raw.push_back(static_cast<char>(c.r));
      raw.push_back(static_cast<char>(c.g));
      raw.push_back(static_cast<char>(c.b));
      raw.push_back(static_cast<char>(c.a));
    }
  }
  // Worst-case size going in; compress2 replaces len with the real one, and the buffer is cut to
  // it.
  uLongf len = compressBound(raw.size());
  std::string packed(len, '\0');
  compress2(reinterpret_cast<Bytef*>(packed.data()), &len,
            reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 6);
  packed.resize(len);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put_u32(ihdr, static_cast<uint32_t>(img.width()));
  put_u32(ihdr, static_cast<uint32_t>(img.height()));
  // The explicit length keeps the zero bytes, which would otherwise end the literal: 8 bits per
  // channel, colour type 6 (RGBA), then default compression, filtering and no interlacing.
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);
  put_chunk(out, "IHDR", ihdr);
  put_chunk(out, "IDAT", packed);
  put_chunk(out, "IEND", "");
  return out;
}

}  // namespace tolvary::gen
