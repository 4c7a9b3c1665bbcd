// The canvas's shortcuts (a tile layer drawn from its cached picture, transparent margins
// skipped, opaque pictures copied, mirrored pictures, large translucent fills) must give the
// very pixels of drawing everything as asked. Each scene is drawn both ways and compared.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/camera.h"
#include "engine/canvas_item.h"
#include "engine/control.h"
#include "engine/scene_tree.h"
#include "engine/sprite.h"
#include "engine/tile_layer.h"
#include "engine_test_support.h"

namespace tolvary {
namespace {

using testing::Rgb;
using testing::rgb_at;

Image draw(Display& display, SceneTree& tree, bool fast) {
  display.canvas().fast_paths = fast;
  display.render(tree, Color(0.2f, 0.1f, 0.3f));
  Image out = display.screenshot();
  display.canvas().fast_paths = true;
  return out;
}

// The first differing pixel, or "" when both pictures are the same.
std::string first_difference(const Image& a, const Image& b) {
  if (a.width() != b.width() || a.height() != b.height()) return "tailles différentes";
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Rgb p = rgb_at(a, x, y), q = rgb_at(b, x, y);
      if (!(p == q)) {
        std::ostringstream os;
        os << "(" << x << ", " << y << "): " << p << " / " << q;
        return os.str();
      }
    }
  return "";
}

// A 4 x 2 atlas of 4 px tiles, each its own colour with a lighter diagonal; the last tile
// is half transparent on request.
TextureRef atlas(bool translucent = false) {
  Image img(16, 8);
  for (int cy = 0; cy < 2; ++cy)
    for (int cx = 0; cx < 4; ++cx) {
      const int i = cy * 4 + cx;
      const Color base = Color::rgba8(30 * i + 20, 200 - 20 * i, (70 * i) % 256,
                                      i == 7 && translucent ? 128 : 255);
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          const Color c = x == y ? Color(base.r * 0.5f + 0.5f, base.g, base.b, base.a) : base;
          img.set_pixel(cx * 4 + x, cy * 4 + y, c);
        }
    }
  return std::make_shared<Texture>(std::move(img));
}

struct TileScene {
  SceneTree tree;
  TileLayer* layer = nullptr;
  Camera2D* camera = nullptr;
  CanvasModulate* tint = nullptr;
  explicit TileScene(bool translucent = false) {
    tree.set_view_size({72, 56});
    layer = tree.root()->make_child<TileLayer>("Ground");
    layer->tile_set = std::make_shared<TileSet>(TileSet{atlas(translucent), 4});
    for (int y = -2; y < 5; ++y)
      for (int x = -3; x < 6; ++x)
        layer->set_cell({x, y}, {(x + 2 * y + 20) % 4, (x + y + 10) % 2});
    camera = tree.root()->make_child<Camera2D>("Camera");
    tint = tree.root()->make_child<CanvasModulate>("Tint");
  }
};

TEST(TileCacheTest, CachedLayerDrawsTheSamePixelsAsEachCell) {
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  // Zoom, camera centre (fractional: the map lands between pixels, cut by the view's edges),
  // day tint, and a half transparent tile among the opaque ones.
  struct Case {
    double zoom;
    Vec2 centre;
    Color tint;
    bool translucent;
  };
  const Case cases[] = {
      {4, {6.3, 5.6}, Color(0.94f, 0.93f, 0.95f), false},
      {3, {-2.45, 1.2}, Color(0.39f, 0.42f, 0.59f), false},
      {3, {-2.45, 1.2}, Color(0.39f, 0.42f, 0.59f), true},
      {1, {0.5, 0.5}, Color(), false},
      {2, {14.9, 9.1}, Color(1, 0.5f, 0.25f), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zoom);
    TileScene s(c.translucent);
    s.camera->zoom = {c.zoom, c.zoom};
    s.camera->position = c.centre;
    s.tint->color = c.tint;
    s.tree.step(0);
    const Image fast = draw(*display, s.tree, true);
    ASSERT_NE(s.layer->cache_picture(), nullptr);
    EXPECT_EQ(s.layer->cache_picture()->width(), 36);
    const Image direct = draw(*display, s.tree, false);
    EXPECT_EQ(s.layer->cache_picture(), nullptr);
    EXPECT_EQ(first_difference(fast, direct), "");
  }
  // A layer at a scale that is not a whole number is drawn cell by cell.
  TileScene s;
  s.camera->zoom = {2.5, 2.5};
  s.tree.step(0);
  draw(*display, s.tree, true);
  EXPECT_EQ(s.layer->cache_picture(), nullptr);
}

TEST(TileCacheTest, ChangedCellsRemakeThePicture) {
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  TileScene s;
  s.camera->zoom = {4, 4};
  s.camera->position = {2, 2};
  s.tree.step(0);
  draw(*display, s.tree, true);
  const Texture* before = s.layer->cache_picture();
  ASSERT_NE(before, nullptr);
  draw(*display, s.tree, true);
  EXPECT_EQ(s.layer->cache_picture(), before);  // nothing changed: the same picture

  // Cell (0, 0) covers view px 28..44 x 20..36: it takes tile (1, 1) (atlas colour 5), then
  // tile (2, 0) (colour 2).
  for (Vec2i tile : {Vec2i{1, 1}, Vec2i{2, 0}}) {
    s.layer->set_cell({0, 0}, tile);
    const Image fast = draw(*display, s.tree, true);
    const Color want = s.layer->tile_set->texture->image().get_pixel(tile.x * 4 + 1, tile.y * 4);
    EXPECT_EQ(rgb_at(fast, 33, 21),
              (Rgb{Color::to8(want.r), Color::to8(want.g), Color::to8(want.b)}));
    EXPECT_EQ(first_difference(fast, draw(*display, s.tree, false)), "");
  }
  // A new picture for the atlas shows at once.
  Texture& tex = *s.layer->tile_set->texture;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex.image().set_pixel(8 + x, y, Color(1, 1, 1));
  tex.mark_dirty();
  EXPECT_EQ(rgb_at(draw(*display, s.tree, true), 33, 21), (Rgb{255, 255, 255}));

  // A hole: the cells no longer fill their rectangle, the layer is drawn cell by cell.
  s.layer->erase_cell({1, 1});
  const Image holed = draw(*display, s.tree, true);
  EXPECT_EQ(s.layer->cache_picture(), nullptr);
  EXPECT_EQ(rgb_at(holed, 46, 42), (Rgb{51, 26, 77}));  // the clear colour through the hole
  s.layer->set_cell({1, 1}, {0, 0});
  draw(*display, s.tree, true);
  EXPECT_NE(s.layer->cache_picture(), nullptr);
}

// A 6 x 5 picture with a transparent margin around a 3 x 3 mark whose left column differs
// from its right one (so a mirror shows), and a half transparent corner.
TextureRef marked() {
  Image img(6, 5);
  for (int y = 1; y < 4; ++y)
    for (int x = 2; x < 5; ++x)
      img.set_pixel(
          x, y,
          x == 2 ? Color(1, 0.2f, 0.1f) : Color(0.1f, 0.6f, 0.9f, y == 3 && x == 4 ? 0.5f : 1));
  return std::make_shared<Texture>(std::move(img));
}

TEST(DrawShortcutsTest, SpritesAndFillsMatchDrawingAsAsked) {
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  SceneTree tree;
  tree.set_view_size({160, 120});  // the veil is a large fill
  auto* back = tree.root()->make_child<ColorRect>("Back");
  back->size = {160, 120};
  back->color = Color(0.3f, 0.7f, 0.2f);
  auto* world = tree.root()->make_child<Node2D>("World");
  world->modulate = Color(0.9f, 0.8f, 1.0f);
  const TextureRef mark = marked();
  const TextureRef solid(std::make_shared<Texture>(Image(3, 2, Color(0.8f, 0.4f, 0.2f))));
  // Whole and fractional places, mirrored, cut by the view's edges, at several scales.
  struct Put {
    Vec2 at;
    double scale;
    bool flip_h, flip_v;
    TextureRef texture;
  };
  const Put puts[] = {
      {{10.3, 8.6}, 4, false, false, mark},   {{40.5, 4.2}, 3, true, false, mark},
      {{-9.4, 30.7}, 4, false, true, mark},   {{70.2, 40.1}, 5, true, true, mark},
      {{20.6, 40.4}, 4, false, false, solid}, {{155.7, -3.3}, 4, true, false, solid},
      {{55.0, 20.0}, 1, false, false, mark},
  };
  for (const Put& p : puts) {
    auto* s = world->make_child<Sprite2D>("Sprite");
    s->texture = p.texture;
    s->centered = false;
    s->position = p.at;
    s->scale = {p.scale, p.scale};
    s->flip_h = p.flip_h;
    s->flip_v = p.flip_v;
  }
  auto* veil = tree.root()->make_child<ColorRect>("Veil");
  veil->size = {160, 120};
  veil->color = Color(0.25f, 0.35f, 0.55f, 0.16f);
  tree.step(0);
  const Image fast = draw(*display, tree, true);
  EXPECT_EQ(first_difference(fast, draw(*display, tree, false)), "");
}

TEST(DrawShortcutsTest, PicturesCutByTheEdgeKeepTheirPixelsInPlace) {
  // A 4-column picture at zoom 4 with its left edge 3 px left of the view: view px 0 still
  // shows the last quarter of column 0, px 1..4 column 1, and so on (no resampling shift).
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  SceneTree tree;
  tree.set_view_size({32, 16});
  Image img(4, 1);
  const Color cols[4] = {Color(1, 0, 0), Color(0, 1, 0), Color(0, 0, 1), Color(1, 1, 0)};
  for (int x = 0; x < 4; ++x) img.set_pixel(x, 0, cols[x]);
  auto* s = tree.root()->make_child<Sprite2D>("Strip");
  s->texture = std::make_shared<Texture>(std::move(img));
  s->centered = false;
  s->position = {-3, 2};
  s->scale = {4, 4};
  auto* m = tree.root()->make_child<Sprite2D>("Mirrored");
  m->texture = s->texture;
  m->centered = false;
  m->flip_h = true;
  m->position = {29, 8};  // its right edge 13 px past the view's right edge of 32
  m->scale = {4, 4};
  tree.step(0);
  display->render(tree);
  const Image shot = display->screenshot();
  const Rgb want[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  EXPECT_EQ(rgb_at(shot, 0, 3), want[0]);
  for (int x = 1; x < 13; ++x) EXPECT_EQ(rgb_at(shot, x, 3), want[(x + 3) / 4]) << x;
  // Mirrored: view px 29..31 show column 3 (yellow), the rest lies beyond the edge.
  for (int x = 29; x < 32; ++x) EXPECT_EQ(rgb_at(shot, x, 9), want[3]) << x;
  EXPECT_EQ(rgb_at(shot, 28, 9), (Rgb{0, 0, 0}));
}

}  // namespace
}  // namespace tolvary
