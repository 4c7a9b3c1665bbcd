// The main scene: a frame of the busiest place with the Hud, the start-up from the launch
// screen to the first frame of the hub beside a bare window opened the same way, and a travel
// between two places (target: at most 50 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "base/paths.h"
#include "client/home/pet_home.h"
#include "client/launch/launch_screen.h"
#include "client/main/main_scene.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/world/world_area.h"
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

// The plains with the player walking, the companion, the followers, the wild creatures and
// the villagers moving, under the whole Hud.
void BM_MainSceneBusiestFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  DataDir data("tolvary_main_bench_frame");
  BenchGame g;
  g.game->player_location = "plaine";
  Harness h;
  if (!h.display()) {
    state.SkipWithError("no display");
    return;
  }
  auto* scene = static_cast<MainScene*>(h.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  scene->player->position = WorldArea::at({10, -3});
  h.tree().input().action_press("move_left", 0.5);
  for (int i = 0; i < 30; ++i) {
    h.step_frames(1);
    h.display()->render(h.tree());
  }
  for (auto _ : state) {
    h.step_frames(1);
    h.display()->render(h.tree());
  }
  h.root()->remove_child(scene).reset();
}
BENCHMARK(BM_MainSceneBusiestFrame)->Unit(benchmark::kMillisecond);

// The reference: a bare headless window opened the same way, one frame drawn.
void BM_BareWindowSameWay(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  for (auto _ : state) {
    Harness h;
    h.step_frames(1);
    if (h.display()) h.display()->render(h.tree());
  }
}
BENCHMARK(BM_BareWindowSameWay)->Unit(benchmark::kMillisecond)->Iterations(10);

// A player with a companion: the launch screen, "Jouer", the main scene, the first frame with
// the pet home shown over the refuge.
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
