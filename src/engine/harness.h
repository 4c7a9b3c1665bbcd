// Driving a scene from a test: a tree and a headless display, fixed-step frames, synthetic
// intents (taps on named controls, drags, keys, typed text, actions) and pixels of the drawn
// frame.
//
//   Harness h;
//   build_screen(h.root());
//   ASSERT_TRUE(h.tap("Menu_Jouer")) << h.last_error();
//   h.step_frames(10);
//   EXPECT_EQ(h.text("Title"), "Bonjour");
//
// A tap is aimed like a player's finger: at the centre of the named control, and only when
// that control (or something inside it) is the topmost control there (for a control that
// lets touches through, such as a label, its own frame may be). A hidden or covered
// control is refused with a reason in `last_error`, never pressed silently.
#pragma once

#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/scene_tree.h"

namespace tolvary {

class Control;

class Harness {
 public:
  Harness();  // opens a headless display (SDL's dummy driver when none was chosen)

  SceneTree& tree() { return tree_; }
  Node* root() { return tree_.root(); }
  // nullptr only when no renderer could be made at all.
  Display* display() { return display_.get(); }

  void step_frames(int frames, double dt = 1.0 / 60.0);
  // Runs the layout pass now (building a screen between frames).
  void layout();
  // First node of that name anywhere in the tree.
  Node* find(const std::string& name) const { return tree_.root()->find_child(name); }
  // First control of that name that is visible in the tree (after a layout pass).
  Control* find_visible(const std::string& name);

  // A touch down and up at a canvas point, delivered at the next frame (stepped here).
  void tap_at(Vec2 canvas_point);
  // Taps the centre of the named control; false (with last_error) when it is missing,
  // hidden or covered there by another control.
  bool tap(const std::string& control_name);
  // A finger going down at `from`, moving to `to` in `steps` frames over `seconds`, then up.
  void drag(Vec2 from, Vec2 to, double seconds = 0.3, int steps = 10);
  // The mouse without a button over a point (hover), and wheel notches there (up > 0).
  void hover(Vec2 canvas_point);
  void wheel(Vec2 canvas_point, double notches);
  void press_key(Key key);  // down, one frame, up, one frame
  void press_action(const std::string& action);
  // Typed characters (UTF-8) for the focused control, one frame.
  void type_text(const std::string& text);

  // The view size (and the device around it) as a window would set them.
  void set_view_size(Vec2 size);
  void set_screen(const SceneTree::Screen& screen);

  // Reading controls by name: the text of a label, button or text field ("" when none);
  // a progress bar's value (NaN when none); visibility in the tree; disabled state.
  std::string text(const std::string& name) const;
  double value(const std::string& name) const;
  bool is_visible(const std::string& name) const;
  bool is_disabled(const std::string& name) const;

  // Why the last tap was refused.
  const std::string& last_error() const { return error_; }

  // Draws the current frame and answers a pixel of it.
  Color pixel(int x, int y);
  // Draws and writes the frame as PNG ("" or a French error text).
  std::string screenshot(const std::string& path);

 private:
  std::unique_ptr<Display> display_;
  SceneTree tree_;
  std::string error_;
};

}  // namespace tolvary
