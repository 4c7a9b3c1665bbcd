// A vertical scroll area: its children are as wide as the area and as tall as they need,
// shown through the area's rectangle (clipped, in drawing and in hit tests) and moved by
// `scroll_v`. The wheel scrolls it; so does a finger dragged past DRAG_THRESHOLD px, even one
// that went down on a button inside it: the area then takes the touch over and the button
// forgets its press, so a drag never presses what lies beneath.
#pragma once

#include "engine/containers.h"

namespace tolvary {

class ScrollContainer : public Container {
 public:
  static constexpr double DRAG_THRESHOLD = 12;
  static constexpr double WHEEL_STEP = 48;

  explicit ScrollContainer(std::string name = "ScrollContainer");

  double scroll_v() const { return scroll_; }
  void set_scroll_v(double px);
  // How far it can scroll (0 when everything fits).
  double max_scroll_v() const;
  bool is_dragging() const { return dragging_; }

  Vec2 minimum_size() const override;
  std::string_view theme_type() const override { return "ScrollContainer"; }
  void gui_input(const InputEvent& event) override;
  bool intercept_touch(const InputEvent& event, Control* holder) override;
  void draw(Canvas& canvas) const override;

 protected:
  void sort_children() override;

 private:
  // Follows one finger from its touch-down; true once it moved past the threshold.
  bool track(const InputEvent& event);
  double content_height() const;

  double scroll_ = 0;
  bool tracking_ = false;
  bool dragging_ = false;
  int finger_ = -1;
  Vec2 start_;
  double start_scroll_ = 0;
};

}  // namespace tolvary
