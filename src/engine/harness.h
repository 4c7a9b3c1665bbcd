// Driving a scene from a test: a tree and a headless display, fixed-step frames, synthetic
// intents (taps on named controls, keys, actions) and pixels of the drawn frame.
//
//   Harness h;
//   build_screen(h.root());
//   h.tap("Menu_Jouer");
//   h.step_frames(10);
//   EXPECT_EQ(h.pixel(360, 640), Color(...));
#pragma once

#include <memory>
#include <string>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/scene_tree.h"

namespace tolvary {

class Harness {
 public:
  Harness();  // opens a headless display (SDL's dummy driver when none was chosen)

  SceneTree& tree() { return tree_; }
  Node* root() { return tree_.root(); }
  // nullptr only when no renderer could be made at all.
  Display* display() { return display_.get(); }

  void step_frames(int frames, double dt = 1.0 / 60.0);
  // First node of that name anywhere in the tree.
  Node* find(const std::string& name) const { return tree_.root()->find_child(name); }

  // A touch down and up at a canvas point, delivered at the next frame (stepped here).
  void tap_at(Vec2 canvas_point);
  // Taps the centre of the named Control; false when there is no such visible control.
  bool tap(const std::string& control_name);
  void press_key(Key key);  // down, one frame, up, one frame
  void press_action(const std::string& action);

  // Draws the current frame and answers a pixel of it.
  Color pixel(int x, int y);
  // Draws and writes the frame as PNG ("" or a French error text).
  std::string screenshot(const std::string& path);

 private:
  std::unique_ptr<Display> display_;
  SceneTree tree_;
};

}  // namespace tolvary
