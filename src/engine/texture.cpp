/*
 * Holds pictures as RGBA bytes in memory, moves them to and from PNG, and measures which parts of
 * them show. Both loaders end in from_surface, which turns the decoded surface into one tight
 * layout that the pixel code indexes directly. A Texture wraps one Image; when made from a file,
 * it decodes on the first image() call and answers its size from the header until then. Coverage
 * results are kept per region until mark_dirty drops them, so code that changes pixels through
 * image() has to call it afterwards.
 */
#include "engine/texture.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "base/file_io.h"
#include "base/log.h"
#include "base/strings.h"
#include "engine/sdl_backend.h"

namespace tolvary {

// Negative sizes become 0: Image(-5, 10) is 0 wide, holds no bytes and is empty().
Image::Image(int width, int height, Color fill)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
  bytes_.resize(size_t(width_) * size_t(height_) * 4);
  const uint8_t px[4] = {Color::to8(fill.r), Color::to8(fill.g), Color::to8(fill.b),
                         Color::to8(fill.a)};
  // The bytes start at zero: a transparent black picture (the usual canvas) is ready.
  if ((px[0] | px[1] | px[2] | px[3]) == 0) return;
  for (size_t i = 0; i < bytes_.size(); i += 4) std::memcpy(&bytes_[i], px, 4);
}

Color Image::get_pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::transparent();
  // Four bytes per pixel, rows without padding: in a picture 10 wide, pixel (3, 2) starts at byte
  // (2 * 10 + 3) * 4 = 92.
  const uint8_t* p = &bytes_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return Color::rgba8(p[0], p[1], p[2], p[3]);
}

// Writes outside the picture are dropped. An Image does not know its Texture, so mark_dirty stays
// the caller's job.
void Image::set_pixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  uint8_t* p = &bytes_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  p[0] = Color::to8(c.r);
  p[1] = Color::to8(c.g);
  p[2] = Color::to8(c.b);
  p[3] = Color::to8(c.a);
}

// The region is clipped first: x = -4, w = 10 tests columns 0 to 5. Colour under a zero alpha is
// ignored.
bool Image::is_region_blank(int x, int y, int w, int h) const {
  for (int yy = std::max(0, y); yy < std::min(height_, y + h); ++yy) {
    for (int xx = std::max(0, x); xx < std::min(width_, x + w); ++xx) {
      if (bytes_[(size_t(yy) * size_t(width_) + size_t(xx)) * 4 + 3] != 0) return false;
    }
  }
  return true;
}

std::string Image::load_png(const std::string& path) {
  ensure_sdl();
  return from_surface(IMG_Load(path.c_str()), path);
}

std::string Image::load_png_data(const std::string& data, const std::string& name) {
  ensure_sdl();
  // SDL reads straight from `data` without copying it, which holds because decoding ends before
  // this method returns. The size is capped since SDL takes an int.
  SDL_RWops* rw = SDL_RWFromConstMem(data.data(), int(std::min<size_t>(data.size(), INT32_MAX)));
  // The 1 has SDL close `rw` whether or not decoding works, so it must not be closed again here.
  return from_surface(rw ? IMG_Load_RW(rw, 1) : nullptr, name);
}

std::string Image::from_surface(SDL_Surface* raw, const std::string& path) {
  *this = Image();
  if (!raw) return strf("Image illisible : %s", path.c_str());
  // RGBA32 means the byte order R, G, B, A in memory on any machine, as bytes_ expects.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!rgba) return strf("Image illisible : %s", path.c_str());
  Image img(rgba->w, rgba->h);
  SDL_LockSurface(rgba);
  // Row by row, because a surface's pitch may be wider than its pixels, while bytes_ has no
  // padding.
  for (int y = 0; y < rgba->h; ++y) {
    std::memcpy(&img.bytes_[size_t(y) * size_t(rgba->w) * 4],
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                size_t(rgba->w) * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  *this = std::move(img);
  return "";
}

namespace {
// SDL_RWops writing into a string, so the PNG can be written whole.
size_t write_to_string(SDL_RWops* ctx, const void* data, size_t size, size_t num) {
  auto* out = static_cast<std::string*>(ctx->hidden.unknown.data1);
  out->append(static_cast<const char*>(data), size * num);
  // SDL counts objects here, not bytes; a number below `num` would signal an error.
  return num;
}
Sint64 no_seek(SDL_RWops*, Sint64, int) {
  return -1;
}
Sint64 no_size(SDL_RWops*) {
  return -1;
}
// Frees the SDL wrapper alone; the string belongs to save_png, which still needs it.
int close_string(SDL_RWops* ctx) {
  SDL_FreeRW(ctx);
  return 0;
}
}  // namespace

// Encodes into memory first, so the file is not touched unless the whole PNG was made.
std::string Image::save_png(const std::string& path) const {
  ensure_sdl();
  if (empty()) return strf("Image vide : %s", path.c_str());
  SDL_Surface* s = surface_of(*this);
  if (!s) return strf("Image impossible à écrire : %s", path.c_str());
  std::string png;
  SDL_RWops* rw = SDL_AllocRW();
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->write = write_to_string;
  rw->close = close_string;
  rw->seek = no_seek;
  rw->size = no_size;
  rw->hidden.unknown.data1 = &png;
  // The 1 closes `rw` through close_string, so only the surface is left to free.
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  SDL_FreeSurface(s);
  if (rc != 0 || png.empty()) return strf("Image impossible à écrire : %s", path.c_str());
  return write_file_whole(path, png);
}

// The surface borrows the image's bytes: the image must outlive it and keep its buffer, and the
// caller frees the surface. The const_cast is there for SDL's signature; drawing onto the surface
// would change a const image.
SDL_Surface* surface_of(const Image& image) {
  return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.bytes().data()),
                                            image.width(), image.height(), 32, image.width() * 4,
                                            SDL_PIXELFORMAT_RGBA32);
}

Texture::Texture(Image image, std::string path, bool placeholder)
    : image_(std::move(image)), path_(std::move(path)), placeholder_(placeholder) {}

Texture::Texture(std::string file, int width, int height, std::string path)
    : path_(std::move(path)),
      pending_(true),
      pending_file_(std::move(file)),
      pending_w_(std::max(1, width)),
      pending_h_(std::max(1, height)) {}

// Defined here because destroying gpu_ needs the full Gpu type, which the header only declares.
Texture::~Texture() = default;

void Texture::decode_pending() const {
  // Cleared before loading, so a file that fails is not tried again.
  pending_ = false;
  Image img;
  const std::string error = img.load_png(pending_file_);
  // A picture of another size is refused as well: width() and height() have already answered with
  // the pending size, and callers may have built regions on it.
  if (error.empty() && img.width() == pending_w_ && img.height() == pending_h_) {
    image_ = std::move(img);
    return;
  }
  log_warning(error.empty() ? strf("Image illisible : %s", pending_file_.c_str()) : error);
  image_ = Image(pending_w_, pending_h_, Color(1, 0, 1, 1));
  placeholder_ = true;
}

// dirty_ is a flag that clear_dirty resets, while version_ only grows, so several readers can each
// compare it with the value they last saw.
void Texture::mark_dirty() {
  dirty_ = true;
  ++version_;
  coverage_.clear();
}

// The region is rounded outwards and clipped: x from 2.3 to 5.1 measures columns 2 to 5. Use the
// result before the next coverage or mark_dirty call, which may overwrite or drop it.
const Texture::Coverage& Texture::coverage(const Rect2& region) const {
  const int x0 = std::max(0, int(std::floor(region.position.x)));
  const int y0 = std::max(0, int(std::floor(region.position.y)));
  const int x1 = std::min(width(), int(std::ceil(region.end().x)));
  const int y1 = std::min(height(), int(std::ceil(region.end().y)));
  const std::array<int, 4> key{x0, y0, x1, y1};
  if (auto it = coverage_.find(key); it != coverage_.end()) return it->second;
  // Any part of a wholly opaque picture is opaque; a picture drawn in ever new parts (a map
  // scrolled by the camera) then measures nothing more.
  const std::array<int, 4> all{0, 0, width(), height()};
  // The inner call has the whole picture as its key, so the recursion stops after one level.
  if (key != all && coverage(Rect2(0, 0, width(), height())).opaque) {
    scratch_ = {Rect2(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)), x1 > x0 && y1 > y0};
    return scratch_;
  }
  if (coverage_.size() >= 4096) coverage_.clear();
  Coverage c;
  // The bounds start inverted, so hx < lx at the end means that no visible pixel was found.
  int lx = x1, ly = y1, hx = x0 - 1, hy = y0 - 1;
  bool opaque = x1 > x0 && y1 > y0;
  const std::vector<uint8_t>& px = image().bytes();
  const int n = x1 - x0;
  for (int y = y0; y < y1; ++y) {
    const uint8_t* row = &px[(size_t(y) * size_t(width()) + size_t(x0)) * 4];
    if (opaque) {
      // While every row so far was opaque, a row is tested whole: the AND of its pixels
      // keeps an alpha byte of 255 only when every alpha is 255.
      uint32_t all = 0xffffffffu;
      for (int i = 0; i < n; ++i) {
        uint32_t word;
        std::memcpy(&word, row + size_t(i) * 4, 4);
        all &= word;
      }
      uint8_t bytes[4];
      std::memcpy(bytes, &all, 4);
      if (bytes[3] == 255) {
        lx = std::min(lx, x0);
        hx = std::max(hx, x1 - 1);
        ly = std::min(ly, y);
        hy = std::max(hy, y);
        continue;
      }
      opaque = false;
    }
    // The row's first and last pixels that are not fully transparent.
    int first = 0;
    while (first < n && row[size_t(first) * 4 + 3] == 0) ++first;
    if (first == n) continue;
    // Needs no lower bound: the pixel at `first` is visible and stops the search.
    int last = n - 1;
    while (row[size_t(last) * 4 + 3] == 0) --last;
    lx = std::min(lx, x0 + first);
    hx = std::max(hx, x0 + last);
    ly = std::min(ly, y);
    hy = std::max(hy, y);
  }
  if (hx >= lx) c.visible = Rect2(lx, ly, hx - lx + 1, hy - ly + 1);
  c.opaque = opaque;
  return coverage_.emplace(key, c).first->second;
}

void Texture::set_gpu(std::unique_ptr<Gpu> gpu) {
  gpu_ = std::move(gpu);
}

}  // namespace tolvary
