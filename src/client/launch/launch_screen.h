// The game's first scene: the title while the updater checks for a content pack, then "Jouer".
// It shows a download's progress, restarts the game when a pack is ready and offers the
// reinstall page when the installed build is too old. In test mode and in server mode it
// hands over to the main scene at once and builds nothing. The game is never blocked by the
// check: every outcome, and ten seconds without one, ends on a playable screen.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "base/signal.h"
#include "base/switches.h"
#include "engine/control.h"

namespace tolvary {

class Button;
class Label;
class ProgressBar;
class Updater;

class LaunchScreen : public Control {
 public:
  static constexpr double NO_ANSWER_DELAY = 10.0;
  static constexpr double RESTART_DELAY = 1.5;
  static constexpr double SHOT_DELAY = 3.0;

  // Makes the main scene that replaces this screen.
  using MakeMain = std::function<std::unique_ptr<Node>()>;

  // `updater` may be nullptr (no updater: "Jouer" at once).
  LaunchScreen(const Switches& switches, Updater* updater, MakeMain make_main);
  ~LaunchScreen() override;

  // A ready pack asked for the game to start again: main() re-executes the program once the
  // frame loop has closed.
  static bool restart_requested();
  static void clear_restart_request();

  // Opens an https page in the desktop's browser (the opener run directly, no shell).
  // False for anything but an https address.
  static bool open_web_page(const std::string& url);
  // Test hook: called in place of the desktop's opener.
  static void set_page_opener_for_tests(std::function<void(const std::string&)> opener);

  bool done() const { return done_; }
  // Set while built: the status line, the bar and the two buttons.
  Label* status_label() const { return status_; }
  ProgressBar* progress_bar() const { return bar_; }
  Button* play_button() const { return play_; }
  Button* page_button() const { return page_button_; }

  void ready() override;
  void process(double dt) override;

 private:
  void build();
  void on_check_done(const std::string& state);
  void play_with(const std::string& text);
  void enter_main();
  void set_status(const std::string& text);

  Switches switches_;
  Updater* updater_ = nullptr;
  MakeMain make_main_;
  Label* status_ = nullptr;
  ProgressBar* bar_ = nullptr;
  Button* play_ = nullptr;
  Button* page_button_ = nullptr;
  double waited_ = 0;
  bool done_ = false;
  bool entered_ = false;
  Connection check_connection_ = 0;
};

}  // namespace tolvary
