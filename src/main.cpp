// The one tolvary binary: the game, or with "--server" the game server.
#include <cstdio>
#include <string>

#include "base/strings.h"
#include "base/switches.h"
#include "client/world/world_preview.h"
#include "engine/display.h"
#include "engine/main_loop.h"
#include "engine/scene_tree.h"
#include "game_switches.h"


int main(int argc, char** argv) {
  using namespace tolvary;
  const Switches args = Switches::from_argv(argc, argv);
  if (args.has("--help")) {
    print_game_help(stdout);
    return 0;
  }
  if (args.has("--server")) {
    std::fputs("Le serveur de jeu n'est pas encore disponible.\n", stderr);
    return 1;
  }
  LoopOptions loop;
  if (args.has_value("--shot=")) {
    loop.shot_path = args.value("--shot=");
    loop.quit_after_shot = no_display();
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

  std::string error;
  auto display = Display::open({}, &error);
  if (!display) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  SceneTree tree;
  add_world_preview(tree, args.args());
  const std::string failure = run_main_loop(tree, *display, loop);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  return 0;
}
