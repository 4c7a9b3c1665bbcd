// The camera frames the world layer: its position is shown at the canvas centre, scaled by
// zoom, kept inside the limits. With smoothing on it eases toward its position each frame.
#pragma once

#include <limits>

#include "engine/canvas_item.h"

namespace tolvary {

class Camera2D : public Node2D {
 public:
  explicit Camera2D(std::string name = "Camera2D") : Node2D(std::move(name)) {}

  Vec2 zoom{1, 1};
  // World edges the view never shows past (when the view is larger than the limits, it is
  // centred on them).
  double limit_left = -1e7, limit_top = -1e7, limit_right = 1e7, limit_bottom = 1e7;
  bool position_smoothing_enabled = false;
  double position_smoothing_speed = 5.0;

  // Makes this the tree's camera.
  void make_current();
  bool is_current() const;
  // Jumps to the target at once (after a teleport or a place change).
  void reset_smoothing();
  // The world point at the canvas centre.
  Vec2 screen_center() const { return shown_; }
  // World -> canvas.
  Transform2D view_transform() const;
  // The tree calls this each frame.
  void follow(double dt);

 protected:
  void notice(Notice what) override;

 private:
  Vec2 limited(Vec2 target) const;
  Vec2 shown_;
  bool placed_ = false;
};

}  // namespace tolvary
