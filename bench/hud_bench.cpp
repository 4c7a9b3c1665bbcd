// A world-HUD frame on the software renderer with the needs panel open and a toast fading
// (target: at most 1 ms on top of what the world costs).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "engine/display.h"
#include "engine/render.h"
#include "engine/scene_tree.h"
#include "rules/core/clock.h"
#include "rules/core/game_state.h"

namespace tolvary {
namespace {

struct HudScene {
  Clock clock;
  std::unique_ptr<GameState> game;
  SceneTree tree;
  std::unique_ptr<Display> display;
  Hud* hud = nullptr;
  HudScene() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    GameTables tables;
    SpeciesData s;
    s.species_id = "lumeli";
    s.display_name = "Lumeli";
    s.is_starter = true;
    tables.species = std::make_shared<SpeciesCatalog>(std::vector<SpeciesData>{s});
    tables.balance = std::make_shared<CreatureBalance>();
    game = std::make_unique<GameState>(clock, tables);
    game->adopt("lumeli");
    Display::Options o;
    o.headless = true;
    display = Display::open(o);
    hud = static_cast<Hud*>(tree.root()->add_child(std::make_unique<Hud>(game.get(), placeholder_hud_screens())));
    hud->_update_mode();
    hud->needs_panel->show();
    hud->set_interaction("Parler");
    frame();
    frame();
  }
  void frame() {
    tree.step(1.0 / 60);
    if (display) display->render(tree);
  }
};

void BM_HudWorldFrame(benchmark::State& state) {
  HudScene s;
  int n = 0;
  for (auto _ : state) {
    // A toast restarts every 2.4 s: it holds, then fades, all along.
    if (n++ % 144 == 0) s.hud->toast("Lumeli est content !");
    s.frame();
  }
}
BENCHMARK(BM_HudWorldFrame)->Unit(benchmark::kMicrosecond);

// The same frame without filling pixels: the Hud's own share (step, layout, draw pass).
class NoPixelCanvas : public Canvas {
 public:
  void fill_triangles(const std::vector<Vec2>&, Color) override {}
  void blit(const Texture&, const Rect2&, const Vec2[4], Color, bool) override {}
  void blit_text(const Font&, const std::string&, int, int, Vec2, double, Color) override {}
};

void BM_HudWorldFrameWithoutPixels(benchmark::State& state) {
  HudScene s;
  NoPixelCanvas canvas;
  int n = 0;
  for (auto _ : state) {
    if (n++ % 144 == 0) s.hud->toast("Lumeli est content !");
    s.tree.step(1.0 / 60);
    draw_tree(s.tree, canvas);
  }
}
BENCHMARK(BM_HudWorldFrameWithoutPixels)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvary
