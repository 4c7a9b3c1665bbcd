// The layout pass: boxes, grids, centring, margins, anchors, wrapped labels and when the pass
// runs at all.
#include <gtest/gtest.h>

#include "engine/containers.h"
#include "engine/label.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

// Adds a bare control whose minimum size is the only thing giving it extent, so the expected
// rectangles follow from plain numbers and not from a font or a theme.
Control* block(Node* parent, const std::string& name, Vec2 min, int h_flags = Control::FILL,
               int v_flags = Control::FILL) {
  auto* c = parent->make_child<Control>(name);
  c->custom_minimum_size = min;
  c->size_flags_horizontal = h_flags;
  c->size_flags_vertical = v_flags;
  return c;
}

// One row of the box table. The main axis is y for a column and x for a row; across it each child
// fills the box, so the expected cross size is the full 200 or 400.
struct BoxCase {
  const char* what;
  bool vertical;
  BoxContainer::Alignment align;
  std::vector<std::pair<Vec2, int>> kids;  // minimum size, flags on the main axis
  int gap;
  std::vector<Rect2> expected;
};

TEST(LayoutTest, BoxesShareSpaceByMinimumExpandAndGap) {
  using A = BoxContainer::Alignment;
  // The box is 200 x 400. Centred column: 40 + 60 + a gap of 10 take 110, so the first child
  // starts at (400 - 110) / 2 = 145 and the second at 145 + 40 + 10 = 195. With one expander, 400
  // - 80 - 20 leaves it 300, and the alignment no longer matters because no free space remains. In
  // the oversized case an even split would be 100 each; the first child keeps its 150 and the
  // other gets the remaining 50.
  const std::vector<BoxCase> cases = {
      {"column at the start", true, A::Begin, {{{50, 40}, Control::FILL}, {{80, 60}, Control::FILL}},
       10, {{0, 0, 200, 40}, {0, 50, 200, 60}}},
      {"column centred", true, A::Center, {{{50, 40}, Control::FILL}, {{80, 60}, Control::FILL}},
       10, {{0, 145, 200, 40}, {0, 195, 200, 60}}},
      {"column at the end", true, A::End, {{{50, 40}, Control::FILL}, {{80, 60}, Control::FILL}},
       0, {{0, 300, 200, 40}, {0, 340, 200, 60}}},
      {"one expander takes the rest", true, A::Center,
       {{{50, 40}, Control::FILL}, {{10, 10}, Control::EXPAND_FILL}, {{50, 40}, Control::FILL}},
       10, {{0, 0, 200, 40}, {0, 50, 200, 300}, {0, 360, 200, 40}}},
      {"two expanders split evenly", false, A::Begin,
       {{{20, 10}, Control::EXPAND_FILL}, {{20, 10}, Control::EXPAND_FILL}}, 0,
       {{0, 0, 100, 400}, {100, 0, 100, 400}}},
      {"an expander bigger than its share keeps its minimum", false, A::Begin,
       {{{150, 10}, Control::EXPAND_FILL}, {{10, 10}, Control::EXPAND_FILL}}, 0,
       {{0, 0, 150, 400}, {150, 0, 50, 400}}},
      {"row with gap", false, A::Begin, {{{30, 10}, Control::FILL}, {{40, 10}, Control::FILL}}, 12,
       {{0, 0, 30, 400}, {42, 0, 40, 400}}},
  };
  for (const auto& c : cases) {
    SceneTree tree;
    // The two branches have unrelated pointer types, so one is cast to the common base for the
    // conditional to compile.
    BoxContainer* box = c.vertical ? static_cast<BoxContainer*>(tree.root()->make_child<VBoxContainer>())
                                   : tree.root()->make_child<HBoxContainer>();
    box->size = {200, 400};
    box->set_alignment(c.align);
    box->add_theme_constant_override("separation", c.gap);
    std::vector<Control*> kids;
    for (size_t i = 0; i < c.kids.size(); ++i) {
      const auto& [min, flags] = c.kids[i];
      // The case's flags go to the main axis, which is vertical for a column and horizontal for a
      // row.
      kids.push_back(block(box, "K" + std::to_string(i), min, c.vertical ? Control::FILL : flags,
                           c.vertical ? flags : Control::FILL));
    }
    // Runs the layout pass directly, with no frame step, so rectangles can be read right after it.
    update_layout(tree);
    for (size_t i = 0; i < kids.size(); ++i) {
      EXPECT_EQ(kids[i]->rect(), c.expected[i]) << c.what << ", child " << i;
    }
  }
}

TEST(LayoutTest, BoxMinimumSizeAndCrossAxisFlags) {
  SceneTree tree;
  auto* box = tree.root()->make_child<VBoxContainer>();
  box->add_theme_constant_override("separation", 5);
  // The flags act across the column, whose width is 100, the widest minimum. A is that wide
  // already and stays at x = 0, B ends at the right edge (100 - 40 = 60) and C starts at the left.
  auto* a = block(box, "A", {100, 20}, Control::SHRINK_CENTER);
  auto* b = block(box, "B", {40, 30}, Control::SHRINK_END);
  auto* c = block(box, "C", {40, 30}, Control::SHRINK_BEGIN);
  update_layout(tree);
  // Height is 20 + 30 + 30 plus two gaps of 5.
  EXPECT_EQ(box->combined_minimum_size(), Vec2(100, 90));
  EXPECT_EQ(box->size, Vec2(100, 90));  // a free control grows to its minimum
  EXPECT_EQ(a->rect(), Rect2(0, 0, 100, 20));
  EXPECT_EQ(b->rect(), Rect2(60, 25, 40, 30));
  EXPECT_EQ(c->rect(), Rect2(0, 60, 40, 30));
  // A hidden child leaves no room; shown again it is placed at once.
  b->visible = false;
  update_layout(tree);
  // B's gap goes with it: C starts at 20 + 5, and the minimum height drops to 20 + 5 + 30 = 55.
  EXPECT_EQ(c->rect(), Rect2(0, 25, 40, 30));
  EXPECT_EQ(box->combined_minimum_size(), Vec2(100, 55));
  b->visible = true;
  update_layout(tree);
  EXPECT_EQ(c->rect(), Rect2(0, 60, 40, 30));
  // Child order is drawing and placing order: the last moved first.
  box->move_child(c, 0);
  update_layout(tree);
  EXPECT_EQ(c->rect(), Rect2(0, 0, 40, 30));
  EXPECT_EQ(a->rect(), Rect2(0, 35, 100, 20));
}

// Children fill the grid row by row, so five of them in three columns leave the last cell empty. A
// column is as wide as its widest minimum and a row as high as its highest: the first column is
// max(30, 40), the second row max(30, 10).
TEST(LayoutTest, GridColumnsRowsGapsAndExpandingColumn) {
  SceneTree tree;
  auto* grid = tree.root()->make_child<GridContainer>();
  grid->set_columns(3);
  grid->add_theme_constant_override("h_separation", 10);
  grid->add_theme_constant_override("v_separation", 4);
  std::vector<Control*> k;
  const Vec2 mins[] = {{30, 10}, {50, 20}, {20, 10}, {40, 30}, {10, 10}};
  for (int i = 0; i < 5; ++i) k.push_back(block(grid, "G" + std::to_string(i), mins[i]));
  update_layout(tree);
  // Columns 40, 50, 20; rows 20, 30.
  EXPECT_EQ(grid->combined_minimum_size(), Vec2(40 + 50 + 20 + 20, 20 + 30 + 4));
  EXPECT_EQ(k[0]->rect(), Rect2(0, 0, 40, 20));
  EXPECT_EQ(k[1]->rect(), Rect2(50, 0, 50, 20));
  EXPECT_EQ(k[2]->rect(), Rect2(110, 0, 20, 20));
  EXPECT_EQ(k[3]->rect(), Rect2(0, 24, 40, 30));
  EXPECT_EQ(k[4]->rect(), Rect2(50, 24, 50, 30));
  // The middle column expands into a wider grid.
  k[1]->size_flags_horizontal = Control::EXPAND_FILL;
  // The minimum width is 130, so 100 px are spare. They all go to the expanding column (50 + 100 =
  // 150), which pushes the third one to 50 + 150 + 10 = 210. The height equals the minimum, so the
  // rows stay put.
  grid->size = {230, 54};
  update_layout(tree);
  EXPECT_EQ(k[1]->rect(), Rect2(50, 0, 150, 20));
  EXPECT_EQ(k[2]->rect(), Rect2(210, 0, 20, 20));
}

// Each rectangle is relative to its parent. The margins leave 720 - 32 by 1280 - 50 for the
// centring container. The panel is its child's 100 x 50 plus 8 on every side, 116 x 66, and sits
// at ((688 - 116) / 2, (1230 - 66) / 2) = (286, 582).
TEST(LayoutTest, CenterMarginAndPanelPlaceTheirChildren) {
  SceneTree tree;
  auto* margin = tree.root()->make_child<MarginContainer>();
  margin->set_anchors_preset(Control::Preset::FullRect);
  margin->set_margins(16, 20, 16, 30);
  auto* center = margin->make_child<CenterContainer>();
  auto* panel = center->make_child<PanelContainer>();
  auto flat = std::make_shared<StyleBoxFlat>();
  flat->set_content_margin_all(8);
  panel->add_theme_stylebox_override("panel", flat);
  auto* inside = block(panel, "Inside", {100, 50});
  update_layout(tree);
  EXPECT_EQ(margin->rect(), Rect2(0, 0, 720, 1280));
  EXPECT_EQ(center->rect(), Rect2(16, 20, 688, 1230));
  EXPECT_EQ(panel->rect(), Rect2(286, 582, 116, 66));
  EXPECT_EQ(inside->rect(), Rect2(8, 8, 100, 50));
}

TEST(LayoutTest, AnchorsFollowTheViewAndGrowTheirWay) {
  SceneTree tree;
  auto* full = tree.root()->make_child<Control>("Full");
  full->set_anchors_preset(Control::Preset::FullRect);
  auto* corner = full->make_child<Control>("Corner");
  corner->set_anchors_preset(Control::Preset::BottomRight);
  // Equal offsets leave a rectangle of no size at (710, 1270), so the minimum size has to make it
  // grow. This preset grows it up and to the left, keeping the 10 px distance from the corner: 710
  // - 100 = 610 and 1270 - 40 = 1230.
  corner->set_offsets(-10, -10, -10, -10);
  corner->custom_minimum_size = {100, 40};
  auto* mid = full->make_child<Control>("Mid");
  // Also starts as a single point, the middle of the view, but grows equally both ways: 360 - 100
  // = 260 and 640 - 50 = 590.
  mid->set_anchors_preset(Control::Preset::Center);
  mid->custom_minimum_size = {200, 100};
  auto* half = full->make_child<Control>("Half");
  // Only two anchors are moved; left and top stay at 0, so the control spans half the width and
  // the whole height.
  half->set_anchor(SIDE_RIGHT, 0.5);
  half->set_anchor(SIDE_BOTTOM, 1);
  auto* free_one = full->make_child<Control>("Free");
  free_one->position = {5, 6};
  free_one->size = {7, 8};
  update_layout(tree);
  EXPECT_EQ(corner->rect(), Rect2(610, 1230, 100, 40));
  EXPECT_EQ(mid->rect(), Rect2(260, 590, 200, 100));
  EXPECT_EQ(half->rect(), Rect2(0, 0, 360, 1280));
  EXPECT_EQ(free_one->rect(), Rect2(5, 6, 7, 8));
  int signalled = 0;
  tree.size_changed.connect([&] { ++signalled; });
  // The anchored controls are not touched again; their new rectangles must follow from the view
  // alone, for example 1100 - 10 - 100 = 990 for the corner.
  tree.set_view_size({1100, 800});
  update_layout(tree);
  EXPECT_EQ(signalled, 1);
  EXPECT_EQ(full->rect(), Rect2(0, 0, 1100, 800));
  EXPECT_EQ(corner->rect(), Rect2(990, 750, 100, 40));
  EXPECT_EQ(mid->rect(), Rect2(450, 350, 200, 100));
  EXPECT_EQ(half->rect(), Rect2(0, 0, 550, 800));
}

TEST(LayoutTest, LabelWrapsAtItsWidthAndBreaksAtNewlines) {
  SceneTree tree;
  auto* box = tree.root()->make_child<VBoxContainer>();
  box->size = {160, 0};
  auto* label = box->make_child<Label>("Text", "un deux trois quatre cinq six sept huit");
  label->set_font_size(16);
  auto* below = block(box, "Below", {10, 10});
  update_layout(tree);
  const Font& font = label->get_theme_font();
  const double lh = font.line_height(16);
  // Unwrapped: one line as wide as the text (the box grows to it).
  EXPECT_EQ(label->line_count(), 1);
  EXPECT_EQ(label->size.x, font.measure(label->text(), 16).x);
  label->set_autowrap(true);
  // The first pass widened the box to the whole text. Its width is set back to 160 so that
  // wrapping has a narrow width to work against.
  box->size = {160, 0};
  update_layout(tree);
  ASSERT_GT(label->line_count(), 1);
  for (const auto& line : label->lines()) EXPECT_LE(font.measure(line, 16).x, 160) << line;
  EXPECT_EQ(label->size, Vec2(160, lh * label->line_count()));
  // The wrapped height must reach the box too: the next child starts one gap below the last line.
  EXPECT_EQ(below->position.y, label->size.y + box->get_theme_constant("separation"));
  // A word longer than the width is cut between characters; "\n" always breaks.
  label->set_text("aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nb");
  update_layout(tree);
  // At least two pieces of the long word plus the line after the newline.
  ASSERT_GE(label->line_count(), 3);
  EXPECT_EQ(label->lines().back(), "b");
  EXPECT_LE(font.measure(label->lines()[0], 16).x, 160);
}

TEST(LayoutTest, AnUntouchedFrameLaysOutAndMeasuresNothing) {
  SceneTree tree;
  auto* box = tree.root()->make_child<VBoxContainer>();
  box->set_anchors_preset(Control::Preset::FullRect);
  std::vector<Label*> labels;
  for (int i = 0; i < 20; ++i) labels.push_back(box->make_child<Label>("L", "ligne " + std::to_string(i)));
  tree.step(1.0 / 60);
  const Font& font = labels[0]->get_theme_font();
  // Taken after the first step, which has already laid out and measured the labels, so later
  // growth of the counter comes from new work.
  const size_t measured = font.measure_calls();
  int moved = 0;
  labels[5]->resized.connect([&] { ++moved; });
  tree.step(1.0 / 60);
  tree.step(1.0 / 60);
  EXPECT_EQ(font.measure_calls(), measured);
  EXPECT_FALSE(tree.gui().layout_requested);
  // A longer text re-measures that label only and re-places its box.
  labels[5]->set_text("une ligne bien plus longue que les autres, inédite");
  // Setting the text only asks for a layout; the pass itself waits for the next step.
  EXPECT_TRUE(tree.gui().layout_requested);
  tree.step(1.0 / 60);
  // The exact count matters: measuring the text twice, or measuring a neighbour again, would fail
  // here.
  EXPECT_EQ(font.measure_calls(), measured + 1);
  EXPECT_EQ(moved, 0);  // the box fills the view: the width did not change
  // No separation is overridden on this box, so the 4 is its default gap.
  EXPECT_EQ(labels[6]->position.y, labels[5]->position.y + labels[5]->size.y + 4);
}

}  // namespace
}  // namespace tolvary
