// The main scene in one process: the start-up from the launch screen to the first frame of the
// hub, and a travel between two places (target: at most 50 ms). The start's goal (at most 1.5
// times a bare window opened the same way) is measured on whole processes by
// scripts/bench_start.sh; the busiest frame under the Hud is world_bench's BM_BusiestPlaceFrame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/paths.h"
#include "client/home/pet_home.h"
#include "client/launch/launch_screen.h"
#include "client/main/main_scene.h"
#include "client/ui/hud.h"
#include "engine/display.h"
#include "engine/harness.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"

namespace tolvary {
namespace {

// A user data folder of its own for the run, removed at the end.
struct DataDir {
  std::filesystem::path dir;
  std::string kept;
  explicit DataDir(const char* name) : dir(std::filesystem::temp_directory_path() / name) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    kept = user_data_dir();
    set_user_data_dir(dir.string());
  }
  ~DataDir() {
    set_user_data_dir(kept);
    std::filesystem::remove_all(dir);
  }
};

// A test game on a fixed clock at a dry midday, saving nothing.
struct BenchGame {
  double t = 0;
  Clock clock;
  std::unique_ptr<GameState> game;
  BenchGame() {
    for (double m = 1767258000.0; m < 1767258000.0 + 400 * 86400.0; m += 7200.0) {
      if (!Weather::is_raining(m) && !DayCycle::is_night(DayCycle::local_hour(m, 0))) {
        t = m + 600;
        break;
      }
    }
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->start({"--test-mode"});
    game->persist = false;
    for (const char* s : {"vulpyr", "mochi", "shibou"}) game->tame(s);
  }
};

// A player with a companion: the launch screen, "Jouer", the main scene, the first frame with
// the pet home shown over the refuge, headless and without the process around it.
void BM_LaunchToHubFirstFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DataDir data("tolvary_main_bench_start");
  {
    Clock clock;
    GameState game(clock, GameTables::load());
    game.start({});
    game.adopt("lumeli");
  }
  int frames = 0;
  for (auto _ : state) {
    Harness h;
    h.root()->add_child(std::make_unique<LaunchScreen>(Switches(std::vector<std::string>{}), nullptr, [] {
      return std::make_unique<MainScene>(std::vector<std::string>{});
    }));
    h.step_frames(1);
    if (!h.tap("Launch_play")) {
      state.SkipWithError("no play button");
      break;
    }
    frames = 0;
    while (!h.is_visible("PetHome") && frames < 10) {
      h.step_frames(1);
      ++frames;
    }
    if (h.display()) h.display()->render(h.tree());
  }
  state.counters["frames"] = frames;
}
BENCHMARK(BM_LaunchToHubFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10);

// From the village to the forest and back: each travel builds, binds and places a place.
void BM_Travel(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DataDir data("tolvary_main_bench_travel");
  BenchGame g;
  Harness h;
  auto* scene = static_cast<MainScene*>(h.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  h.step_frames(2);
  bool forest = false;
  for (auto _ : state) {
    forest = !forest;
    scene->travel(forest ? "foret" : "village");
    h.step_frames(1);  // the old place is freed and the followers rebuilt at the frame's end
  }
  h.root()->remove_child(scene).reset();
}
BENCHMARK(BM_Travel)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvary
