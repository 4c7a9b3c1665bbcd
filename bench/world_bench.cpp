// The world's costs: building each place from nothing (sketch and area, on the frame the
// player enters it) and one frame of the busiest place with everyone moving, alone and under
// the Hud, on the software renderer at 720 x 1280 (target: 4 ms).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "client/main/main_scene.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/world/locations.h"
#include "client/world/world_area.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"

namespace tolvary {
namespace {

// A game on a fixed clock that saves nothing, at midday, dry or in the rain.
struct BenchGame {
  double t = 0;
  Clock clock;
  std::unique_ptr<GameState> game;
  explicit BenchGame(bool rain = false) {
    for (double m = 1767258000.0; m < 1767258000.0 + 400 * 86400.0; m += 7200.0) {
      if (Weather::is_raining(m) == rain && !DayCycle::is_night(DayCycle::local_hour(m, 0))) {
        t = m + 600;
        break;
      }
    }
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
  }
};

void BM_BuildPlace(benchmark::State& state) {
  const std::string place = Locations::PLACE_IDS()[size_t(state.range(0))];
  state.SetLabel(place);
  BenchGame g;
  SceneTree tree;
  tree.root()->add_child(Locations::make_place(place, g.game.get()));  // pictures loaded once
  tree.root()->remove_child(tree.root()->child(0)).reset();
  for (auto _ : state) {
    Node* area = tree.root()->add_child(Locations::make_place(place, g.game.get()));
    benchmark::DoNotOptimize(area);
    tree.root()->remove_child(area).reset();
  }
}
BENCHMARK(BM_BuildPlace)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_SketchOnly(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string place : {"village", "foret", "mare", "plaine", "refuge"}) {
      auto s = Locations::sketch_for(place);
      benchmark::DoNotOptimize(s->forest_trees());
    }
  }
}
BENCHMARK(BM_SketchOnly)->Unit(benchmark::kMillisecond);

// The plains: the player walking, the companion and two followers, every wild creature and the
// two villagers moving, at the game's camera zoom; dry (first argument 0) and in the rain (1),
// where the ninth spot fills and the 46 drops fall over the view; the world alone (second
// argument 0) and under the Hud with its world controls shown (1).
void BM_BusiestPlaceFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Display::Options o;
  o.headless = true;
  auto display = Display::open(o);
  if (!display) {
    state.SkipWithError("no display");
    return;
  }
  const bool rain = state.range(0) == 1, with_hud = state.range(1) == 1;
  BenchGame g(rain);
  state.SetLabel(std::string(rain ? "pluie" : "sec") + (with_hud ? " + Hud" : ""));
  g.game->adopt("lumeli");
  g.game->companion->life_stage = Stage::ADULT;
  for (const char* s : {"vulpyr", "mochi", "shibou"}) g.game->tame(s);
  g.game->player_location = "plaine";
  SceneTree tree;
  g.game->test_mode = true;
  auto* scene = static_cast<MainScene*>(tree.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  scene->hud->visible = with_hud;
  scene->player->position = WorldArea::at({10, -3});
  tree.input().action_press("move_left", 0.5);
  for (int i = 0; i < 30; ++i) {
    tree.step(1.0 / 60.0);
    display->render(tree);
  }
  if (with_hud && !scene->hud->interact_button->is_visible_in_tree()) {
    state.SkipWithError("world controls hidden");
    return;
  }
  for (auto _ : state) {
    tree.step(1.0 / 60.0);
    display->render(tree);
  }
}
BENCHMARK(BM_BusiestPlaceFrame)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"pluie", "hud"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvary
