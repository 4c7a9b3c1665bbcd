// Immediate drawing onto the logical canvas (the tree's view size). Nodes draw in their own
// coordinates: the tree sets the transform and the inherited colour before each node's `draw`.
// Pictures are sampled nearest-neighbour; text has no antialiasing.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/texture.h"

namespace tolvary {

class Font;

class Canvas {
 public:
  virtual ~Canvas() = default;

  // Shortcuts that give the same pixels for less work: transparent margins of a picture are
  // not drawn, opaque pixels are copied without blending, large translucent fills are blended
  // by the canvas. Off: every draw goes to the renderer as asked (tests compare the two).
  bool fast_paths = true;

  void set_transform(const Transform2D& t) { transform_ = t; }
  const Transform2D& transform() const { return transform_; }
  // Multiplies every colour drawn (the node's inherited modulation).
  void set_modulate(Color c) { modulate_ = c; }
  Color modulate() const { return modulate_; }
  // The size of the canvas in pixels (the tree's view size), set by the display per frame.
  void set_view_size(Vec2 size) { view_size_ = size; }
  Vec2 view_size() const { return view_size_; }
  // Drawing is cut to a rectangle in canvas pixels (nullptr: no cut). Controls that clip
  // their contents set it for their subtree.
  void set_clip(const Rect2* canvas_rect);
  const Rect2* clip() const { return has_clip_ ? &clip_ : nullptr; }

  void draw_rect(const Rect2& rect, Color color, bool filled = true, double width = 1.0);
  void draw_line(Vec2 a, Vec2 b, Color color, double width = 1.0);
  void draw_polyline(const std::vector<Vec2>& points, Color color, double width = 1.0,
                     bool closed = false);
  // A filled simple polygon (convex or not).
  void draw_polygon(const std::vector<Vec2>& points, Color color);
  void draw_circle(Vec2 center, double radius, Color color);
  // The `src` region of the picture stretched over `dst`; mirrored on request.
  void draw_texture_region(const Texture& texture, const Rect2& dst, const Rect2& src,
                           Color color = Color::white(), bool flip_h = false, bool flip_v = false);
  void draw_texture(const Texture& texture, Vec2 at, Color color = Color::white());
  // Text with its top-left corner at `at`; an outline of `outline` px drawn behind it.
  void draw_text(const Font& font, Vec2 at, const std::string& text, int size, Color color,
                 int outline = 0, Color outline_color = Color::black());

  // Backend primitives, in canvas pixels, colours already modulated.
  virtual void fill_triangles(const std::vector<Vec2>& points, Color color) = 0;
  virtual void blit(const Texture& texture, const Rect2& src, const Vec2 corners[4], Color color,
                    bool axis_aligned) = 0;
  virtual void blit_text(const Font& font, const std::string& text, int size, int outline, Vec2 at,
                         double scale, Color color) = 0;
  // The backend cuts drawing to the rectangle (nullptr: the whole canvas).
  virtual void apply_clip(const Rect2* /*canvas_rect*/) {}

 private:
  Color mod(Color c) const { return c * modulate_; }
  Transform2D transform_;
  Color modulate_;
  Vec2 view_size_{720, 1280};
  Rect2 clip_;
  bool has_clip_ = false;
};

}  // namespace tolvary
