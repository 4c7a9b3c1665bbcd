#include "engine/display.h"

#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <list>
#include <set>
#include <unordered_map>

#include "base/strings.h"
#include "engine/font.h"
#include "engine/render.h"
#include "engine/scene_tree.h"
#include "engine/sdl_backend.h"

namespace tolvary {

namespace {

std::set<uint64_t>& live_renderers() {
  static std::set<uint64_t> s;
  return s;
}
uint64_t next_generation = 0;

SDL_Color to_sdl(Color c) {
  return {Color::to8(c.r), Color::to8(c.g), Color::to8(c.b), Color::to8(c.a)};
}

// Text pictures are kept (white, tinted at draw time) until the cache grows past this.
constexpr size_t TEXT_CACHE_MAX = 1024;
// Translucent fills of at least this many pixels are blended by the canvas itself.
constexpr int64_t BIG_FILL = 16384;
// Opaque magnified copies of at least this many pixels are made by the canvas itself.
constexpr int64_t BIG_COPY = 4096;

class SdlCanvas final : public Canvas {
 public:
  // `surface`: the surface a software renderer draws on (nullptr for a window's renderer).
  SdlCanvas(SDL_Renderer* r, uint64_t generation, SDL_Surface* surface)
      : r_(r), gen_(generation), surface_(surface) {}
  ~SdlCanvas() override { clear_text(); }

  void next_frame() { ++frame_; }

  void fill_triangles(const std::vector<Vec2>& pts, Color color) override {
    if (pts.size() < 3 || color.a <= 0) return;
    // An upright rectangle (two triangles a b c, a c d) is a plain fill: far cheaper than
    // rasterising triangles on the software renderer.
    if (pts.size() == 6 && pts[0] == pts[3] && pts[2] == pts[4]) {
      const Vec2 a = pts[0], b = pts[1], c = pts[2], d = pts[5];
      const bool upright = (a.y == b.y && b.x == c.x && c.y == d.y && d.x == a.x) ||
                           (a.x == b.x && b.y == c.y && c.x == d.x && d.y == a.y);
      if (upright) {
        const int x0 = int(std::round(std::min(a.x, c.x))),
                  x1 = int(std::round(std::max(a.x, c.x)));
        const int y0 = int(std::round(std::min(a.y, c.y))),
                  y1 = int(std::round(std::max(a.y, c.y)));
        if (x1 <= x0 || y1 <= y0) return;
        const SDL_Color k = to_sdl(color);
        if (fast_paths && surface_ && k.a < 255 && int64_t(x1 - x0) * (y1 - y0) >= BIG_FILL &&
            blend_fill(x0, y0, x1, y1, k))
          return;
        SDL_SetRenderDrawColor(r_, k.r, k.g, k.b, k.a);
        const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
        SDL_RenderFillRect(r_, &rect);
        return;
      }
    }
    verts_.resize(pts.size());
    const SDL_Color c = to_sdl(color);
    for (size_t i = 0; i < pts.size(); ++i) {
      verts_[i] = {{float(pts[i].x), float(pts[i].y)}, c, {0, 0}};
    }
    SDL_RenderGeometry(r_, nullptr, verts_.data(), int(verts_.size()), nullptr, 0);
  }

  void blit(const Texture& tex, const Rect2& src, const Vec2 corners[4], Color color,
            bool axis_aligned) override {
    SDL_Texture* t = upload(tex);
    if (!t || color.a <= 0) return;
    if (axis_aligned) {
      copy_upright(tex, src, corners, color);
      return;
    }
    SDL_SetTextureColorMod(t, Color::to8(color.r), Color::to8(color.g), Color::to8(color.b));
    SDL_SetTextureAlphaMod(t, Color::to8(color.a));
    // Rotated: two textured triangles.
    const float w = float(tex.width()), h = float(tex.height());
    const float u0 = float(src.position.x) / w, v0 = float(src.position.y) / h;
    const float u1 = float(src.end().x) / w, v1 = float(src.end().y) / h;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Vertex v[4] = {
        {{float(corners[0].x), float(corners[0].y)}, white, {u0, v0}},
        {{float(corners[1].x), float(corners[1].y)}, white, {u1, v0}},
        {{float(corners[2].x), float(corners[2].y)}, white, {u1, v1}},
        {{float(corners[3].x), float(corners[3].y)}, white, {u0, v1}},
    };
    const int idx[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(r_, t, v, 4, idx, 6);
  }

  void apply_clip(const Rect2* r) override {
    if (!r) {
      SDL_RenderSetClipRect(r_, nullptr);
      return;
    }
    const int x0 = int(std::floor(r->position.x)), y0 = int(std::floor(r->position.y));
    const SDL_Rect c{x0, y0, std::max(0, int(std::ceil(r->end().x)) - x0),
                     std::max(0, int(std::ceil(r->end().y)) - y0)};
    SDL_RenderSetClipRect(r_, &c);
  }

  void blit_text(const Font& font, const std::string& text, int size, int outline, Vec2 at,
                 double scale, Color color) override {
    const TextPicture* pic = text_picture(font, text, size, outline);
    if (!pic || color.a <= 0) return;
    SDL_SetTextureColorMod(pic->texture, Color::to8(color.r), Color::to8(color.g),
                           Color::to8(color.b));
    SDL_SetTextureAlphaMod(pic->texture, Color::to8(color.a));
    const int x = int(std::round(at.x)), y = int(std::round(at.y));
    const SDL_Rect dst{x, y, int(std::round(pic->w * scale)), int(std::round(pic->h * scale))};
    // Shrunk text is filtered: a nearest copy would drop whole columns of the one-pixel
    // strokes and leave it unreadable. At its size or larger it stays sharp.
    SDL_SetTextureScaleMode(pic->texture,
                            dst.w < pic->w ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(r_, pic->texture, nullptr, &dst);
  }

 private:
  struct TextPicture {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
  };

  // The pixels of a w × h target that drawing may reach, [lo, hi) on each axis: all of them,
  // or those the clip rectangle covers.
  struct PixelBounds {
    int lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
    bool empty() const { return hi_x <= lo_x || hi_y <= lo_y; }
  };
  PixelBounds clipped_bounds(int w, int h) const {
    PixelBounds b{0, 0, w, h};
    if (const Rect2* c = clip()) {
      b.lo_x = std::max(b.lo_x, int(std::floor(c->position.x)));
      b.lo_y = std::max(b.lo_y, int(std::floor(c->position.y)));
      b.hi_x = std::min(b.hi_x, int(std::ceil(c->end().x)));
      b.hi_y = std::min(b.hi_y, int(std::ceil(c->end().y)));
    }
    return b;
  }
  // Where a copy of `s` magnified by (kx, ky) at (x0, y0) lands on the software surface.
  PixelBounds landing(const SDL_Rect& s, int x0, int y0, int kx, int ky) const {
    const PixelBounds b = clipped_bounds(surface_->w, surface_->h);
    return {std::max(x0, b.lo_x), std::max(y0, b.lo_y), std::min(x0 + s.w * kx, b.hi_x),
            std::min(y0 + s.h * ky, b.hi_y)};
  }
  // The software surface's pixels, written straight into until close_surface(); every earlier
  // drawing command reaches the surface first.
  uint8_t* open_surface() {
    SDL_RenderFlush(r_);
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    return static_cast<uint8_t*>(surface_->pixels);
  }
  void close_surface() {
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
  }

  // A translucent colour over a large part of the drawing surface (a veil over the whole
  // view), blended here by table look-ups: the renderer's own per-pixel arithmetic, with the
  // same results, is several times slower.
  bool blend_fill(int x0, int y0, int x1, int y1, SDL_Color k) {
    if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const PixelBounds b = clipped_bounds(surface_->w, surface_->h);
    x0 = std::max(x0, b.lo_x), y0 = std::max(y0, b.lo_y), x1 = std::min(x1, b.hi_x),
    y1 = std::min(y1, b.hi_y);
    if (x1 <= x0 || y1 <= y0) return true;
    uint8_t* const base = open_surface();
    // out = in * (255 - a) / 255 + c * a / 255 per channel (alpha: c = 255), in whole steps;
    // x / 255 is (x + 1 + (x >> 8)) >> 8 for every product of two bytes.
    const unsigned a = k.a, inv = 255 - a;
    const uint8_t add[4] = {uint8_t(k.b * a / 255), uint8_t(k.g * a / 255), uint8_t(k.r * a / 255),
                            uint8_t(a)};
#if defined(__SSE2__)
    const __m128i vinv = _mm_set1_epi16(short(inv)), one = _mm_set1_epi16(1);
    const __m128i vadd =
        _mm_setr_epi16(add[0], add[1], add[2], add[3], add[0], add[1], add[2], add[3]);
    const __m128i zero = _mm_setzero_si128();
    const auto blend8 = [&](__m128i px) {
      __m128i v = _mm_mullo_epi16(px, vinv);
      v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
      return _mm_add_epi16(v, vadd);
    };
#endif
    for (int y = y0; y < y1; ++y) {
      uint8_t* row = base + size_t(y) * size_t(surface_->pitch) + size_t(x0) * 4;
      const int n = (x1 - x0) * 4;
      int i = 0;
#if defined(__SSE2__)
      for (; i + 16 <= n; i += 16) {
        const __m128i px = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i lo = blend8(_mm_unpacklo_epi8(px, zero));
        const __m128i hi = blend8(_mm_unpackhi_epi8(px, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(lo, hi));
      }
#endif
      for (; i < n; i += 4) {
        for (int c = 0; c < 4; ++c) {
          const unsigned v = unsigned(row[i + c]) * inv;
          row[i + c] = uint8_t(((v + 1 + (v >> 8)) >> 8) + add[c]);
        }
      }
    }
    close_surface();
    return true;
  }

  // One run of a copy along one axis: `n` source pixels from `s` onto `len` canvas pixels
  // from `d`.
  struct Span {
    int s, n, d, len;
  };

  // Splits a copy of `n` source pixels, each `k` canvas pixels wide, starting at canvas pixel
  // `x0`, into the runs that fall inside [lo, hi): whole pixels in one run, and a source pixel
  // cut by the edge in a run of its own. Left to SDL, a cut copy is resampled and shifts the
  // picture by up to half a source pixel.
  static int spans(int x0, int n, int k, int lo, int hi, Span out[3]) {
    const int a = std::max(x0, lo), b = std::min(x0 + n * k, hi);
    if (b <= a) return 0;
    int count = 0;
    int first = (a - x0) / k;
    const int last = (b - 1 - x0) / k;
    if ((a - x0) % k != 0) {
      out[count++] = {first, 1, a, std::min(b, x0 + (first + 1) * k) - a};
      ++first;
    }
    int end = last + 1;
    const bool cut_end = (b - x0) % k != 0 && last >= first;
    if (cut_end) end = last;
    if (end > first) out[count++] = {first, end - first, x0 + first * k, (end - first) * k};
    if (cut_end) out[count++] = {last, 1, x0 + last * k, b - (x0 + last * k)};
    return count;
  }

  // Whole pixels: floor(v + 0.5), the same for every position, so neighbouring pictures meet
  // without seams wherever they are.
  static int snap(double v) {
    return int(std::floor(v + 0.5));
  }

  void copy_upright(const Texture& tex, const Rect2& src, const Vec2 corners[4], Color color) {
    const bool flip_x = corners[0].x > corners[1].x, flip_y = corners[0].y > corners[3].y;
    const int ix0 = snap(std::min(corners[0].x, corners[1].x));
    const int iy0 = snap(std::min(corners[0].y, corners[3].y));
    const int w = snap(std::max(corners[0].x, corners[1].x)) - ix0;
    const int h = snap(std::max(corners[0].y, corners[3].y)) - iy0;
    if (w <= 0 || h <= 0) return;
    SDL_Rect s{int(src.position.x), int(src.position.y), int(src.size.x), int(src.size.y)};
    if (s.w <= 0 || s.h <= 0) return;
    // A mirrored draw is a plain copy from a mirrored picture.
    SDL_Texture* t = tex.gpu()->texture;
    if (flip_x || flip_y) {
      t = mirrored(tex, flip_x, flip_y);
      if (!t) return;
      if (flip_x) s.x = tex.width() - s.x - s.w;
      if (flip_y) s.y = tex.height() - s.y - s.h;
    }
    const uint8_t r = Color::to8(color.r), g = Color::to8(color.g), b = Color::to8(color.b);
    const uint8_t a = Color::to8(color.a);
    // The canvas's own copies read the picture's pixels: only a region inside the picture.
    const bool inside =
        s.x >= 0 && s.y >= 0 && s.x + s.w <= tex.width() && s.y + s.h <= tex.height();
    const bool whole = w % s.w == 0 && h % s.h == 0;
    const int kx = whole ? w / s.w : 0, ky = whole ? h / s.h : 0;
    // Opaque pixels at full opacity replace what is below: copied without blending. Magnified
    // and tinted, they come from a copy with the tint multiplied in: a plain stretch.
    const bool opaque = fast_paths && a == 255 && tex.coverage(src).opaque;
    if (opaque && !flip_x && !flip_y && (r != 255 || g != 255 || b != 255) && kx >= 2 && ky >= 2) {
      if (SDL_Texture* tinted = tinted_copy(tex, r, g, b)) {
        t = tinted;
        SDL_SetTextureColorMod(t, 255, 255, 255);
      } else {
        SDL_SetTextureColorMod(t, r, g, b);
      }
    } else {
      SDL_SetTextureColorMod(t, r, g, b);
    }
    SDL_SetTextureAlphaMod(t, a);
    SDL_SetTextureBlendMode(t, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (!whole) {
      const SDL_Rect dst{ix0, iy0, w, h};
      SDL_RenderCopy(r_, t, &s, &dst);
    } else if (inside && opaque && surface_ && kx >= 2 && ky >= 2 && int64_t(w) * h >= BIG_COPY &&
               !flip_x && !flip_y && baked_white(tex, t, r, g, b) &&
               stretch_opaque(baked_pixels(tex, t), tex.width(), s, ix0, iy0, kx, ky)) {
      // Drawn straight onto the surface.
    } else if (inside && fast_paths && surface_ && (kx > 1 || ky > 1) && [&] {
                 const uint8_t mod[4] = {r, g, b, a};
                 return soft_blend(cpu_pixels(tex, flip_x, flip_y), tex.width(), s, ix0, iy0, kx,
                                   ky, mod);
               }()) {
      // Drawn straight onto the surface.
    } else {
      const PixelBounds b = clipped_bounds(int(view_size().x), int(view_size().y));
      Span xs[3], ys[3];
      const int nx = spans(ix0, s.w, kx, b.lo_x, b.hi_x, xs),
                ny = spans(iy0, s.h, ky, b.lo_y, b.hi_y, ys);
      for (int j = 0; j < ny; ++j) {
        for (int i = 0; i < nx; ++i) {
          const SDL_Rect part_src{s.x + xs[i].s, s.y + ys[j].s, xs[i].n, ys[j].n};
          const SDL_Rect part_dst{xs[i].d, ys[j].d, xs[i].len, ys[j].len};
          SDL_RenderCopy(r_, t, &part_src, &part_dst);
        }
      }
    }
    if (opaque) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }

  // The picture `t` (the plain one or its tinted copy) shows the colour asked for without
  // any modulation left to apply.
  static bool baked_white(const Texture& tex, SDL_Texture* t, uint8_t r, uint8_t g, uint8_t b) {
    if (t == tex.gpu()->tinted) return true;
    return t == tex.gpu()->texture && r == 255 && g == 255 && b == 255;
  }

  // The pixels of `t` in the surface's layout, kept beside it.
  const uint32_t* baked_pixels(const Texture& tex, SDL_Texture* t) {
    Texture::Gpu* gpu = tex.gpu();
    if (t != gpu->tinted) return cpu_pixels(tex, false, false);
    if (gpu->tinted_pixels.empty()) {
      const uint8_t m[3] = {uint8_t(gpu->tint >> 16), uint8_t(gpu->tint >> 8), uint8_t(gpu->tint)};
      const std::vector<uint8_t> argb = argb_of(tex.image(), false, false, m);
      gpu->tinted_pixels.resize(argb.size() / 4);
      std::memcpy(gpu->tinted_pixels.data(), argb.data(), argb.size());
    }
    return gpu->tinted_pixels.data();
  }

  // The picture's pixels in the surface's layout, mirrored on request.
  const uint32_t* cpu_pixels(const Texture& tex, bool flip_x, bool flip_y) {
    std::vector<uint32_t>& px = tex.gpu()->pixels[(flip_x ? 1 : 0) + (flip_y ? 2 : 0)];
    if (px.empty()) {
      const uint8_t white[3] = {255, 255, 255};
      const std::vector<uint8_t> argb = argb_of(tex.image(), flip_x, flip_y, white);
      px.resize(argb.size() / 4);
      std::memcpy(px.data(), argb.data(), argb.size());
    }
    return px.data();
  }

  // A picture magnified by whole numbers, colour- and alpha-modulated and blended onto the
  // software surface by the canvas, with the renderer's own arithmetic per channel: colour
  // times modulation / 255, then (when not opaque) times alpha / 255, then
  // out = src + (255 - alpha) * out / 255, as it does for magnified copies (its unmagnified
  // copies round differently and stay with it). The renderer pays a set-up per copy that
  // costs more than a small sprite's pixels.
  bool soft_blend(const uint32_t* px, int pitch, const SDL_Rect& s, int x0, int y0, int kx, int ky,
                  const uint8_t mod[4]) {
    if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const PixelBounds on = landing(s, x0, y0, kx, ky);
    if (on.empty()) return true;
    const int ax = on.lo_x, bx = on.hi_x, ay = on.lo_y, by = on.hi_y;
    uint8_t* const base = open_surface();
    const unsigned mr = mod[0], mg = mod[1], mb = mod[2], ma = mod[3];
    for (int y = ay; y < by; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(surface_->pitch));
      const uint32_t* in = px + size_t(s.y + (y - y0) / ky) * size_t(pitch) + size_t(s.x);
      int x = ax;
      for (int col = (x - x0) / kx; x < bx; ++col) {
        const int run_end = std::min(bx, x0 + (col + 1) * kx);
        const uint32_t p = in[col];
        const unsigned sa = (p >> 24) * ma / 255;
        if (sa == 0) {
          x = run_end;
          continue;
        }
        unsigned sr = ((p >> 16) & 0xff) * mr / 255, sg = ((p >> 8) & 0xff) * mg / 255,
                 sb = (p & 0xff) * mb / 255;
        if (sa == 255) {
          const uint32_t v = 0xff000000u | (sr << 16) | (sg << 8) | sb;
          for (; x < run_end; ++x) out[x] = v;
          continue;
        }
        sr = sr * sa / 255, sg = sg * sa / 255, sb = sb * sa / 255;
        const unsigned inv = 255 - sa;
        for (; x < run_end; ++x) {
          const uint32_t d = out[x];
          const unsigned da = sa + inv * (d >> 24) / 255;
          const unsigned dr = sr + inv * ((d >> 16) & 0xff) / 255;
          const unsigned dg = sg + inv * ((d >> 8) & 0xff) / 255;
          const unsigned db = sb + inv * (d & 0xff) / 255;
          out[x] = (da << 24) | (dr << 16) | (dg << 8) | db;
        }
      }
    }
    close_surface();
    return true;
  }

  // An opaque picture magnified by whole numbers, copied onto the software surface: each
  // source row is widened once and repeated. The same pixels as the renderer's stretch.
  bool stretch_opaque(const uint32_t* px, int pitch, const SDL_Rect& s, int x0, int y0, int kx,
                      int ky) {
    if (surface_->format->format != SDL_PIXELFORMAT_ARGB8888) return false;
    const PixelBounds on = landing(s, x0, y0, kx, ky);
    if (on.empty()) return true;
    const int ax = on.lo_x, bx = on.hi_x, ay = on.lo_y, by = on.hi_y;
    uint8_t* const base = open_surface();
    const size_t pitch_bytes = size_t(surface_->pitch);
    int last_row = -1;
    const uint32_t* widened = nullptr;
    for (int y = ay; y < by; ++y) {
      auto* out = reinterpret_cast<uint32_t*>(base + size_t(y) * pitch_bytes) + ax;
      const int sy = s.y + (y - y0) / ky;
      if (sy == last_row) {
        std::memcpy(out, widened, size_t(bx - ax) * 4);
        continue;
      }
      const uint32_t* in = px + size_t(sy) * size_t(pitch) + size_t(s.x);
      int x = ax;
      int col = (x - x0) / kx;
      while (x < bx) {
        const int run_end = std::min(bx, x0 + (col + 1) * kx);
        const uint32_t v = in[col];
        for (; x < run_end; ++x) *out++ = v;
        ++col;
      }
      widened = reinterpret_cast<const uint32_t*>(base + size_t(y) * pitch_bytes) + ax;
      last_row = sy;
    }
    close_surface();
    return true;
  }

  // ARGB pixels of an image, mirrored on request, each colour channel multiplied by m / 255
  // (as the renderer's own colour modulation does).
  static std::vector<uint8_t> argb_of(const Image& img, bool flip_x, bool flip_y,
                                      const uint8_t m[3]) {
    std::vector<uint8_t> argb(img.bytes().size());
    const int w = img.width(), h = img.height();
    const uint8_t* in = img.bytes().data();
    const bool tint = m[0] != 255 || m[1] != 255 || m[2] != 255;
    for (int y = 0; y < h; ++y) {
      const int sy = flip_y ? h - 1 - y : y;
      uint8_t* out = &argb[size_t(y) * size_t(w) * 4];
      for (int x = 0; x < w; ++x, out += 4) {
        const int sx = flip_x ? w - 1 - x : x;
        const uint8_t* p = in + (size_t(sy) * size_t(w) + size_t(sx)) * 4;
        uint8_t rr = p[0], gg = p[1], bb = p[2];
        if (tint) {
          rr = uint8_t(rr * m[0] / 255);
          gg = uint8_t(gg * m[1] / 255);
          bb = uint8_t(bb * m[2] / 255);
        }
        // Little-endian ARGB8888: B, G, R, A in memory.
        out[0] = bb;
        out[1] = gg;
        out[2] = rr;
        out[3] = p[3];
      }
    }
    return argb;
  }

  SDL_Texture* make_texture(const Image& img, const std::vector<uint8_t>& argb) {
    SDL_Texture* t = SDL_CreateTexture(r_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                       img.width(), img.height());
    if (!t) return nullptr;
    SDL_UpdateTexture(t, nullptr, argb.data(), img.width() * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest);
    return t;
  }

  SDL_Texture* mirrored(const Texture& tex, bool flip_x, bool flip_y) {
    Texture::Gpu* gpu = tex.gpu();
    SDL_Texture*& slot = gpu->mirrored[(flip_x ? 1 : 0) + (flip_y ? 2 : 0) - 1];
    if (!slot) {
      const uint8_t white[3] = {255, 255, 255};
      slot = make_texture(tex.image(), argb_of(tex.image(), flip_x, flip_y, white));
    }
    return slot;
  }

  // The picture with a colour multiplied in, remade when the colour changes; a picture asked
  // for in a second colour within one frame keeps the renderer's own modulation instead.
  SDL_Texture* tinted_copy(const Texture& tex, uint8_t r, uint8_t g, uint8_t b) {
    Texture::Gpu* gpu = tex.gpu();
    const uint32_t key = (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    if (gpu->tinted && gpu->tint == key) {
      gpu->tinted_frame = frame_;
      return gpu->tinted;
    }
    if (gpu->tinted && gpu->tinted_frame == frame_) return nullptr;
    if (gpu->tinted) SDL_DestroyTexture(gpu->tinted);
    gpu->tinted_pixels.clear();
    const uint8_t m[3] = {r, g, b};
    gpu->tinted = make_texture(tex.image(), argb_of(tex.image(), false, false, m));
    gpu->tint = key;
    gpu->tinted_frame = frame_;
    return gpu->tinted;
  }

  SDL_Texture* upload(const Texture& tex) {
    auto& mut = const_cast<Texture&>(tex);
    Texture::Gpu* gpu = tex.gpu();
    if (gpu && gpu->generation == gen_ && !tex.dirty()) return gpu->texture;
    const Image& img = tex.image();
    if (img.empty()) return nullptr;
    // Pictures in the drawing surface's own layout: the software renderer then blits them
    // without converting on every draw.
    std::vector<uint8_t> argb(img.bytes().size());
    SDL_ConvertPixels(img.width(), img.height(), SDL_PIXELFORMAT_RGBA32, img.bytes().data(),
                      img.width() * 4, SDL_PIXELFORMAT_ARGB8888, argb.data(), img.width() * 4);
    SDL_Texture* t = make_texture(img, argb);
    if (!t) return nullptr;
    auto fresh = std::make_unique<Texture::Gpu>();
    fresh->texture = t;
    fresh->generation = gen_;
    mut.set_gpu(std::move(fresh));
    mut.clear_dirty();
    return t;
  }

  const TextPicture* text_picture(const Font& font, const std::string& text, int size,
                                  int outline) {
    const std::string key =
        strf("%p|%d|%d|", static_cast<const void*>(&font), size, outline) + text;
    auto it = text_.find(key);
    if (it != text_.end()) return &it->second;
    auto* f = static_cast<TTF_Font*>(font.handle(size));
    if (!f) return nullptr;
    if (text_.size() >= TEXT_CACHE_MAX) clear_text();
    TTF_SetFontOutline(f, outline);
    SDL_Surface* s = TTF_RenderUTF8_Solid(f, text.c_str(), SDL_Color{255, 255, 255, 255});
    TTF_SetFontOutline(f, 0);
    if (!s) return nullptr;
    TextPicture pic;
    pic.texture = SDL_CreateTextureFromSurface(r_, s);
    pic.w = s->w;
    pic.h = s->h;
    SDL_FreeSurface(s);
    if (!pic.texture) return nullptr;
    SDL_SetTextureBlendMode(pic.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(pic.texture, SDL_ScaleModeNearest);
    return &text_.emplace(key, pic).first->second;
  }

  void clear_text() {
    for (auto& [k, p] : text_) SDL_DestroyTexture(p.texture);
    text_.clear();
  }

  SDL_Renderer* r_;
  uint64_t gen_;
  SDL_Surface* surface_;
  uint64_t frame_ = 0;
  std::vector<SDL_Vertex> verts_;
  std::unordered_map<std::string, TextPicture> text_;
};

class SdlDisplay final : public Display {
 public:
  ~SdlDisplay() override {
    canvas_.reset();
    mark_renderer(gen_, false);
    if (target_) SDL_DestroyTexture(target_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
  }

  std::string open(const Options& o) {
    if (!ensure_sdl()) return strf("Affichage indisponible : %s", SDL_GetError());
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    headless_ = o.headless || no_display();
    expand_ = o.expand;
    if (headless_) {
      std::string err = make_surface();
      if (!err.empty()) return err;
    } else {
      window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 o.window_width, o.window_height,
                                 SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
      if (!window_) return strf("Fenêtre impossible à ouvrir : %s", SDL_GetError());
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
      if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
      if (renderer_) {
        make_target();
      }
    }
    if (!renderer_) return strf("Rendu impossible : %s", SDL_GetError());
    start_canvas();
    return "";
  }

  bool headless() const override { return headless_; }
  Canvas& canvas() override { return *canvas_; }

  void render(const SceneTree& tree, Color clear) override {
    fit_view(tree.view_size());
    canvas_->set_view_size({double(view_w_), double(view_h_)});
    canvas_->set_clip(nullptr);
    if (target_) SDL_SetRenderTarget(renderer_, target_);
    const SDL_Color c = to_sdl(clear);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
    canvas_->next_frame();
    draw_tree(tree, *canvas_);
    canvas_->set_clip(nullptr);
    if (headless_) {
      SDL_RenderFlush(renderer_);
      return;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect box = letterbox();
    // A window smaller than the view (the desktop's default) shrinks the frame filtered, so
    // thin strokes and outlines thin out instead of vanishing; a larger one keeps pixels sharp.
    SDL_SetTextureScaleMode(target_, box.w < view_w_ ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderCopy(renderer_, target_, nullptr, &box);
    SDL_RenderPresent(renderer_);
  }

  Image screenshot() override {
    Image img(view_w_, view_h_);
    if (headless_) {
      SDL_RenderFlush(renderer_);
      SDL_LockSurface(surface_);
      SDL_ConvertPixels(surface_->w, surface_->h, surface_->format->format, surface_->pixels,
                        surface_->pitch, SDL_PIXELFORMAT_RGBA32, img.bytes().data(),
                        surface_->w * 4);
      SDL_UnlockSurface(surface_);
    } else {
      SDL_SetRenderTarget(renderer_, target_);
      SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, img.bytes().data(),
                           img.width() * 4);
      SDL_SetRenderTarget(renderer_, nullptr);
    }
    // The frame is opaque: what was drawn over the clear colour.
    for (size_t i = 3; i < img.bytes().size(); i += 4) img.bytes()[i] = 255;
    return img;
  }

  void poll_events(SceneTree& tree) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT:
          tree.request_close();
          break;
        case SDL_APP_WILLENTERBACKGROUND:
          tree.app_paused.emit();
          break;
        case SDL_APP_DIDENTERFOREGROUND:
          tree.app_resumed.emit();
          break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
          tree.push_input(InputEvent::key_event(Key(int(e.key.keysym.scancode)),
                                                e.type == SDL_KEYDOWN, e.key.repeat != 0));
          break;
        case SDL_TEXTINPUT:
          tree.push_input(InputEvent::typed(e.text.text));
          break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
          if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
          tree.push_input(
              InputEvent::touch(to_canvas(e.button.x, e.button.y), e.type == SDL_MOUSEBUTTONDOWN));
          break;
        case SDL_MOUSEMOTION:
          if (e.motion.which == SDL_TOUCH_MOUSEID) break;
          if (!(e.motion.state & SDL_BUTTON_LMASK)) {
            tree.push_input(InputEvent::hover(to_canvas(e.motion.x, e.motion.y)));
            break;
          }
          tree.push_input(InputEvent::drag(to_canvas(e.motion.x, e.motion.y),
                                           scale_motion(e.motion.xrel, e.motion.yrel)));
          break;
        case SDL_MOUSEWHEEL: {
          if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
          int mx = 0, my = 0;
          SDL_GetMouseState(&mx, &my);
          tree.push_input(InputEvent::wheel(to_canvas(mx, my), e.wheel.y));
          break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
          int w = 0, h = 0;
          if (window_) SDL_GetWindowSize(window_, &w, &h);
          const Vec2 at = to_canvas(int(e.tfinger.x * w), int(e.tfinger.y * h));
          const int finger = int(e.tfinger.fingerId % 10) + 1;  // 0 is the mouse
          if (e.type == SDL_FINGERMOTION) {
            tree.push_input(InputEvent::drag(
                at, scale_motion(int(e.tfinger.dx * w), int(e.tfinger.dy * h)), finger));
          } else {
            tree.push_input(InputEvent::touch(at, e.type == SDL_FINGERDOWN, finger));
          }
          break;
        }
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) tree.input().release_all();
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) tree.focus_gained.emit();
          if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) window_resized(tree);
          break;
        default:
          break;
      }
    }
  }

 private:
  std::string make_surface() {
    // ARGB8888: the software renderer's fast fill and blend paths are for this layout.
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, view_w_, view_h_, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface_) return strf("Surface impossible à créer : %s", SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    return "";
  }
  void make_target() {
    target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                view_w_, view_h_);
    if (target_) SDL_SetTextureScaleMode(target_, SDL_ScaleModeNearest);
  }
  void start_canvas() {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    gen_ = ++next_generation;
    mark_renderer(gen_, true);
    canvas_ = std::make_unique<SdlCanvas>(renderer_, gen_, headless_ ? surface_ : nullptr);
  }
  // The drawing surface follows the tree's view size.
  void fit_view(Vec2 view) {
    const int w = std::max(1, int(view.x)), h = std::max(1, int(view.y));
    if (w == view_w_ && h == view_h_) return;
    view_w_ = w;
    view_h_ = h;
    if (!headless_) {
      if (target_) SDL_DestroyTexture(target_);
      target_ = nullptr;
      make_target();
      return;
    }
    // A software renderer draws on one surface: make both again (textures re-upload).
    canvas_.reset();
    mark_renderer(gen_, false);
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
    make_surface();
    if (renderer_) start_canvas();
  }
  // The window changed size: the screen follows; an expanding view grows along the longer
  // axis so the canvas fills the window without bars.
  void window_resized(SceneTree& tree) {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    SceneTree::Screen s = tree.screen();
    s.window_size = {double(w), double(h)};
    s.safe_area = {{0, 0}, s.window_size};
    tree.set_screen(s);
    if (!expand_) return;
    const Vec2 base = SceneTree::DEFAULT_VIEW_SIZE;
    if (double(w) / h > base.x / base.y) {
      tree.set_view_size({std::round(base.y * w / h), base.y});
    } else {
      tree.set_view_size({base.x, std::round(base.x * h / w)});
    }
  }
  SDL_Rect letterbox() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    const double k = std::min(double(w) / view_w_, double(h) / view_h_);
    const int bw = int(view_w_ * k), bh = int(view_h_ * k);
    return {(w - bw) / 2, (h - bh) / 2, bw, bh};
  }
  // Window coordinates (points) -> canvas pixels.
  double window_scale() const {
    int ow = 0, oh = 0, ww = 1, wh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const SDL_Rect box = letterbox();
    return (double(ow) / std::max(1, ww)) * view_w_ / std::max(1, box.w);
  }
  Vec2 to_canvas(int x, int y) const {
    if (headless_) return {double(x), double(y)};
    int ow = 0, oh = 0, ww = 1, wh = 1;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    if (window_) SDL_GetWindowSize(window_, &ww, &wh);
    const double px = x * double(ow) / std::max(1, ww), py = y * double(oh) / std::max(1, wh);
    const SDL_Rect box = letterbox();
    const double k = double(view_w_) / std::max(1, box.w);
    return {(px - box.x) * k, (py - box.y) * k};
  }
  Vec2 scale_motion(int dx, int dy) const {
    if (headless_) return {double(dx), double(dy)};
    const double k = window_scale();
    return {dx * k, dy * k};
  }

  bool headless_ = false;
  bool expand_ = false;
  int view_w_ = int(SceneTree::DEFAULT_VIEW_SIZE.x);
  int view_h_ = int(SceneTree::DEFAULT_VIEW_SIZE.y);
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* target_ = nullptr;
  uint64_t gen_ = 0;
  std::unique_ptr<SdlCanvas> canvas_;
};

}  // namespace

bool renderer_alive(uint64_t generation) {
  return live_renderers().count(generation) > 0;
}

void mark_renderer(uint64_t generation, bool alive) {
  if (alive) {
    live_renderers().insert(generation);
  } else {
    live_renderers().erase(generation);
  }
}

bool no_display() {
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && std::strcmp(driver, "dummy") == 0) return true;
  const char* x = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return !(x && *x) && !(wl && *wl);
}

bool ensure_sdl() {
  static int state = 0;  // 0 not tried, 1 ready, -1 failed
  if (state != 0) return state > 0;
  if (no_display()) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    state = -1;
    return false;
  }
  IMG_Init(IMG_INIT_PNG);
  if (TTF_Init() != 0) {
    state = -1;
    return false;
  }
  state = 1;
  return true;
}

std::unique_ptr<Display> Display::open(const Options& options, std::string* error) {
  auto d = std::make_unique<SdlDisplay>();
  const std::string err = d->open(options);
  if (!err.empty()) {
    if (error) *error = err;
    return nullptr;
  }
  return d;
}

std::string Display::save_screenshot(const std::string& path) {
  return screenshot().save_png(path);
}

}  // namespace tolvary
