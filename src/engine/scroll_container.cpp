/*
 * Lays the managed children over one panel content rectangle, shifted up by the scroll offset, and
 * changes that offset from wheel and touch events. One gesture tracker serves both touch paths:
 * the interception hook and the area's own input handler feed the same finger state. A changed
 * offset only queues a layout; the children move when that layout runs.
 */
#include "engine/scroll_container.h"

#include <cmath>

namespace tolvary {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
  clip_contents = true;
  mouse_filter = MouseFilter::Stop;
}

double ScrollContainer::content_height() const {
  double h = 0;
  for (Control* c : managed_children()) h = std::max(h, c->combined_minimum_size().y);
  return h;
}

double ScrollContainer::max_scroll_v() const {
  const StyleBoxRef box = get_theme_stylebox("panel");
  const double inner = size.y - box->minimum_size().y;
  return std::max(0.0, content_height() - inner);
}

void ScrollContainer::set_scroll_v(double px) {
  // NaN and infinities become 0. Rounding comes before the clamp, so a fractional limit survives:
  // with a maximum of 199.5, 250.4 rounds to 250 and ends at 199.5.
  const double v = std::clamp(std::isfinite(px) ? std::round(px) : 0.0, 0.0, max_scroll_v());
  if (v == scroll_) return;
  scroll_ = v;
  queue_layout();
}

Vec2 ScrollContainer::minimum_size() const {
  // As narrow as its widest child, as short as anyone likes.
  double w = 0;
  for (Control* c : managed_children()) w = std::max(w, c->combined_minimum_size().x);
  return Vec2{w, 0} + get_theme_stylebox("panel")->minimum_size();
}

void ScrollContainer::sort_children() {
  const Rect2 in = get_theme_stylebox("panel")->content_rect({{0, 0}, size});
  // The content or the area may have shrunk since the last scroll, so the offset is clamped again,
  // directly, without queueing another layout from inside this one.
  scroll_ = std::clamp(scroll_, 0.0, max_scroll_v());
  for (Control* c : managed_children()) {
    const double h = std::max(in.size.y, c->combined_minimum_size().y);
    c->set_rect({{in.position.x, in.position.y - scroll_}, {in.size.x, h}});
  }
}

void ScrollContainer::draw(Canvas& canvas) const {
  get_theme_stylebox("panel")->draw(canvas, {{0, 0}, size});
}

bool ScrollContainer::track(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::Touch && e.pressed) {
    tracking_ = true;
    dragging_ = false;
    finger_ = e.index;
    start_ = e.position;
    start_scroll_ = scroll_;
    return false;
  }
  if (!tracking_ || e.index != finger_) return false;
  if (e.type == T::Touch) {
    // A press returned earlier, so this is the tracked finger lifting.
    tracking_ = dragging_ = false;
    return false;
  }
  if (!dragging_ && std::abs(e.position.y - start_.y) > DRAG_THRESHOLD && max_scroll_v() > 0) {
    dragging_ = true;
  }
  return dragging_;
}

bool ScrollContainer::intercept_touch(const InputEvent& e, Control* /*holder*/) {
  return track(e);
}

void ScrollContainer::gui_input(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::Wheel) {
    if (max_scroll_v() <= 0) return;
    set_scroll_v(scroll_ - e.relative.y * WHEEL_STEP);
    accept_event();
    return;
  }
  if (e.type != T::Touch && e.type != T::Drag) return;
  accept_event();
  if (e.type == T::Touch) {
    // Its own touch (on the area between children), or a drag it took over ending.
    if (e.pressed || !dragging_) track(e);
    if (!e.pressed) tracking_ = dragging_ = false;
    return;
  }
  track(e);
  // Measured from the touch-down, not summed per event: starting at scroll 50, a finger moving
  // from y 400 to 370 gives 80.
  if (dragging_) set_scroll_v(start_scroll_ - (e.position.y - start_.y));
}

}  // namespace tolvary
