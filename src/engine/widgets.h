// Small display controls: a progress bar and a picture.
#pragma once

#include "engine/control.h"

namespace tolvary {

// A bar filled in proportion to its value between `min_value` and `max_value` (theme type
// "ProgressBar": "background" over the whole bar, "fill" over the filled part). No text.
class ProgressBar : public Control {
 public:
  explicit ProgressBar(std::string name = "ProgressBar") : Control(std::move(name)) {
    mouse_filter = MouseFilter::Ignore;
  }
  double min_value() const { return min_; }
  double max_value() const { return max_; }
  double value() const { return value_; }
  // The value is kept inside the range.
  void set_value(double v);
  void set_range(double min, double max);
  void set_max(double max) { set_range(min_, max); }
  // Filled fraction, 0..1.
  double ratio() const;

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "ProgressBar"; }
  void draw(Canvas& canvas) const override;

 private:
  double min_ = 0, max_ = 100, value_ = 0;
};

// A picture (or a region of one) drawn in the rectangle, nearest-neighbour. Stretch modes:
// Scale fills the rectangle; Keep draws it at its own size at the top-left, KeepCentered in
// the middle; KeepAspect / KeepAspectCentered scale it to fit without distortion (at the
// top-left / in the middle); KeepAspectCovered fills the rectangle, cutting what overflows.
// Its minimum size is the picture's size unless `expand` is on.
class TextureRect : public Control {
 public:
  enum class Stretch { Scale, Keep, KeepCentered, KeepAspect, KeepAspectCentered, KeepAspectCovered };

  explicit TextureRect(std::string name = "TextureRect") : Control(std::move(name)) {
    mouse_filter = MouseFilter::Pass;
  }
  const TextureRef& texture() const { return texture_; }
  void set_texture(TextureRef texture, Rect2 region = {});
  const Rect2& region() const { return region_; }
  Stretch stretch_mode = Stretch::Scale;
  bool flip_h = false;
  bool flip_v = false;
  void set_expand(bool on) {
    expand_ = on;
    update_minimum_size();
  }

  Vec2 minimum_size() const override;
  void draw(Canvas& canvas) const override;

 private:
  Rect2 source() const;
  TextureRef texture_;
  Rect2 region_;
  bool expand_ = false;
};

}  // namespace tolvary
