// Scroll areas, drop-down lists, check boxes and the flowing row.
#include <gtest/gtest.h>

#include "engine/button.h"
#include "engine/containers.h"
#include "engine/harness.h"
#include "engine/option_button.h"
#include "engine/scroll_container.h"

namespace tolvary {
namespace {

// Twenty 100 px rows in a 400 px high area, so the content is 2000 px tall and five rows are in
// view at a time. Every row adds to the one press counter, which shows whether a touch reached any
// button at all.
struct ScrollFixture {
  Harness h;
  ScrollContainer* scroll = nullptr;
  std::vector<Button*> rows;
  int presses = 0;
  ScrollFixture() {
    auto* ui = h.root()->make_child<CanvasLayer>("Ui");
    scroll = ui->make_child<ScrollContainer>("Scroll");
    scroll->position = {100, 100};
    scroll->size = {300, 400};
    auto* box = scroll->make_child<VBoxContainer>("Rows");
    // Without a gap, row i starts at y = 100 + 100 * i before scrolling. The touch points in the
    // tests are worked out from that.
    box->add_theme_constant_override("separation", 0);
    for (int i = 0; i < 20; ++i) {
      auto* b = box->make_child<Button>("Row_" + std::to_string(i), "Ligne");
      b->custom_minimum_size = {0, 100};
      // The callback captures the fixture's address, so a fixture must stay where it was built and
      // not be copied or moved.
      b->pressed.connect([this] { ++presses; });
      rows.push_back(b);
    }
    // Runs the layout once, as the tests read sizes and touch fixed points straight away.
    h.step_frames(1);
  }
};

TEST(ScrollTest, ClipsScrollsByDragAndWheelAndADragPressesNothing) {
  ScrollFixture f;
  EXPECT_EQ(f.scroll->max_scroll_v(), 2000 - 400);
  EXPECT_EQ(f.rows[0]->size.x, 300);
  // Rows below the area are clipped: not tappable there.
  EXPECT_TRUE(f.h.tap("Row_0"));
  EXPECT_EQ(f.presses, 1);
  EXPECT_FALSE(f.h.tap("Row_5")) << "centre at y 650, outside the area";
  // A drag upward over the buttons scrolls and presses nothing.
  f.h.drag({250, 450}, {250, 150}, 0.3, 10);
  // The finger goes from y 450 to 150 and the content follows one to one: the drag threshold is
  // not taken off the 300 px.
  EXPECT_EQ(f.scroll->scroll_v(), 300);
  EXPECT_EQ(f.presses, 1);
  // The drag began on row 3 (y 400 to 500), so that button must have let go of its press when
  // scrolling took over.
  EXPECT_FALSE(f.rows[3]->is_held());
  EXPECT_EQ(f.rows[3]->global_rect().position.y, 100);
  // A small wobble under the threshold is still a press.
  f.h.drag({250, 250}, {250, 258}, 0.1, 4);
  // With 300 px scrolled, y 250 is content y 450, in row 4. The 8 px move stays inside that row.
  EXPECT_EQ(f.presses, 2);
  EXPECT_EQ(f.scroll->scroll_v(), 300);
  // The wheel scrolls (down is negative) and stops at the ends.
  f.h.wheel({250, 300}, -2);
  EXPECT_EQ(f.scroll->scroll_v(), 300 + 2 * ScrollContainer::WHEEL_STEP);
  f.h.wheel({250, 300}, 100);
  EXPECT_EQ(f.scroll->scroll_v(), 0);
  // Asks for 5450 px of travel where 1600 are left, with the finger ending far outside the area.
  f.h.drag({250, 450}, {250, -5000}, 0.2, 5);
  EXPECT_EQ(f.scroll->scroll_v(), f.scroll->max_scroll_v());
}

TEST(ScrollTest, ContentThatFitsDoesNotScroll) {
  ScrollFixture f;
  // Hidden rows take no space: the three left need 300 px of the 400.
  for (size_t i = 3; i < f.rows.size(); ++i) f.rows[i]->hide();
  f.h.step_frames(1);
  // 300 - 400 would be negative; the range is held at 0.
  EXPECT_EQ(f.scroll->max_scroll_v(), 0);
  f.h.drag({250, 150}, {250, 350}, 0.2, 5);
  EXPECT_EQ(f.scroll->scroll_v(), 0);
  // The spare 100 px are not shared out among the rows.
  EXPECT_EQ(f.rows[0]->size.y, 100);
}

TEST(OptionButtonTest, ListOpensAboveEverythingAndChoosesOnce) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* opt = ui->make_child<OptionButton>("Parent");
  opt->position = {100, 100};
  opt->size = {310, 56};
  for (const char* n : {"Pompon", "Bulle", "Noisette"}) opt->add_item(n);
  // A screen drawn above the list's button in the same layer, covering the list's place.
  auto* cover = ui->make_child<ColorRect>("Cover");
  // The button ends at y 156, so it stays free to tap while the place where its list opens is
  // covered.
  cover->position = {0, 160};
  cover->size = {720, 600};
  std::vector<int> chosen;
  opt->item_selected.connect([&](int i) { chosen.push_back(i); });
  opt->select(2);
  EXPECT_EQ(h.text("Parent"), "Noisette");
  EXPECT_TRUE(chosen.empty());  // from code: nothing emitted
  ASSERT_TRUE(h.tap("Parent"));
  ASSERT_TRUE(opt->is_open());
  // The list's entries need a frame of layout before their positions mean anything.
  h.step_frames(1);
  Control* second = h.find_visible("Item_1");
  ASSERT_NE(second, nullptr);
  EXPECT_GE(second->global_rect().position.y, 156);
  h.hover(second->global_rect().center());
  EXPECT_TRUE(second->is_hovered());
  // The harness refuses to tap a covered control, so this passing shows that the list lies above
  // the cover.
  ASSERT_TRUE(h.tap("Item_1")) << h.last_error();
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_EQ(opt->selected(), 1);
  EXPECT_EQ(h.text("Parent"), "Bulle");
  EXPECT_FALSE(opt->is_open());
  h.step_frames(1);
  // The entries are gone from the tree, not merely hidden.
  EXPECT_EQ(h.find("Item_1"), nullptr);
  // A touch outside the open list closes it and chooses nothing.
  ASSERT_TRUE(h.tap("Parent"));
  h.tap_at({600, 1200});
  EXPECT_FALSE(opt->is_open());
  EXPECT_EQ(chosen, std::vector<int>{1});
}

TEST(CheckBoxTest, TogglesAndWrapsALongCaption) {
  Harness h;
  auto* ui = h.root()->make_child<CanvasLayer>("Ui");
  auto* box = ui->make_child<VBoxContainer>("Col");
  box->size = {300, 0};
  auto* check = box->make_child<CheckBox>(
      "Consent", "J'ai l'âge requis et j'accepte la politique de confidentialité.");
  std::vector<bool> seen;
  check->toggled.connect([&](bool on) { seen.push_back(on); });
  h.step_frames(2);
  // The long caption must not widen the column; it has to wrap within the 300 px instead.
  EXPECT_EQ(box->size.x, 300);
  const double line = check->get_theme_font().line_height(check->get_theme_font_size());
  EXPECT_GE(check->size.y, 2 * line);
  ASSERT_TRUE(h.tap("Consent"));
  ASSERT_TRUE(h.tap("Consent"));
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  check->set_pressed_no_signal(true);
  EXPECT_TRUE(check->button_pressed());
  // The state changed, but no third signal was sent.
  EXPECT_EQ(seen.size(), 2u);
}

TEST(FlowTest, ChildrenWrapOntoCentredLines) {
  SceneTree tree;
  auto* flow = tree.root()->make_child<FlowContainer>();
  flow->size = {350, 0};
  flow->set_alignment(BoxContainer::Alignment::Center);
  flow->add_theme_constant_override("h_separation", 10);
  flow->add_theme_constant_override("v_separation", 8);
  std::vector<Control*> k;
  for (int i = 0; i < 4; ++i) {
    k.push_back(flow->make_child<Control>("F" + std::to_string(i)));
    k.back()->custom_minimum_size = {160, 76};
  }
  update_layout(tree);
  // Two per line (160 + 10 + 160 = 330 of 350), centred: 10 px either side.
  EXPECT_EQ(k[0]->rect(), Rect2(10, 0, 160, 76));
  EXPECT_EQ(k[1]->rect(), Rect2(180, 0, 160, 76));
  // The second line starts below the first line and the gap: 76 + 8 = 84. It ends at 84 + 76 =
  // 160, which becomes the container's height.
  EXPECT_EQ(k[2]->rect(), Rect2(10, 84, 160, 76));
  EXPECT_EQ(flow->size.y, 160);
  // All four now fit on one line: 4 * 160 + 3 * 10 = 670 of 720.
  flow->size = {720, 160};
  update_layout(tree);
  EXPECT_EQ(k[3]->rect().position.y, 0);
  // The minimum height is worked out anew for the new width, so it drops to one line although the
  // container is still given 160.
  EXPECT_EQ(flow->combined_minimum_size().y, 76);
}

}  // namespace
}  // namespace tolvary
