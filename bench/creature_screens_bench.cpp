// The creature list with 60 creatures (the companion, two team members, 57 boarders) and the
// sheet of one of them at 720 x 1280 on the software renderer. Targets: the frame that opens
// and builds them at most 8 ms; later frames at most 2 ms for the interface.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/ui/creature_list.h"
#include "client/ui/creature_sheet.h"
#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "engine/canvas.h"
#include "engine/display.h"
#include "engine/render.h"
#include "engine/scene_tree.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

struct Household {
  Clock clock;
  std::unique_ptr<GameState> game;
  SceneTree tree;
  std::unique_ptr<Display> display;
  Hud* hud = nullptr;
  CreatureList* list = nullptr;
  CreatureSheet* sheet = nullptr;

  Household() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    clock.set_time_source([] { return 1767258000.0; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    game->adopt("lumeli");
    const char* kinds[] = {"mistigri", "roussin", "neigeon", "mochi"};
    for (int i = 0; i < 59; ++i) {
      CreaturePtr c = game->tame(kinds[i % 4]);
      if (c) c->nickname = "Pension " + std::to_string(i + 1);
    }
    Display::Options o;
    o.headless = true;
    display = Display::open(o);
    tree.set_view_size({720, 1280});
    hud = static_cast<Hud*>(tree.root()->add_child(std::make_unique<Hud>(game.get(), default_hud_screens())));
    hud->pet_home->hide();
    list = static_cast<CreatureList*>(hud->creature_list);
    sheet = static_cast<CreatureSheet*>(hud->sheet_screen);
    frame();
    frame();
  }
  void frame() {
    tree.step(1.0 / 60);
    if (display) display->render(tree);
  }
};

void BM_CreatureListAndSheetOpeningFrame(benchmark::State& state) {
  Household h;
  for (auto _ : state) {
    h.list->open_refuge(true);
    h.sheet->open_sheet(h.game->residents[5]);
    h.frame();
    state.PauseTiming();
    h.list->hide();
    h.sheet->hide();
    h.frame();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CreatureListAndSheetOpeningFrame)->Unit(benchmark::kMillisecond);

void BM_CreatureListAndSheetLaterFrame(benchmark::State& state) {
  Household h;
  h.list->open_refuge(true);
  h.sheet->open_sheet(h.game->residents[5]);
  h.frame();
  h.frame();
  for (auto _ : state) h.frame();
}
BENCHMARK(BM_CreatureListAndSheetLaterFrame)->Unit(benchmark::kMillisecond);

// The interface's own share: the tree step, layout and the draw pass into a canvas that fills
// no pixels (the software renderer's pixel filling is measured above).
class NoPixels : public Canvas {
 public:
  void fill_triangles(const std::vector<Vec2>&, Color) override {}
  void blit(const Texture&, const Rect2&, const Vec2[4], Color, bool) override {}
  void blit_text(const Font&, const std::string&, int, int, Vec2, double, Color) override {}
};

void BM_CreatureScreensInterfaceShare(benchmark::State& state) {
  Household h;
  NoPixels canvas;
  const bool opening = state.range(0) != 0;
  h.list->open_refuge(true);
  h.sheet->open_sheet(h.game->residents[5]);
  h.frame();
  for (auto _ : state) {
    if (opening) {
      state.PauseTiming();
      h.list->hide();
      h.sheet->hide();
      h.tree.step(1.0 / 60);
      state.ResumeTiming();
      h.list->open_refuge(true);
      h.sheet->open_sheet(h.game->residents[5]);
    }
    h.tree.step(1.0 / 60);
    draw_tree(h.tree, canvas);
  }
}
BENCHMARK(BM_CreatureScreensInterfaceShare)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvary
