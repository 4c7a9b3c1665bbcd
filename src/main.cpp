// The one tolvary binary: the game, or with "--server" the game server.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "base/strings.h"
#include "base/switches.h"
#include "client/core/updater.h"
#include "client/launch/launch_screen.h"
#include "client/main/input_script.h"
#include "client/main/main_scene.h"
#include "engine/display.h"
#include "engine/main_loop.h"
#include "engine/scene_tree.h"
#include "game_switches.h"
#include "server/server_main.h"


int main(int argc, char** argv) {
  using namespace tolvary;
  const Switches args = Switches::from_argv(argc, argv);
  if (args.has("--help")) {
    print_game_help(stdout);
    return 0;
  }
  if (args.has("--server")) return run_game_server(args);
  // The recorded content pack is mounted here, before anything reads a table.
  UpdaterSettings update_settings;
  update_settings.has_display = !no_display();
  auto updater = std::make_unique<Updater>(args, update_settings);

  LoopOptions loop;
  const bool test_mode = args.has("--test-mode");
  if (args.has_value("--shot=")) {
    const std::string shot = args.value("--shot=");
    loop.shot_path = shot.substr(0, shot.find('='));
    // The launch screen takes its picture at 3 s and quits; test mode's world at 2.5 s.
    if (!test_mode) loop.shot_after = LaunchScreen::SHOT_DELAY;
    loop.quit_after_shot = test_mode ? no_display() : true;
  }
  long long frames = 0;
  double seconds = 0;
  if (args.has_value("--frames=")) {
    const std::string v = args.value("--frames=");
    if (!parse_int(v, frames) || frames < 0) {
      std::fprintf(stderr, "Nombre d'images invalide : %s\n", v.c_str());
      return 2;
    }
  }
  if (args.has_value("--seconds=")) {
    const std::string v = args.value("--seconds=");
    if (!parse_real(v, seconds) || !(seconds >= 0)) {
      std::fprintf(stderr, "Durée invalide : %s\n", v.c_str());
      return 2;
    }
  }
  loop.frame_limit = static_cast<uint64_t>(frames);
  loop.time_limit = seconds;

  std::optional<std::vector<std::string>> script;
  if (args.has_value("--script=")) {
    std::string why;
    script = InputScript::read(args.value("--script="), &why);
    if (!script) {
      std::fprintf(stderr, "%s\n", why.c_str());
      return 2;
    }
  }

  // A script plays without anyone watching: nothing is drawn unless a picture is asked for.
  if (script) loop.draw_headless = false;

  std::string error;
  Display::Options window;
  const Vec2 portrait = MainScene::portrait_window(args.args());
  if (portrait.x > 0) {
    window.window_width = int(portrait.x);
    window.window_height = int(portrait.y);
  }
  auto display = Display::open(window, &error);
  if (!display) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string failure;
  bool script_failed = false;
  {
    SceneTree tree;
    Updater* service = updater.get();
    tree.root()->add_child(std::move(updater));
    // "Jouer" (at once in test mode) enters the main scene.
    tree.root()->add_child(std::make_unique<LaunchScreen>(
        args, service, [args]() -> std::unique_ptr<Node> {
          return std::make_unique<MainScene>(args.args());
        }));
    InputScript* player = nullptr;
    if (script) player = static_cast<InputScript*>(tree.root()->add_child(std::make_unique<InputScript>(*script)));
    failure = run_main_loop(tree, *display, loop);
    script_failed = player && player->failed();
  }
  display.reset();
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  if (script_failed) return 3;
  if (LaunchScreen::restart_requested()) {
    // A new pack is ready: the same program with the same switches, after a clean close.
    std::fflush(nullptr);
    ::execv("/proc/self/exe", argv);
    std::perror("tolvary");
    return 1;
  }
  return 0;
}
