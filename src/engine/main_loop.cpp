#include "engine/main_loop.h"

#include <SDL.h>

#include <algorithm>

#include "engine/display.h"
#include "engine/scene_tree.h"

namespace tolvary {

std::string run_main_loop(SceneTree& tree, Display& display, const LoopOptions& o) {
  constexpr double FRAME = 1.0 / 60.0;
  // A stalled frame (a debugger, a suspended laptop) counts as a quarter second at most.
  constexpr double MAX_DT = 0.25;
  const bool fast =
      display.headless() && (o.frame_limit > 0 || o.time_limit > 0 || !o.shot_path.empty());
  std::string failure;
  bool shot_done = o.shot_path.empty();
  uint64_t last = SDL_GetTicks64();
  while (!tree.quit_requested()) {
    display.poll_events(tree);
    double dt = FRAME;
    if (!display.headless()) {
      const uint64_t now = SDL_GetTicks64();
      dt = std::clamp((now - last) / 1000.0, 0.0, MAX_DT);
      last = now;
    }
    tree.step(dt);
    if (!display.headless() || o.draw_headless || !o.shot_path.empty()) display.render(tree);
    if (!shot_done && tree.time() >= o.shot_after) {
      shot_done = true;
      const std::string err = display.save_screenshot(o.shot_path);
      if (!err.empty() && failure.empty()) failure = err;
      if (o.quit_after_shot) break;
    }
    if (o.frame_limit > 0 && tree.frame() >= o.frame_limit) break;
    if (o.time_limit > 0 && tree.time() >= o.time_limit) break;
    if (display.headless() && !fast) SDL_Delay(16);
    if (!display.headless()) {
      // Pace to about 60 Hz when the renderer does not wait for the screen.
      const uint64_t spent = SDL_GetTicks64() - last;
      if (spent < 15) SDL_Delay(uint32_t(15 - spent));
    }
  }
  return failure;
}

}  // namespace tolvary
