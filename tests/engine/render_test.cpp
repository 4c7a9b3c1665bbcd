#include "engine/render.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/file_io.h"
#include "base/log.h"
#include "engine/camera.h"
#include "engine/control.h"
#include "engine/display.h"
#include "engine/font.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "engine/sprite.h"
#include "engine/tile_layer.h"
#include "engine_test_support.h"

namespace tolvary {
namespace {

using testing::open_headless;
using testing::Rgb;
using testing::rgb_at;

// A Node2D that records its name when drawn.
Node2D* marker(Node* parent, const std::string& name, Vec2 at, std::vector<std::string>& log) {
  auto* n = parent->make_child<Node2D>(name);
  n->position = at;
  n->on_draw = [&log, name](Canvas&) { log.push_back(name); };
  return n;
}

TEST(RenderTest, NestedYSortMergesByFootPointAndZIndexWins) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* world = marker(tree.root(), "world", {0, 0}, log);
  world->y_sort_enabled = true;
  // A nested y-sorted layer: its children join the world's sort.
  auto* decor = marker(world, "decor", {0, 100}, log);
  decor->y_sort_enabled = true;
  marker(decor, "tree_low", {0, 50}, log);    // foot at y 150
  marker(decor, "tree_high", {0, -80}, log);  // foot at y 20
  auto* player = marker(world, "player", {0, 120}, log);
  marker(player, "player_hat", {0, -200}, log);  // a plain child draws with its parent
  marker(world, "bush", {0, 60}, log);
  auto* label = marker(world, "label", {0, -500}, log);
  label->z_index = 15;
  auto* ground = marker(tree.root(), "ground", {0, 0}, log);
  ground->z_index = -10;
  auto* shadow = marker(ground, "shadow", {0, 0}, log);
  shadow->z_index = 2;  // relative: -8, still under the world
  auto* sky = marker(ground, "sky", {0, 0}, log);
  sky->z_index = 20;
  sky->z_as_relative = false;  // absolute: above the label

  testing::NullCanvas canvas;
  draw_tree(tree, canvas);
  EXPECT_EQ(log,
            (std::vector<std::string>{"ground", "shadow", "world", "tree_high", "bush", "decor",
                                      "player", "player_hat", "tree_low", "label", "sky"}));
  // Moving the player below the low tree puts it in front.
  log.clear();
  player->position.y = 200;
  draw_tree(tree, canvas);
  EXPECT_EQ(log[7], "player");
  EXPECT_EQ(log[8], "player_hat");
}

TEST(RenderTest, InheritedModulationOnRenderedPixels) {
  auto display = open_headless();
  ASSERT_TRUE(display);
  SceneTree tree;
  auto* parent = tree.root()->make_child<Node2D>("Parent");
  parent->modulate = Color(1.0f, 0.5f, 1.0f);
  parent->self_modulate = Color(0.0f, 0.0f, 0.0f);  // its own drawing only
  parent->on_draw = [](Canvas& c) { c.draw_rect({0, 0, 10, 10}, Color::white()); };
  auto* child = parent->make_child<Node2D>("Child");
  child->position = {20, 0};
  child->modulate = Color(0.5f, 1.0f, 1.0f);
  child->on_draw = [](Canvas& c) { c.draw_rect({0, 0, 10, 10}, Color::white()); };
  auto* grandchild = child->make_child<Node2D>("Grandchild");
  grandchild->position = {20, 0};
  grandchild->on_draw = [](Canvas& c) { c.draw_rect({0, 0, 10, 10}, Color(1, 1, 0.5f)); };
  auto* hidden = grandchild->make_child<Node2D>("Hidden");
  hidden->visible = false;
  hidden->on_draw = [](Canvas& c) { c.draw_rect({0, 20, 10, 10}, Color::white()); };

  display->render(tree, Color(0.2f, 0.2f, 0.2f));
  const Image shot = display->screenshot();
  EXPECT_EQ(rgb_at(shot, 5, 5), (Rgb{0, 0, 0}));         // self_modulate black
  EXPECT_EQ(rgb_at(shot, 25, 5), (Rgb{128, 128, 255}));  // parent x child
  EXPECT_EQ(rgb_at(shot, 45, 5), (Rgb{128, 128, 128}));  // inherited, times its own colour
  EXPECT_EQ(rgb_at(shot, 45, 25), (Rgb{51, 51, 51}));    // invisible: background

  // A CanvasModulate tints the whole layer; an interface layer above keeps its colours.
  auto* tint = tree.root()->make_child<CanvasModulate>("DayTint");
  tint->color = Color(0.5f, 0.5f, 0.5f);
  auto* hud = tree.root()->make_child<CanvasLayer>("Hud");
  auto* panel = hud->make_child<ColorRect>("Panel");
  panel->position = {100, 0};
  panel->size = {10, 10};
  panel->color = Color(0, 1, 0);
  display->render(tree, Color::black());
  const Image tinted = display->screenshot();
  EXPECT_EQ(rgb_at(tinted, 25, 5), (Rgb{64, 64, 128}));
  EXPECT_EQ(rgb_at(tinted, 105, 5), (Rgb{0, 255, 0}));
}

// A small sheet made in code: four 16 px tiles (red, green, blue, a white tile with a black
// left half) written as PNG so it goes through the loader.
std::string write_sheet(const std::string& dir) {
  Image sheet(64, 16);
  const Color colours[4] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 1)};
  for (int t = 0; t < 4; ++t) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) sheet.set_pixel(t * 16 + x, y, colours[t]);
    }
  }
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) sheet.set_pixel(48 + x, y, Color::black());
  }
  const std::string path = dir + "/sheet.png";
  EXPECT_EQ(sheet.save_png(path), "");
  return path;
}

TEST(RenderTest, HeadlessSceneWithTilesSpritesAndTextIsWrittenAsPng) {
  auto display = open_headless();
  ASSERT_TRUE(display);
  const std::string dir = ::testing::TempDir() + "tolvary_render";
  ASSERT_TRUE(make_dirs(dir));
  TextureRef sheet = load_texture(write_sheet(dir));
  ASSERT_FALSE(sheet->is_placeholder());
  EXPECT_EQ(sheet->image().get_pixel(20, 3), Color(0, 1, 0));  // CPU pixel access

  SceneTree tree;
  auto* cam = tree.root()->make_child<Camera2D>("Camera");
  cam->zoom = {2, 2};
  cam->position = {180, 320};  // the canvas shows world (0,0)..(360,640)
  auto* ground = tree.root()->make_child<TileLayer>("Ground");
  ground->tile_set = std::make_shared<TileSet>(TileSet{sheet, 16});
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) ground->set_cell({x, y}, {(x + y) % 2, 0});  // red/green checks
  }
  auto* props = tree.root()->make_child<Node2D>("Props");
  props->y_sort_enabled = true;
  // A prop standing on its foot point: bottom centre at (100, 100).
  auto* prop = props->make_child<Sprite2D>("Prop");
  prop->texture = sheet;
  prop->region_enabled = true;
  prop->region = {48, 0, 16, 16};
  prop->centered = false;
  prop->offset = {-8, -16};
  prop->position = {100, 100};
  auto* mirrored = props->make_child<Sprite2D>("Prop");
  mirrored->texture = sheet;
  mirrored->region_enabled = true;
  mirrored->region = {48, 0, 16, 16};
  mirrored->flip_h = true;
  mirrored->position = {140, 92};
  auto* missing = props->make_child<Sprite2D>("Missing");
  std::vector<std::string> warnings;
  auto old = set_log_sink([&](LogLevel, const std::string& t) { warnings.push_back(t); });
  missing->texture = load_texture("assets/absent/nothing.png");
  load_texture("assets/absent/nothing.png");
  set_log_sink(old);
  EXPECT_EQ(warnings, (std::vector<std::string>{"Image introuvable : assets/absent/nothing.png"}));
  missing->region_enabled = true;
  missing->region = {0, 0, 10, 10};
  missing->position = {200, 200};
  auto* text = tree.root()->make_child<Node2D>("Text");
  text->z_index = 10;
  text->position = {10, 300};
  text->on_draw = [](Canvas& c) {
    c.draw_text(default_font(), {0, 0}, "Bonjour gardien ♥", 16, Color(1, 1, 0), 2, Color::black());
  };
  auto* anim = tree.root()->make_child<AnimatedSprite2D>("Anim");
  anim->frames = std::make_shared<SpriteFrames>();
  anim->frames->add_animation("blink", 4, true);
  anim->frames->add_frame("blink", sheet, {0, 0, 16, 16});
  anim->frames->add_frame("blink", sheet, {32, 0, 16, 16});
  anim->position = {200, 40};
  anim->play("blink");

  tree.step(0.25);  // the animation moves to its blue frame
  display->render(tree, Color(0.2f, 0.2f, 0.2f));
  const std::string png = dir + "/scene.png";
  ASSERT_EQ(display->save_screenshot(png), "");
  Image shot;
  ASSERT_EQ(shot.load_png(png), "");
  ASSERT_EQ(shot.width(), 720);
  ASSERT_EQ(shot.height(), 1280);
  // Tiles at zoom 2: world cell (0,0) red at canvas (0..32), cell (1,0) green.
  EXPECT_EQ(rgb_at(shot, 10, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgb_at(shot, 40, 10), (Rgb{0, 255, 0}));
  EXPECT_EQ(rgb_at(shot, 40, 40), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgb_at(shot, 10, 200), (Rgb{51, 51, 51}));  // no tile there
  // The prop: world x 92..108, y 84..100; its left half is black, the right half white.
  EXPECT_EQ(rgb_at(shot, 2 * 94, 2 * 90), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb_at(shot, 2 * 106, 2 * 90), (Rgb{255, 255, 255}));
  // The mirrored, centred one (x 132..148): white on the left, black on the right.
  EXPECT_EQ(rgb_at(shot, 2 * 134, 2 * 92), (Rgb{255, 255, 255}));
  EXPECT_EQ(rgb_at(shot, 2 * 146, 2 * 92), (Rgb{0, 0, 0}));
  // The missing picture draws a magenta block of the region's size.
  EXPECT_EQ(rgb_at(shot, 2 * 200, 2 * 200), (Rgb{255, 0, 255}));
  // The animated sprite shows its second frame (blue).
  EXPECT_EQ(anim->frame(), 1u);
  EXPECT_EQ(rgb_at(shot, 2 * 200, 2 * 40), (Rgb{0, 0, 255}));
  // Text: yellow glyph pixels with black outline around them, inside the text box.
  const Vec2 box = default_font().measure("Bonjour gardien ♥", 16);
  ASSERT_GT(box.x, 100);
  int yellow = 0, outline = 0;
  for (int y = 600; y < 600 + int(box.y) * 2; ++y) {
    for (int x = 20; x < 20 + int(box.x) * 2; ++x) {
      const Rgb c = rgb_at(shot, x, y);
      yellow += c == Rgb{255, 255, 0};
      outline += c == Rgb{0, 0, 0};
    }
  }
  EXPECT_GT(yellow, 100);
  EXPECT_GT(outline, 100);
}

// Text drawn smaller than its size keeps every stroke: the one-pixel bars of "|" would fall
// between the sampled columns of a nearest-neighbour copy and vanish.
TEST(RenderTest, ShrunkTextKeepsItsThinStrokes) {
  auto display = open_headless();
  ASSERT_TRUE(display);
  const std::string bars = "||||||||";
  SceneTree tree;
  for (int i = 0; i < 4; ++i) {
    auto* text = tree.root()->make_child<Node2D>("Text" + std::to_string(i));
    text->position = {10.0 + i * 0.25, 20.0 + 40 * i};  // several phases of the sampling
    text->scale = {0.5, 0.5};
    text->on_draw = [&bars](Canvas& c) {
      c.draw_text(default_font(), {0, 0}, bars, 16, Color::white());
    };
  }
  display->render(tree, Color::black());
  const Image shot = display->screenshot();
  const int width = int(default_font().measure(bars, 16).x / 2) + 4;
  for (int i = 0; i < 4; ++i) {
    int runs = 0;
    bool inked = false;
    for (int x = 8; x < 10 + width; ++x) {
      bool any = false;
      for (int y = 20 + 40 * i; y < 32 + 40 * i; ++y) any = any || rgb_at(shot, x, y).r > 40;
      if (any && !inked) ++runs;
      inked = any;
    }
    EXPECT_EQ(runs, int(bars.size())) << "row " << i;
  }
}

}  // namespace
}  // namespace tolvary
