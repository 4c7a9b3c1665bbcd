// Pictures: an Image is RGBA pixels in memory (readable and writable by code); a Texture is
// an image that can be drawn, uploaded to the renderer on first draw. A Texture loaded from a
// missing file is a placeholder: it draws as a visible magenta block and never crashes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"

struct SDL_Surface;

namespace tolvary {

class Image {
 public:
  Image() = default;
  Image(int width, int height, Color fill = Color::transparent());

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ <= 0 || height_ <= 0; }
  // Transparent black outside the picture.
  Color get_pixel(int x, int y) const;
  void set_pixel(int x, int y, Color c);
  // Straight RGBA bytes, row by row.
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t>& bytes() { return bytes_; }
  // A region's pixels are all fully transparent (a region past the edges counts as blank).
  bool is_region_blank(int x, int y, int w, int h) const;

  // PNG files; load answers "" or a French error text and leaves the image empty on failure.
  std::string load_png(const std::string& path);
  // The same from the bytes of a PNG file (read out of a content pack); `name` is for errors.
  std::string load_png_data(const std::string& data, const std::string& name);
  std::string save_png(const std::string& path) const;

 private:
  // Takes ownership of the decoded surface (nullptr: the picture could not be decoded).
  std::string from_surface(SDL_Surface* raw, const std::string& path);

  int width_ = 0;
  int height_ = 0;
  std::vector<uint8_t> bytes_;
};

class Texture {
 public:
  explicit Texture(Image image, std::string path = "", bool placeholder = false);
  // A PNG file whose header gave its size: its pixels are decoded on first use, so a picture
  // that is loaded but never drawn or read (a place left at once) costs no decoding. Should
  // the file then not decode, the texture becomes a placeholder of that size.
  Texture(std::string file, int width, int height, std::string path);
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int width() const { return pending_ ? pending_w_ : image_.width(); }
  int height() const { return pending_ ? pending_h_ : image_.height(); }
  Vec2 size() const { return {double(width()), double(height())}; }
  // The resource path it was loaded from ("" for a picture made in code).
  const std::string& path() const { return path_; }
  // A picture whose pixels are still to be decoded counts as sound.
  bool is_placeholder() const { return placeholder_; }
  // CPU access to the pixels; call mark_dirty after changing them.
  const Image& image() const {
    decode();
    return image_;
  }
  Image& image() {
    decode();
    return image_;
  }
  void mark_dirty();
  // Counts the changes announced by mark_dirty (pictures made from this one compare it).
  uint64_t version() const { return version_; }

  // What a region holds, measured once per region until the pixels change: the smallest
  // whole-pixel rectangle inside `region` holding every pixel that is not fully transparent
  // (empty size when there is none), and whether every pixel of the region is fully opaque.
  // Drawing uses them to skip transparent margins and to copy opaque pixels without blending.
  struct Coverage {
    Rect2 visible;
    bool opaque = false;
  };
  const Coverage& coverage(const Rect2& region) const;

  // Renderer-side copy, managed by the drawing layer.
  struct Gpu;
  Gpu* gpu() const { return gpu_.get(); }
  void set_gpu(std::unique_ptr<Gpu> gpu);
  bool dirty() const { return dirty_; }
  void clear_dirty() { dirty_ = false; }

 private:
  // Reads the pending file, once.
  void decode() const {
    if (pending_) decode_pending();
  }
  void decode_pending() const;

  mutable Image image_;
  std::string path_;
  mutable bool placeholder_ = false;  // set by a decode that failed
  mutable bool pending_ = false;
  std::string pending_file_;
  int pending_w_ = 0, pending_h_ = 0;
  bool dirty_ = true;
  uint64_t version_ = 0;
  mutable std::map<std::array<int, 4>, Coverage> coverage_;
  mutable Coverage scratch_;
  std::unique_ptr<Gpu> gpu_;
};

using TextureRef = std::shared_ptr<Texture>;

}  // namespace tolvary
