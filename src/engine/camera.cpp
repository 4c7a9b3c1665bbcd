/*
 * Works out which world point sits at the canvas centre and builds the world-to-canvas transform
 * from it and the zoom. `follow` moves `shown_` toward the clamped position and `view_transform`
 * reads it; until `placed_` is set, the transform uses the clamped position directly.
 */
#include "engine/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/scene_tree.h"

namespace tolvary {

void Camera2D::make_current() {
  if (tree()) tree()->set_current_camera(this);
}

bool Camera2D::is_current() const {
  return tree() && tree()->current_camera() == this;
}

void Camera2D::notice(Notice what) {
  Node2D::notice(what);
  // The first camera to enter a tree frames it.
  if (what == Notice::EnterTree && !tree()->current_camera()) tree()->set_current_camera(this);
  if (what == Notice::ExitTree && tree()->current_camera() == this) {
    tree()->set_current_camera(nullptr);
  }
}

Vec2 Camera2D::limited(Vec2 target) const {
  const double zx = zoom.x > 0 ? zoom.x : 1, zy = zoom.y > 0 ? zoom.y : 1;
  const Vec2 view = tree() ? tree()->view_size() : SceneTree::DEFAULT_VIEW_SIZE;
  const double half_w = view.x / zx / 2, half_h = view.y / zy / 2;
  auto clamp_axis = [](double v, double lo, double hi, double half) {
    // This case also keeps the bounds of std::clamp in order: limits 0 to 600 with a half view of
    // 360 would give 360 and 240, so the centre 300 is returned.
    if (hi - lo <= 2 * half) return (lo + hi) / 2;
    return std::clamp(v, lo + half, hi - half);
  };
  return {clamp_axis(target.x, limit_left, limit_right, half_w),
          clamp_axis(target.y, limit_top, limit_bottom, half_h)};
}

void Camera2D::reset_smoothing() {
  shown_ = limited(global_position());
  placed_ = true;
}

void Camera2D::follow(double dt) {
  const Vec2 target = limited(global_position());
  if (!placed_ || !position_smoothing_enabled) {
    shown_ = target;
    placed_ = true;
    return;
  }
  // Exponential approach: frame-rate independent.
  const double k = 1.0 - std::exp(-position_smoothing_speed * dt);
  // At speed 5 and dt 0.1, k is about 0.39.
  shown_ = shown_.lerp(target, k);
  // Limits or zoom may have changed since the last frame, leaving the eased point outside.
  shown_ = limited(shown_);
}

Transform2D Camera2D::view_transform() const {
  const Vec2 center = placed_ ? shown_ : limited(global_position());
  const Vec2 half = (tree() ? tree()->view_size() : SceneTree::DEFAULT_VIEW_SIZE) / 2.0;
  Transform2D t;
  t.x = {zoom.x, 0};
  t.y = {0, zoom.y};
  // View width 720, centre 100, zoom 2: origin x is 360 - 200 = 160.
  t.origin = half - Vec2{center.x * zoom.x, center.y * zoom.y};
  return t;
}

}  // namespace tolvary
