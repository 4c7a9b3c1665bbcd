// Frame and physics costs of the 2D layer on the software renderer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "base/rng.h"
#include "engine/camera.h"
#include "engine/display.h"
#include "engine/physics.h"
#include "engine/scene_tree.h"
#include "engine/sprite.h"
#include "engine/tile_layer.h"

namespace tolvary {
namespace {

TextureRef make_sheet() {
  Image img(256, 256);
  Rng rng(7);
  for (int y = 0; y < 256; ++y) {
    for (int x = 0; x < 256; ++x) {
      img.set_pixel(x, y,
                    Color(float(rng.randf()), float(rng.randf()), float(rng.randf()),
                          (x / 16 + y / 16) % 3 == 0 ? 0.0f : 1.0f));
    }
  }
  return std::make_shared<Texture>(std::move(img), "bench/sheet");
}

// A place-sized scene: a 58 x 36 ground layer, 300 props and 50 walking sprites in one
// y-sorted layer, framed by a camera.
struct World {
  SceneTree tree;
  TextureRef sheet = make_sheet();
  World() {
    Rng rng(42);
    auto* cam = tree.root()->make_child<Camera2D>("Camera");
    cam->position = {464, 288};
    auto* ground = tree.root()->make_child<TileLayer>("Ground");
    ground->tile_set = std::make_shared<TileSet>(TileSet{sheet, 16});
    for (int y = 0; y < 36; ++y) {
      for (int x = 0; x < 58; ++x) ground->set_cell({x, y}, {int(rng.randi_range(0, 15)), 0});
    }
    auto* entities = tree.root()->make_child<Node2D>("Entities");
    entities->y_sort_enabled = true;
    for (int i = 0; i < 300; ++i) {
      auto* p = entities->make_child<Sprite2D>("Prop");
      p->texture = sheet;
      p->region_enabled = true;
      p->region = {16.0 * double(rng.randi_range(0, 7)), 32, 31, 43};
      p->centered = false;
      p->offset = {-15, -43};
      p->flip_h = rng.randi_range(0, 1) == 1;
      p->position = {rng.randf_range(0, 928), rng.randf_range(0, 576)};
    }
    auto frames = std::make_shared<SpriteFrames>();
    frames->add_animation("walk", 8, true);
    for (int f = 0; f < 4; ++f) frames->add_frame("walk", sheet, {16.0 * f, 128, 16, 16});
    for (int i = 0; i < 50; ++i) {
      auto* a = entities->make_child<AnimatedSprite2D>("Walker");
      a->frames = frames;
      a->position = {rng.randf_range(0, 928), rng.randf_range(0, 576)};
      a->play("walk");
    }
  }
};

void BM_FrameUpdateAndDraw(benchmark::State& state) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  Display::Options o;
  o.headless = true;
  auto display = Display::open(o);
  if (!display) {
    state.SkipWithError("no display");
    return;
  }
  World w;
  for (int i = 0; i < 3; ++i) {  // textures uploaded, caches warm
    w.tree.step(1.0 / 60.0);
    display->render(w.tree);
  }
  for (auto _ : state) {
    w.tree.step(1.0 / 60.0);
    display->render(w.tree);
  }
}
BENCHMARK(BM_FrameUpdateAndDraw)->Unit(benchmark::kMillisecond);

// 50 moving circles among 500 static rectangles, one 1/60 s physics step each iteration.
void BM_PhysicsStep(benchmark::State& state) {
  SceneTree tree;
  Rng rng(3);
  for (int i = 0; i < 500; ++i) {
    auto* s = tree.root()->make_child<StaticBody2D>("Rock");
    s->position = {rng.randf_range(0, 2000), rng.randf_range(0, 2000)};
    s->add_rect({0, -4}, {rng.randf_range(8, 40), rng.randf_range(6, 30)});
  }
  struct Mover : Node {
    using Node::Node;
    std::vector<CharacterBody2D*> bodies;
    std::vector<Vec2> heading;
    void physics_process(double) override {
      for (size_t i = 0; i < bodies.size(); ++i) {
        bodies[i]->velocity = heading[i];
        bodies[i]->move_and_slide();
        Vec2& p = bodies[i]->position;
        if (p.x < 0 || p.x > 2000) heading[i].x = -heading[i].x;
        if (p.y < 0 || p.y > 2000) heading[i].y = -heading[i].y;
      }
    }
  };
  auto* mover = tree.root()->make_child<Mover>("Mover");
  for (int i = 0; i < 50; ++i) {
    auto* b = tree.root()->make_child<CharacterBody2D>("Walker");
    b->position = {rng.randf_range(0, 2000), rng.randf_range(0, 2000)};
    b->add_circle({0, 0}, 5);
    b->collision_mask = 1;
    mover->bodies.push_back(b);
    mover->heading.push_back(Vec2{rng.randf_range(-90, 90), rng.randf_range(-90, 90)});
  }
  auto* gate = tree.root()->make_child<Area2D>("Gate");
  gate->add_rect({1000, 1000}, {200, 200});
  gate->collision_mask = 1;
  for (auto _ : state) tree.step(SceneTree::PHYSICS_STEP);
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace tolvary
