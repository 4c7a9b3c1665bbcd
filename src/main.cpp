// The one tolvary binary: the game, or with "--server" the game server.
#include <cstdio>
#include <string>

#include "base/strings.h"
#include "engine/display.h"
#include "engine/main_loop.h"
#include "engine/scene_tree.h"

namespace {

// The text after "=" of a switch, or nullptr when absent.
const char* switch_value(int argc, char** argv, const char* name) {
  const size_t n = std::string(name).size();
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]).compare(0, n, name) == 0) return argv[i] + n;
  }
  return nullptr;
}

bool has_switch(int argc, char** argv, const char* name) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == name) return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tolvary;
  if (has_switch(argc, argv, "--server")) {
    std::fputs("Le serveur de jeu n'est pas encore disponible.\n", stderr);
    return 1;
  }
  LoopOptions loop;
  if (const char* shot = switch_value(argc, argv, "--shot=")) {
    loop.shot_path = shot;
    loop.quit_after_shot = no_display();
  }
  long long frames = 0;
  double seconds = 0;
  if (const char* v = switch_value(argc, argv, "--frames=")) {
    if (!parse_int(v, frames) || frames < 0) {
      std::fprintf(stderr, "Nombre d'images invalide : %s\n", v);
      return 2;
    }
  }
  if (const char* v = switch_value(argc, argv, "--seconds=")) {
    if (!parse_real(v, seconds) || !(seconds >= 0)) {
      std::fprintf(stderr, "Durée invalide : %s\n", v);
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
  const std::string failure = run_main_loop(tree, *display, loop);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    return 1;
  }
  return 0;
}
