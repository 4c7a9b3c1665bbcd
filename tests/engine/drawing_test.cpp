// Custom drawing and the camera, checked on rendered pixels.
#include <gtest/gtest.h>

#include "base/file_io.h"
#include "engine/camera.h"
#include "engine/canvas_item.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"
#include "engine_test_support.h"

namespace tolvary {
namespace {

using testing::Rgb;
using testing::rgb_at;

TEST(DrawingTest, ShapesFillWhereTheyShould) {
  auto display = testing::open_headless();
  ASSERT_TRUE(display);
  SceneTree tree;
  auto* n = tree.root()->make_child<Node2D>("Shapes");
  n->on_draw = [](Canvas& c) {
    // A concave "L": the notch at its top right stays empty.
    c.draw_polygon({{0, 0}, {40, 0}, {40, 20}, {20, 20}, {20, 40}, {0, 40}}, Color(1, 0, 0));
    c.draw_circle({100, 20}, 15, Color(0, 1, 0));
    c.draw_line({150, 10}, {190, 10}, Color(0, 0, 1), 4);
    c.draw_polyline({{150, 30}, {190, 30}, {190, 60}}, Color(1, 1, 0), 2);
    c.draw_rect({{200, 0}, {40, 40}}, Color(1, 1, 1), false, 2);
  };
  auto* rotated = tree.root()->make_child<Node2D>("Rotated");
  rotated->position = {300, 100};
  rotated->rotation = M_PI / 4;
  rotated->scale = {2, 2};
  rotated->on_draw = [](Canvas& c) { c.draw_rect({{-10, -10}, {20, 20}}, Color(0, 1, 1)); };
  display->render(tree);
  const Image s = display->screenshot();
  EXPECT_EQ(rgb_at(s, 10, 30), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgb_at(s, 30, 10), (Rgb{255, 0, 0}));
  EXPECT_EQ(rgb_at(s, 30, 30), (Rgb{0, 0, 0}));  // the notch
  EXPECT_EQ(rgb_at(s, 100, 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(rgb_at(s, 109, 29), (Rgb{0, 255, 0}));  // inside: 13.4 px from the centre
  EXPECT_EQ(rgb_at(s, 113, 33), (Rgb{0, 0, 0}));    // outside the radius
  EXPECT_EQ(rgb_at(s, 170, 10), (Rgb{0, 0, 255}));
  EXPECT_EQ(rgb_at(s, 170, 14), (Rgb{0, 0, 0}));
  EXPECT_EQ(rgb_at(s, 190, 45), (Rgb{255, 255, 0}));
  EXPECT_EQ(rgb_at(s, 200, 20), (Rgb{255, 255, 255}));  // outline
  EXPECT_EQ(rgb_at(s, 220, 20), (Rgb{0, 0, 0}));        // hollow
  // A 40 px diamond: its corners reach 28 px from the centre along the axes.
  EXPECT_EQ(rgb_at(s, 300, 75), (Rgb{0, 255, 255}));
  EXPECT_EQ(rgb_at(s, 322, 78), (Rgb{0, 0, 0}));
}

TEST(DrawingTest, CameraZoomLimitsSmoothingAndSnap) {
  SceneTree tree;
  auto* cam = tree.root()->make_child<Camera2D>("Camera");
  EXPECT_TRUE(cam->is_current());
  cam->zoom = {2, 2};
  cam->position = {0, 0};
  cam->limit_left = -100;  // the view (360 x 640 world px) may not show left of -100
  cam->limit_top = -1000;
  cam->limit_right = 1000;
  cam->limit_bottom = 1000;
  tree.step(0.1);
  EXPECT_EQ(cam->screen_center(), Vec2(80, 0));
  EXPECT_EQ(tree.visible_world_rect(), Rect2(-100, -320, 360, 640));
  EXPECT_EQ(tree.view_transform().xform({-100, -320}), Vec2(0, 0));

  cam->position_smoothing_enabled = true;
  cam->position_smoothing_speed = 5;
  cam->position = {500, 0};
  tree.step(0.1);
  const double after_one = cam->screen_center().x;
  EXPECT_GT(after_one, 80);
  EXPECT_LT(after_one, 500);
  EXPECT_NEAR(after_one, 80 + (500 - 80) * (1 - std::exp(-0.5)), 1e-9);
  cam->reset_smoothing();  // snap
  EXPECT_EQ(cam->screen_center(), Vec2(500, 0));
  // Limits narrower than the view centre it on them.
  cam->limit_left = 0;
  cam->limit_right = 100;
  cam->reset_smoothing();
  EXPECT_EQ(cam->screen_center().x, 50);
}

TEST(DrawingTest, ResourceRootsPackFirstAndNoEscape) {
  const std::string dir = ::testing::TempDir() + "tolvary_pack";
  ASSERT_TRUE(make_dirs(dir + "/resources/world"));
  ASSERT_EQ(write_file_whole(dir + "/resources/world/ground.json", "{\"pack\": true}"), "");
  std::string text;
  ASSERT_TRUE(read_resource("resources/world/ground.json", text));
  EXPECT_EQ(text.find("\"pack\""), std::string::npos);  // the packaged table
  EXPECT_NE(mount_pack(dir + "/absent"), "");
  ASSERT_EQ(mount_pack(dir), "");
  ASSERT_TRUE(read_resource("resources/world/ground.json", text));
  EXPECT_EQ(text, "{\"pack\": true}");
  unmount_packs();
  EXPECT_EQ(resolve_resource("resources/../resources/world/ground.json"), "");
  EXPECT_EQ(resolve_resource("assets/../../etc/passwd"), "");
  // The picture cache shares one texture per path.
  Image img(4, 4, Color(1, 0, 0));
  ASSERT_EQ(img.save_png(dir + "/red.png"), "");
  EXPECT_EQ(load_texture(dir + "/red.png"), load_texture(dir + "/red.png"));
  EXPECT_EQ(load_texture(dir + "/red.png")->image().get_pixel(3, 3), Color(1, 0, 0));
  EXPECT_EQ(try_load_texture(dir + "/none.png"), nullptr);
}

// Pictures are decoded when first used: the size is known from the header at once, and a file
// whose pixels do not decode becomes a magenta placeholder of that size instead of failing.
TEST(DrawingTest, PicturesDecodeOnFirstUse) {
  const std::string dir = ::testing::TempDir() + "tolvary_lazy_png";
  ASSERT_TRUE(make_dirs(dir));
  Image img(6, 3, Color(0, 0, 1));
  img.set_pixel(5, 2, Color(0, 1, 0));
  ASSERT_EQ(img.save_png(dir + "/sound.png"), "");
  std::string png;
  ASSERT_TRUE(read_file(dir + "/sound.png", png));
  ASSERT_GT(png.size(), 40u);
  ASSERT_EQ(write_file_whole(dir + "/cut.png", png.substr(0, 40)), "");
  ASSERT_EQ(write_file_whole(dir + "/text.png", "pas une image"), "");

  TextureRef sound = try_load_texture(dir + "/sound.png");
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->size(), Vec2(6, 3));
  EXPECT_EQ(sound->image().get_pixel(5, 2), Color(0, 1, 0));
  EXPECT_EQ(sound->image().get_pixel(0, 0), Color(0, 0, 1));
  EXPECT_FALSE(sound->is_placeholder());

  TextureRef cut = try_load_texture(dir + "/cut.png");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->size(), Vec2(6, 3));
  EXPECT_EQ(cut->image().get_pixel(2, 1), Color(1, 0, 1));
  EXPECT_TRUE(cut->is_placeholder());
  EXPECT_EQ(cut->image().width(), 6);

  EXPECT_EQ(try_load_texture(dir + "/text.png"), nullptr);
}

// What a region of a picture holds: the smallest rectangle of pixels that are not fully
// transparent, and whether every pixel is opaque.
TEST(DrawingTest, CoverageOfRegions) {
  // 8 x 6, transparent; an opaque block at (2..4, 1..3), one faint pixel at (6, 4).
  Image img(8, 6);
  for (int y = 1; y <= 3; ++y)
    for (int x = 2; x <= 4; ++x) img.set_pixel(x, y, Color(1, 0, 0));
  img.set_pixel(6, 4, Color(0, 0, 1, 0.2f));
  const Texture tex(std::move(img));
  struct Case {
    Rect2 region;
    Rect2 visible;
    bool opaque;
  } cases[] = {
      {{0, 0, 8, 6}, {2, 1, 5, 4}, false},    // the whole picture
      {{2, 1, 3, 3}, {2, 1, 3, 3}, true},     // the block alone
      {{3, 2, 1, 1}, {3, 2, 1, 1}, true},     // one pixel of it
      {{0, 0, 2, 6}, {0, 0, 0, 0}, false},    // a blank column
      {{4, 0, 10, 10}, {4, 1, 3, 4}, false},  // past the edges: cut to the picture
      {{6, 4, 1, 1}, {6, 4, 1, 1}, false},    // faint: visible, not opaque
      {{2, 1, 3, 4}, {2, 1, 3, 3}, false},    // the block and a blank row under it
  };
  for (const Case& c : cases) {
    const Texture::Coverage& got = tex.coverage(c.region);
    EXPECT_EQ(got.visible.position, c.visible.position)
        << c.region.position.x << "," << c.region.position.y;
    EXPECT_EQ(got.visible.size, c.visible.size)
        << c.region.position.x << "," << c.region.position.y;
    EXPECT_EQ(got.opaque, c.opaque) << c.region.position.x << "," << c.region.position.y;
  }
  // A wholly opaque picture: every part of it is opaque, and a filled picture keeps its fill.
  const Texture full(Image(5, 4, Color(0, 1, 0)));
  EXPECT_EQ(full.image().get_pixel(4, 3), Color(0, 1, 0));
  EXPECT_TRUE(full.coverage({0, 0, 5, 4}).opaque);
  EXPECT_EQ(full.coverage({1, 1, 2, 2}).visible.size, Vec2(2, 2));
  EXPECT_TRUE(full.coverage({1, 1, 2, 2}).opaque);
  EXPECT_EQ(Image(3, 3).get_pixel(1, 1), Color::transparent());
}

}  // namespace
}  // namespace tolvary
