// Theme look-ups and how style boxes draw.
#include <gtest/gtest.h>

#include "engine/containers.h"
#include "engine/harness.h"
#include "engine/label.h"
#include "engine_test_support.h"

namespace tolvary {
namespace {

using testing::Rgb;
using testing::rgb_at;

// Follows one label through each level of the look-up, adding a nearer source each time. Each item
// is looked up on its own, so a theme that sets a colour does not hide a font size set further
// out.
TEST(ThemeTest, OverrideThenNearestAncestorThenDefault) {
  SceneTree tree;
  auto* outer = tree.root()->make_child<Control>("Outer");
  auto* inner = outer->make_child<Control>("Inner");
  auto* label = inner->make_child<Label>("L", "x");
  auto* elsewhere = tree.root()->make_child<Control>("Elsewhere");
  EXPECT_EQ(label->get_theme_font_size(), 16);  // the default theme
  EXPECT_EQ(&label->get_theme_font(), &default_font());

  auto far = std::make_shared<Theme>();
  far->default_font_size = 20;
  // Filed under the type name "Label", which is how a label finds it without naming the type
  // itself.
  far->set_color("Label", "font_color", Color(1, 0, 0));
  outer->set_theme(far);
  EXPECT_EQ(label->get_theme_font_size(), 20);
  EXPECT_EQ(label->get_theme_color("font_color"), Color(1, 0, 0));

  auto near = std::make_shared<Theme>();
  near->set_color("Label", "font_color", Color(0, 1, 0));
  inner->set_theme(near);
  EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 1, 0));
  EXPECT_EQ(label->get_theme_font_size(), 20);  // not in the near theme: the far one's default

  // A value set on the label itself wins over both themes above it.
  label->set_font_color(Color(0, 0, 1));
  EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 0, 1));
  // Moved elsewhere, the label forgets the old ancestors' themes (its override stays).
  auto owned = inner->remove_child(label);
  // Removing a child hands over its ownership and adding it passes that on. The node itself is not
  // rebuilt, so the raw label pointer stays good throughout.
  elsewhere->add_child(std::move(owned));
  // No theme lies above the label here, so the size falls back from 20 to the default 16.
  EXPECT_EQ(label->get_theme_font_size(), 16);
  EXPECT_EQ(label->get_theme_color("font_color"), Color(0, 0, 1));
  // A theme change reaches the sizes: the label measures again.
  elsewhere->set_theme(far);
  update_layout(tree);
  // One line of text at the new size 20: the height follows from the theme alone, as the text did
  // not change.
  EXPECT_EQ(label->size.y, label->get_theme_font().line_height(20));
}

// A 12 x 12 picture: red 4 px corners, green edges, blue centre.
TextureRef nine_slice_picture() {
  Image img(12, 12);
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      // True in the outer four columns or rows on either side. Pixel (0, 5) has ex but not ey, so
      // it is green; (0, 0) has both and is red; (5, 5) has neither and is blue.
      const bool ex = x < 4 || x >= 8, ey = y < 4 || y >= 8;
      img.set_pixel(x, y, ex && ey ? Color(1, 0, 0) : (ex || ey) ? Color(0, 1, 0) : Color(0, 0, 1));
    }
  }
  return std::make_shared<Texture>(std::move(img));
}

TEST(StyleBoxTest, NineSliceKeepsCornersAndStretchesWithoutSeams) {
  Harness h;
  // Everything below reads pixels, so there is no point in going on without a display.
  ASSERT_NE(h.display(), nullptr);
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto box = std::make_shared<StyleBoxTexture>();
  box->texture = nine_slice_picture();
  // Must match the picture's 4 px corners, or the colours expected below would move.
  box->set_texture_margin_all(4);
  auto* panel = ui->make_child<Panel>("P");
  panel->add_theme_stylebox_override("panel", box);
  const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
  // The first size draws the picture unscaled. The others stretch the 4 px middle by uneven
  // amounts, such as to 93 px for a width of 101, where rounding could open a gap between parts.
  for (const Vec2 sz : {Vec2{12, 12}, Vec2{40, 30}, Vec2{101, 57}, Vec2{333, 201}}) {
    // Away from the screen's corner, so that there are pixels to the left of the box to check.
    panel->position = {17, 23};
    panel->size = sz;
    h.step_frames(1);
    ASSERT_EQ(h.screenshot(::testing::TempDir() + "nine.png"), "");
    const Image shot = h.display()->screenshot();
    // The last column and row are inclusive: a width of 12 from x 17 ends at 28.
    const int x0 = 17, y0 = 23, x1 = 17 + int(sz.x) - 1, y1 = 23 + int(sz.y) - 1;
    // Outermost and innermost pixels of the corners: had a corner been scaled, one of these would
    // show another colour.
    for (auto [x, y] : {std::pair{x0, y0}, {x0 + 3, y0 + 3}, {x1, y0}, {x1 - 3, y1}, {x0, y1}}) {
      EXPECT_EQ(rgb_at(shot, x, y), red) << sz.x << "x" << sz.y << " at " << x << "," << y;
    }
    // The first pixel past the corner, where the stretched edge must begin.
    EXPECT_EQ(rgb_at(shot, x0 + 4, y0), green);
    EXPECT_EQ(rgb_at(shot, x1 - 4, y0 + 1), green);
    EXPECT_EQ(rgb_at(shot, x0 + 4, y0 + 4), blue);
    EXPECT_EQ(rgb_at(shot, x1 - 4, y1 - 4), blue);
    // Every pixel of the box is painted: no seam between the nine parts, nothing outside.
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        // Black is the background and no colour of the picture, so a black pixel is a hole. The
        // assertion ends the test at the first one rather than reporting thousands.
        ASSERT_NE(rgb_at(shot, x, y), (Rgb{0, 0, 0})) << sz.x << "x" << sz.y << " at " << x << "," << y;
      }
    }
    EXPECT_EQ(rgb_at(shot, x0 - 1, y0), (Rgb{0, 0, 0}));
    EXPECT_EQ(rgb_at(shot, x1 + 1, y1), (Rgb{0, 0, 0}));
  }
}

TEST(StyleBoxTest, TintsAboveOneAreClampedAndFlatBoxesDrawBorders) {
  Harness h;
  ASSERT_NE(h.display(), nullptr);
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto tinted = std::make_shared<StyleBoxTexture>();
  tinted->texture = std::make_shared<Texture>(Image(8, 8, Color(0.5f, 0.5f, 0.5f)));
  tinted->modulate = Color(2.0f, 0.5f, 1.0f, 1.42f);
  auto* a = ui->make_child<Panel>("A");
  a->add_theme_stylebox_override("panel", tinted);
  a->size = {20, 20};
  auto flat = std::make_shared<StyleBoxFlat>();
  flat->bg_color = Color(0, 0, 1);
  flat->border_color = Color(1, 1, 0);
  flat->set_border_width_all(2);
  auto* b = ui->make_child<Panel>("B");
  b->add_theme_stylebox_override("panel", flat);
  b->position = {100, 0};
  b->size = {30, 20};
  // The border counts as content margin, though no margin was set.
  EXPECT_EQ(flat->content_margin(SIDE_LEFT), 2);
  // The 8 x 8 texture does not impose its own size on the panel.
  EXPECT_EQ(tinted->minimum_size(), Vec2(0, 0));
  h.step_frames(1);
  h.pixel(0, 0);
  const Image shot = h.display()->screenshot();
  // 0.5 x clamp(2.0) = 0.5; 0.5 x 0.5 = 0.25; opaque (alpha held to 1).
  EXPECT_EQ(rgb_at(shot, 10, 10), (Rgb{128, 64, 128}));
  EXPECT_EQ(rgb_at(shot, 100, 0), (Rgb{255, 255, 0}));
  // B covers x 100 to 129 and y 0 to 19, so this is in the second column of the left border and on
  // the last row of the bottom one.
  EXPECT_EQ(rgb_at(shot, 101, 19), (Rgb{255, 255, 0}));
  EXPECT_EQ(rgb_at(shot, 115, 10), (Rgb{0, 0, 255}));
}

}  // namespace
}  // namespace tolvary
