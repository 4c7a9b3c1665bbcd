// A scripted player for end-to-end runs of the game ("--script=FILE"): one command a line,
// run in order on the frame loop, each turned into the input a player would give (touches at
// the centre of named controls, drags, the movement actions) or a test hook (the clock).
//
//   wait S            S seconds of game time
//   until NAME [S]    until the control NAME is visible (at most S seconds, 10 by default)
//   tap TARGET [S]    a touch down and up at the target, then S seconds to settle (0.15)
//   drag FROM TO [S]  a finger from one target to the other over S seconds (0.4)
//   walk X,Z [S [P]]  steers the player with the movement actions to that tile (S: at most 30;
//                     P: the stick's pace, 0..1)
//   walk_to NODE [S [P]]  the same toward the first world node of that name (1.5 tiles away)
//   go PLACE [S]      steers to the current place's gate to PLACE until the player is there
//   hold ACTION S     an action held for S seconds
//   advance H         the game's clock H hours on (as the debug clock does)
//   log TEXT          writes "SCRIPT: TEXT" to standard output
//   text NAME         writes the text of the label or button NAME
//   state [wild]      writes the place, the companion, the household, the quests (and the
//                     wild creatures)
//   quit              asks the window to close (the game saves, then the loop ends)
//
// Targets: a control's name (refused when hidden or covered, like a finger on something
// else), "@NODE" the screen point of a world node (its middle, 8 px above its feet),
// "@pet:N" the pet home's N-th creature, "@tray:I" its tray slot I, or "X,Y" canvas pixels.
// Lines starting with "#" and blank lines are skipped. A command that cannot run writes
// "SCRIPT: ligne N : <why>" to the error stream and ends the run with `failed()` set.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/math.h"
#include "engine/node.h"

namespace tolvary {

class InputScript : public Node {
 public:
  explicit InputScript(std::vector<std::string> lines);
  // Reads the file; none (with a French error) when it cannot be read.
  static std::optional<std::vector<std::string>> read(const std::string& path, std::string* error);

  bool failed() const { return failed_; }
  bool finished() const { return line_ >= lines_.size(); }

  void process(double dt) override;

 private:
  // Runs the current line for this frame; true when it is done.
  bool step(const std::vector<std::string>& words, double dt);
  std::optional<Vec2> target(const std::string& what);
  void fail(const std::string& why);
  bool steer_to(Vec2 world_px, double pace, double near_tiles);
  void release_moves();

  std::vector<std::string> lines_;
  size_t line_ = 0;
  double elapsed_ = 0;  // in the current line
  bool started_ = false;
  bool failed_ = false;
  // A drag under way.
  Vec2 drag_from_, drag_to_, drag_at_;
  bool drag_released_ = false;
  std::string held_;
};

}  // namespace tolvary
