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

}  // namespace
}  // namespace tolvary
