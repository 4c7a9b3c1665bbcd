// The invisible touch stick over the left half of the world HUD. A finger going down starts
// it where it lands; dragging presses the four movement actions with analog strengths (the
// travel over `radius`, per axis, after a circular dead zone); a short, still touch is a tap
// (`tapped`, with its position). One finger at a time; the mouse acts as a finger.
#pragma once

#include "base/signal.h"
#include "engine/control.h"

namespace tolvary {

class TouchJoystick : public Control {
 public:
  static constexpr int64_t TAP_MAX_MS = 250;
  static constexpr double TAP_MAX_MOVE = 14.0;

  explicit TouchJoystick(std::string name = "Joystick");

  double radius = 90.0;
  double knob_radius = 42.0;
  double deadzone = 0.15;
  bool show_stick = false;

  Signal<Vec2> tapped;

  // The stick's output, each axis in -1..1 (y grows downward).
  Vec2 output() const { return output_; }
  bool is_tracking() const { return finger_ >= 0; }
  // Lets go: no finger, output zero, the four actions released.
  void release();

  Vec2 minimum_size() const override { return {2.4 * radius, 2.4 * radius}; }
  void gui_input(const InputEvent& event) override;
  void touch_cancelled() override { release(); }
  void process(double dt) override;
  void draw(Canvas& canvas) const override;

 private:
  void update(Vec2 at);
  void push_actions();

  int finger_ = -1;
  Vec2 origin_;
  Vec2 knob_;
  Vec2 output_;
  int64_t began_ms_ = 0;
  double travel_ = 0;
};

}  // namespace tolvary
