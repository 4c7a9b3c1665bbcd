// The real-time frame loop: window events, one tree step, drawing, pacing to about 60 frames
// per second. Headless runs step a fixed 1/60 s; with a limit or a screenshot to take they
// run as fast as they can, so a scripted run ends by itself.
#pragma once

#include <cstdint>
#include <string>

namespace tolvary {

class Display;
class SceneTree;

struct LoopOptions {
  uint64_t frame_limit = 0;  // 0: no limit
  double time_limit = 0;     // seconds of loop time; 0: no limit
  std::string shot_path;     // written once when shot_after seconds have passed
  double shot_after = 2.5;
  bool quit_after_shot = false;
  // Off: a headless run with no picture to take steps without drawing (scripted runs).
  bool draw_headless = true;
};

// Runs until the tree asks to quit or a limit is reached. Answers "" or the French text of
// the first failure (a screenshot that could not be written).
std::string run_main_loop(SceneTree& tree, Display& display, const LoopOptions& options);

}  // namespace tolvary
