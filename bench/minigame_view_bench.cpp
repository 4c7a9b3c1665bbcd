// A minigame frame at its busiest on the software renderer, the view filling 720 x 1280:
// every pad row in sight, the most bath spots live at once, both hearts with their rings, with
// about 300 particles and the shake running. Target: at most 4 ms a frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/minigame/minigame_view.h"
#include "engine/display.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

struct Round {
  SceneTree tree;
  std::unique_ptr<Display> display;
  MinigameView* view = nullptr;

  explicit Round(const std::string& game) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Display::Options o;
    o.headless = true;
    display = Display::open(o);
    view = static_cast<MinigameView*>(tree.root()->add_child(std::make_unique<MinigameView>()));
    view->size = {720, 1280};
    view->setup(game, 4242, 30.0);
    view->start();
    tree.step(1.0 / 60);
    if (game == "bulles") {  // the moment of the round with the most spots live
      double best = 0;
      size_t most = 0;
      for (double t = 0; t < 30; t += 0.05) {
        size_t live = 0;
        for (const Json& e : view->events)
          live += e["t"].get<double>() <= t && t <= e["t"].get<double>() + e["life"].get<double>();
        if (live > most) most = live, best = t;
      }
      while (view->time < best) tree.step(1.0 / 60);
    }
    if (game == "souffle") {  // the first two hearts inside their approach
      while (view->time + 1.2 < view->events[0]["t"].get<double>()) tree.step(1.0 / 60);
    }
  }
  // Keeps the effects at their peak: bursts and shake topped up every frame.
  void frame() {
    while (view->particles().size() < 300)
      view->burst({0.5, 0.5}, 22, 220, 300, {1.0f, 0.6f, 0.75f});
    view->add_shake(10);
    tree.step(1.0 / 60);
    if (display) display->render(tree);
  }
};

void BM_MinigameFrame(benchmark::State& state, const char* game) {
  Round r(game);
  if (!r.display) {
    state.SkipWithError("no renderer");
    return;
  }
  for (auto _ : state) r.frame();
  state.counters["particles"] = double(r.view->particles().size());
}
BENCHMARK_CAPTURE(BM_MinigameFrame, nenuphars, "nenuphars")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinigameFrame, bulles, "bulles")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MinigameFrame, souffle, "souffle")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvary
