/*
 * Computes layout and drawing for a progress bar and a picture control. The bar clamps its value
 * again whenever value or range changes, and its draw turns ratio into a width. The picture takes
 * its pixels from source, which minimum_size and draw share, so both work on the same region.
 */
#include "engine/widgets.h"

#include <cmath>

namespace tolvary {

void ProgressBar::set_value(double v) {
  // NaN would pass through clamp unchanged; an infinite value also lands on min_.
  if (!std::isfinite(v)) v = min_;
  value_ = std::clamp(v, min_, std::max(min_, max_));
}

void ProgressBar::set_range(double min, double max) {
  if (!std::isfinite(min) || !std::isfinite(max)) return;
  min_ = min;
  max_ = std::max(min, max);
  // A narrower range pulls the value in: 80 in 0..100 becomes 50 in 0..50.
  set_value(value_);
}

double ProgressBar::ratio() const {
  return max_ > min_ ? std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0) : 0.0;
}

Vec2 ProgressBar::minimum_size() const {
  const Vec2 a = get_theme_stylebox("background")->minimum_size();
  const Vec2 b = get_theme_stylebox("fill")->minimum_size();
  return {std::max(a.x, b.x), std::max(a.y, b.y)};
}

void ProgressBar::draw(Canvas& canvas) const {
  get_theme_stylebox("background")->draw(canvas, {{0, 0}, size});
  const double w = std::round(size.x * ratio());
  if (w > 0) get_theme_stylebox("fill")->draw(canvas, {{0, 0}, {w, size.y}});
}

void TextureRect::set_texture(TextureRef texture, Rect2 region) {
  texture_ = std::move(texture);
  region_ = region;
  update_minimum_size();
}

Rect2 TextureRect::source() const {
  // An empty region stands for the whole texture.
  if (region_.size.x > 0 && region_.size.y > 0) return region_;
  return texture_ ? Rect2({0, 0}, texture_->size()) : Rect2();
}

Vec2 TextureRect::minimum_size() const {
  return expand_ ? Vec2{} : source().size;
}

void TextureRect::draw(Canvas& canvas) const {
  if (!texture_) return;
  Rect2 src = source();
  if (src.size.x <= 0 || src.size.y <= 0) return;
  Rect2 dst{{0, 0}, size};
  switch (stretch_mode) {
    case Stretch::Scale: break;
    case Stretch::Keep: dst.size = src.size; break;
    case Stretch::KeepCentered:
      dst = {{std::floor((size.x - src.size.x) / 2), std::floor((size.y - src.size.y) / 2)},
             src.size};
      break;
    case Stretch::KeepAspect:
    case Stretch::KeepAspectCentered: {
      // The smaller factor makes both sides fit: 100 x 50 in 200 x 200 gives 2, so 200 x 100 is
      // drawn, 50 down when centred.
      const double k = std::min(size.x / src.size.x, size.y / src.size.y);
      dst.size = src.size * k;
      if (stretch_mode == Stretch::KeepAspectCentered) {
        dst.position = {std::floor((size.x - dst.size.x) / 2), std::floor((size.y - dst.size.y) / 2)};
      }
      break;
    }
    case Stretch::KeepAspectCovered: {
      // Cut the source to the rectangle's proportions, around its middle.
      const double k = std::max(size.x / src.size.x, size.y / src.size.y);
      // The part of the source that fills the rectangle: 100 x 50 in 200 x 200 gives k = 4, hence
      // 50 x 50 taken from x = 25.
      const Vec2 shown = size / k;
      src = {src.position + (src.size - shown) / 2, shown};
      break;
    }
  }
  canvas.draw_texture_region(*texture_, dst, src, Color::white(), flip_h, flip_v);
}

}  // namespace tolvary
