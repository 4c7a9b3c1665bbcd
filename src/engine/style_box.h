// Style boxes: small values that draw a widget's frame into a rectangle and know how far its
// content sits from the edges. Widgets hold one per state ("normal", "hover", …) through the
// theme or their own overrides; boxes are shared and never change once made.
//
// - StyleBoxEmpty draws nothing (a state without a frame).
// - StyleBoxFlat: a filled colour with borders per side and rounded corners. Without border
//   blending the border is a solid ring over the fill's edge.
// - StyleBoxTexture: a nine-slice picture. The texture margins cut the picture into corners
//   (drawn as they are), edges (stretched along one axis) and the centre (stretched both
//   ways). The tint multiplies the picture; a tint above 1.0 is clamped per channel when
//   drawn. No picture (a missing file) draws nothing.
//
// Content margins default to the border widths (flat) or the texture margins (texture);
// `set_content_margin` sets them apart.
#pragma once

#include <array>
#include <memory>

#include "engine/canvas.h"
#include "engine/texture.h"

namespace tolvary {

enum Side { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

class StyleBox {
 public:
  virtual ~StyleBox() = default;

  // A negative value means "the kind's default".
  void set_content_margin(Side side, double px) { content_[side] = px; }
  void set_content_margin_all(double px) { content_.fill(px); }
  double content_margin(Side side) const {
    return content_[side] >= 0 ? content_[side] : default_margin(side);
  }
  // The content margins added up: what a widget needs around its content at least.
  Vec2 minimum_size() const {
    return {content_margin(SIDE_LEFT) + content_margin(SIDE_RIGHT),
            content_margin(SIDE_TOP) + content_margin(SIDE_BOTTOM)};
  }
  // Where the content goes inside a drawn rectangle.
  Rect2 content_rect(const Rect2& r) const;
  virtual void draw(Canvas& canvas, const Rect2& rect) const = 0;

 protected:
  virtual double default_margin(Side) const { return 0; }

 private:
  std::array<double, 4> content_{-1, -1, -1, -1};
};

using StyleBoxRef = std::shared_ptr<const StyleBox>;

class StyleBoxEmpty : public StyleBox {
 public:
  void draw(Canvas&, const Rect2&) const override {}
};

class StyleBoxFlat : public StyleBox {
 public:
  Color bg_color{0.6f, 0.6f, 0.6f, 1};
  Color border_color{0.8f, 0.8f, 0.8f, 1};
  std::array<double, 4> border_width{0, 0, 0, 0};  // by Side
  std::array<double, 4> corner_radius{0, 0, 0, 0};  // top-left, top-right, bottom-right, bottom-left
  bool border_blend = false;  // border fades into the fill (off: solid ring)
  bool draw_center = true;

  void set_border_width_all(double px) { border_width.fill(px); }
  void set_corner_radius_all(double px) { corner_radius.fill(px); }
  void draw(Canvas& canvas, const Rect2& rect) const override;

 protected:
  double default_margin(Side s) const override { return border_width[s]; }
};

class StyleBoxTexture : public StyleBox {
 public:
  TextureRef texture;                           // nullptr draws nothing
  std::array<double, 4> texture_margin{0, 0, 0, 0};  // by Side, in picture pixels
  Rect2 region;                                 // empty: the whole picture
  Color modulate;                               // tint; channels clamped to 0..1 when drawn
  bool draw_center = true;

  void set_texture_margin_all(double px) { texture_margin.fill(px); }
  void draw(Canvas& canvas, const Rect2& rect) const override;

 protected:
  double default_margin(Side s) const override { return texture_margin[s]; }

 private:
  // A centre of one colour is drawn as a plain fill (much cheaper than a stretched picture
  // on the software renderer); found once per box.
  mutable int centre_state_ = 0;  // 0 not looked at, 1 uniform, -1 not
  mutable Color centre_color_;
};

}  // namespace tolvary
