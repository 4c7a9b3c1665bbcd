// The touch stick: analog strengths, dead zone, clamping, taps, one finger, the mouse.
#include <gtest/gtest.h>

#include "client/ui/touch_joystick.h"
#include "engine/harness.h"

namespace tolvary {
namespace {

// A stick in a headless tree of its own. Each helper pushes one event and steps one frame, so the
// calls themselves add to the time a finger is held.
struct StickFixture {
  Harness h;
  TouchJoystick* stick = nullptr;
  std::vector<Vec2> taps;
  StickFixture() {
    auto* layer = h.root()->make_child<CanvasLayer>("Ui");
    // The layer owns the stick; the fixture keeps only a plain pointer, valid as long as the
    // harness lives.
    stick = static_cast<TouchJoystick*>(layer->add_child(std::make_unique<TouchJoystick>()));
    stick->set_anchor(SIDE_RIGHT, 0.5);
    stick->set_anchor(SIDE_BOTTOM, 1);
    stick->tapped.connect([this](Vec2 p) { taps.push_back(p); });
    h.step_frames(1);
  }
  Input& in() { return h.tree().input(); }
  void down(Vec2 p, int finger = 1) {
    h.tree().push_input(InputEvent::touch(p, true, finger));
    h.step_frames(1);
  }
  // The new position and the motion since the last event are passed separately, so callers must
  // keep the two in agreement.
  void move(Vec2 p, Vec2 by, int finger = 1) {
    h.tree().push_input(InputEvent::drag(p, by, finger));
    h.step_frames(1);
  }
  void up(Vec2 p, int finger = 1) {
    h.tree().push_input(InputEvent::touch(p, false, finger));
    h.step_frames(1);
  }
};

TEST(TouchJoystickTest, StrengthsDeadZoneAndClamp) {
  struct Case {
    Vec2 by;
    const char* action;
    double strength;
  };
  // Full strength is reached at 90 units: 45 / 90 gives 0.5, 300 is held at 1.0, and 10 / 90,
  // about 0.11, falls in the dead zone and gives 0. Negative y is up.
  for (const Case& c : {Case{{45, 0}, "move_right", 0.5}, Case{{10, 0}, nullptr, 0},
                        Case{{300, 0}, "move_right", 1.0}, Case{{0, -45}, "move_up", 0.5},
                        Case{{-90, 0}, "move_left", 1.0}}) {
    // A fresh fixture for each case, so no finger or strength carries over to the next.
    StickFixture f;
    const Vec2 at{200, 700};
    f.down(at);
    f.move(at + c.by, c.by);
    for (const char* a : {"move_left", "move_right", "move_up", "move_down"}) {
      // The null check comes first because a std::string must not be built from a null pointer.
      // The directions not named by the case must stay at 0.
      const double want = c.action && std::string(a) == c.action ? c.strength : 0.0;
      EXPECT_NEAR(f.in().action_strength(a), want, 1e-9) << a << " for " << c.by.x << "," << c.by.y;
    }
    f.up(at + c.by);
    EXPECT_EQ(f.in().action_strength("move_right") + f.in().action_strength("move_up"), 0);
    EXPECT_FALSE(f.stick->is_tracking());
  }
}

TEST(TouchJoystickTest, AShortStillTouchIsATap) {
  StickFixture f;
  const Vec2 at{100, 900};
  f.down(at);
  f.h.step_frames(10);  // 200 ms in all with the steps below
  f.move(at + Vec2{10, 0}, {10, 0});
  EXPECT_EQ(f.in().action_strength("move_right"), 0);  // 0.11 is inside the dead zone
  f.up(at + Vec2{10, 0});
  ASSERT_EQ(f.taps.size(), 1u);
  // The tap carries the point of release, not the point of touch.
  EXPECT_EQ(f.taps[0], (at + Vec2{10, 0}));
  // Held too long, or moved too far: no tap.
  f.down(at);
  f.h.step_frames(20);
  f.up(at);
  f.down(at);
  f.move(at + Vec2{20, 0}, {20, 0});
  // The finger ends where it began, yet this is no tap: having strayed 20 units on the way is
  // enough to rule it out.
  f.move(at, {-20, 0});
  f.up(at);
  EXPECT_EQ(f.taps.size(), 1u);
}

TEST(TouchJoystickTest, ASecondFingerIsIgnoredAndTheMouseDrives) {
  StickFixture f;
  const Vec2 at{200, 700};
  f.down(at, 1);
  f.move(at + Vec2{45, 0}, {45, 0}, 1);
  f.down({100, 300}, 2);
  // If this finger were followed, its 100 units upwards would give move_up full strength.
  f.move({100, 200}, {0, -100}, 2);
  EXPECT_NEAR(f.in().action_strength("move_right"), 0.5, 1e-9);
  EXPECT_EQ(f.in().action_strength("move_up"), 0);
  f.up({100, 200}, 2);
  // Lifting the ignored finger must not end the tracking of the first one.
  EXPECT_TRUE(f.stick->is_tracking());
  f.up(at, 1);
  // The mouse is finger 0 on a desktop.
  f.down(at, 0);
  f.move(at + Vec2{0, 90}, {0, 90}, 0);
  EXPECT_NEAR(f.in().action_strength("move_down"), 1.0, 1e-9);
  // Hidden, it lets go.
  f.stick->hide();
  f.h.step_frames(1);
  // No release event was sent: hiding alone must clear the strength, or the action would stay
  // held.
  EXPECT_EQ(f.in().action_strength("move_down"), 0);
  EXPECT_EQ(f.stick->combined_minimum_size(), Vec2(216, 216));
}

}  // namespace
}  // namespace tolvary
