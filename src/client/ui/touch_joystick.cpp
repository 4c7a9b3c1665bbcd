/*
 * Turns one finger's touch events into strengths for the movement actions. gui_input follows the
 * finger from press to lift, update turns its position into knob and output, and push_actions
 * writes the output to the tree's Input. A lift, a cancelled touch and a hidden stick all end in
 * release, which clears the output and pushes it once more.
 */
#include "client/ui/touch_joystick.h"

#include "client/ui/ui_skin.h"
#include "engine/scene_tree.h"

namespace tolvary {

TouchJoystick::TouchJoystick(std::string name) : Control(std::move(name)) {
  mouse_filter = MouseFilter::Stop;
}

void TouchJoystick::gui_input(const InputEvent& e) {
  using T = InputEvent::Type;
  if (e.type == T::Touch && e.pressed) {
    if (finger_ >= 0) return;  // a second finger changes nothing
    finger_ = e.index;
    origin_ = e.position;
    began_ms_ = tree() ? tree()->ticks_msec() : 0;
    travel_ = 0;
    update(e.position);
    accept_event();
    return;
  }
  if (finger_ < 0 || e.index != finger_) return;
  if (e.type == T::Drag) {
    update(e.position);
    accept_event();
    return;
  }
  if (e.type == T::Touch && !e.pressed) {
    const int64_t now = tree() ? tree()->ticks_msec() : began_ms_;
    // travel_ is the farthest distance reached, so dragging 30 px away and back within 200 ms is
    // no tap, while a wobble of 10 px still is.
    const bool tap = now - began_ms_ <= TAP_MAX_MS && travel_ <= TAP_MAX_MOVE;
    release();
    accept_event();
    if (tap) tapped.emit(e.position);
  }
}

void TouchJoystick::update(Vec2 at) {
  Vec2 v = at - origin_;
  travel_ = std::max(travel_, v.length());
  // With the default sizes, 45 px to the right gives (0.5, 0), 200 px is cut to (1, 0), and 10 px
  // gives 0.11, which the dead zone turns into zero.
  if (v.length() > radius) v = v.normalized() * radius;
  knob_ = v;
  output_ = v / radius;
  if (output_.length() < deadzone) output_ = {};
  push_actions();
}

void TouchJoystick::push_actions() {
  if (!tree()) return;
  Input& in = tree()->input();
  // The opposite action is released too, so that a drag jumping across the centre leaves no old
  // press behind.
  auto axis = [&](double v, const char* neg, const char* pos) {
    if (v < 0) {
      in.action_press(neg, -v);
      in.action_release(pos);
    } else if (v > 0) {
      in.action_press(pos, v);
      in.action_release(neg);
    } else {
      in.action_release(neg);
      in.action_release(pos);
    }
  };
  axis(output_.x, "move_left", "move_right");
  axis(output_.y, "move_up", "move_down");
}

void TouchJoystick::release() {
  finger_ = -1;
  knob_ = {};
  output_ = {};
  push_actions();
}

void TouchJoystick::process(double) {
  if (finger_ >= 0 && !is_visible_in_tree()) release();
}

void TouchJoystick::draw(Canvas& canvas) const {
  if (!show_stick || finger_ < 0) return;
  // Touch positions are kept in global coordinates, while drawing is relative to the control.
  const Vec2 o = origin_ - global_rect().position;
  auto ring = [&](Vec2 at, double r, Color fill) {
    canvas.draw_circle(at, r, Color(UiSkin::INK.r, UiSkin::INK.g, UiSkin::INK.b, 0.8f));
    canvas.draw_circle(at, r - 4, fill);
  };
  ring(o, radius + 6, Color(UiSkin::DARK.r, UiSkin::DARK.g, UiSkin::DARK.b, 0.45f));
  ring(o + knob_, knob_radius, Color(UiSkin::ORANGE.r, UiSkin::ORANGE.g, UiSkin::ORANGE.b, 0.95f));
}

}  // namespace tolvary
