// The window (or, with no display, an off-screen surface drawn by the software renderer)
// showing the tree's view (the logical canvas) scaled to fit, nearest-neighbour. Also turns window
// events into InputEvents for the tree and takes screenshots of the current frame.
#pragma once

#include <memory>
#include <string>

#include "engine/canvas.h"
#include "engine/texture.h"

namespace tolvary {

class SceneTree;

// True when there is no display to open a window on (SDL's dummy driver is then used).
bool no_display();

class Display {
 public:
  struct Options {
    bool headless = false;  // forced on when there is no display
    int window_width = 450;
    int window_height = 800;
    std::string title = "Tolvary";
    // Off: the view keeps its size and the window letterboxes it. On: the view grows along
    // the window's longer axis so it fills the window.
    bool expand = false;
  };
  // nullptr with a French error text when nothing can be drawn on.
  static std::unique_ptr<Display> open(const Options& options, std::string* error = nullptr);
  virtual ~Display() = default;

  virtual bool headless() const = 0;
  // Draws the tree over the clear colour; shows it in the window.
  virtual void render(const SceneTree& tree, Color clear = Color::black()) = 0;
  // The last drawn frame, at the view size.
  virtual Image screenshot() = 0;
  // Writes the last frame as PNG ("" or a French error text).
  std::string save_screenshot(const std::string& path);
  // Window events -> intents queued on the tree; closing the window asks the tree to close
  // (SceneTree::request_close), which may wait for the game to finish.
  virtual void poll_events(SceneTree& tree) = 0;
  virtual Canvas& canvas() = 0;
};

}  // namespace tolvary
