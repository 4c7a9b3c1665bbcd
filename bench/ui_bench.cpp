// Layout and drawing of an interface screen on the software renderer: 200 controls
// (labels, buttons and bars in rows, inside a scroll area) at 720 x 1280. Targets: a frame
// where nothing changed far under 2 ms, a frame after one label's text changed under 2 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "client/ui/hud.h"
#include "engine/display.h"
#include "engine/render.h"
#include "engine/scene_tree.h"
#include "engine/scroll_container.h"

namespace tolvary {
namespace {

struct Screen {
  SceneTree tree;
  std::unique_ptr<Display> display;
  Hud* hud = nullptr;
  Label* changing = nullptr;
  Screen() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    Display::Options o;
    o.headless = true;
    display = Display::open(o);
    hud = static_cast<Hud*>(tree.root()->add_child(std::make_unique<Hud>()));
    Hud::Overlay ov = hud->_overlay(hud, "List", 680);
    hud->_label(ov.box, "Mes créatures", 30);
    auto* scroll = ov.box->make_child<ScrollContainer>("Scroll");
    scroll->custom_minimum_size = {0, 1000};
    auto* rows = scroll->make_child<VBoxContainer>("Rows");
    // 50 rows of a box, a label, a bar and a button: 200 controls.
    for (int i = 0; i < 50; ++i) {
      auto* row = rows->make_child<HBoxContainer>("Row");
      Label* l = hud->_label(row, "Créature " + std::to_string(i), 18);
      l->custom_minimum_size = {200, 0};
      if (i == 3) changing = l;
      hud->_bar(row, Color(0.45f, 0.85f, 0.45f), {250, 14})->set_value(i * 2);
      hud->_debug_button(row, "Voir", {});
    }
    ov.root->show();
    hud->apply_theme();
    frame();
    frame();
  }
  void frame() {
    tree.step(1.0 / 60);
    if (display) display->render(tree);
  }
};

void BM_UiFrameUnchanged(benchmark::State& state) {
  Screen s;
  for (auto _ : state) s.frame();
}
BENCHMARK(BM_UiFrameUnchanged)->Unit(benchmark::kMicrosecond);

void BM_UiFrameOneLabelChanged(benchmark::State& state) {
  Screen s;
  int n = 0;
  for (auto _ : state) {
    s.changing->set_text("Créature renommée " + std::to_string(++n));
    s.frame();
  }
}
BENCHMARK(BM_UiFrameOneLabelChanged)->Unit(benchmark::kMicrosecond);

// The interface's own share of a frame: the tree step, layout and the draw pass into a canvas
// that rasterises nothing (what the software renderer adds is pixel filling).
class NoPixels : public Canvas {
 public:
  void fill_triangles(const std::vector<Vec2>&, Color) override {}
  void blit(const Texture&, const Rect2&, const Vec2[4], Color, bool) override {}
  void blit_text(const Font&, const std::string&, int, int, Vec2, double, Color) override {}
};

void BM_UiFrameWithoutPixels(benchmark::State& state) {
  Screen s;
  NoPixels canvas;
  const bool change = state.range(0) != 0;
  int n = 0;
  for (auto _ : state) {
    if (change) s.changing->set_text("Créature renommée " + std::to_string(++n));
    s.tree.step(1.0 / 60);
    draw_tree(s.tree, canvas);
  }
}
BENCHMARK(BM_UiFrameWithoutPixels)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The layout pass alone on an untouched frame (no drawing).
void BM_UiLayoutUnchanged(benchmark::State& state) {
  Screen s;
  for (auto _ : state) update_layout(s.tree);
}
BENCHMARK(BM_UiLayoutUnchanged)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvary
// References: an empty frame, and one full-screen translucent dimming rectangle (every
// overlay screen has one): the software renderer's floor for such a screen.
namespace tolvary {
namespace {
void BM_UiEmptyFrame(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SceneTree tree;
  Display::Options o;
  o.headless = true;
  auto d = Display::open(o);
  for (auto _ : state) {
    tree.step(1.0 / 60);
    d->render(tree);
  }
}
BENCHMARK(BM_UiEmptyFrame)->Unit(benchmark::kMicrosecond);
void BM_UiDimOnly(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  SceneTree tree;
  auto* l = tree.root()->make_child<CanvasLayer>();
  auto* r = l->make_child<ColorRect>();
  r->size = {720, 1280};
  r->color = Color(0.1f, 0.1f, 0.2f, 0.6f);
  Display::Options o;
  o.headless = true;
  auto d = Display::open(o);
  for (auto _ : state) {
    tree.step(1.0 / 60);
    d->render(tree);
  }
}
BENCHMARK(BM_UiDimOnly)->Unit(benchmark::kMicrosecond);
}  // namespace
}  // namespace tolvary
