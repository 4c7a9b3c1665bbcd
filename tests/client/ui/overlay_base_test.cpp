// The overlay frame every screen shares (the node names the Hud's fitting and the input
// harness look for, the narrowing on a portrait view) and emptying a list from a press in it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "client/minigame/minigame_panel.h"
#include "client/ui/bag_screen.h"
#include "client/ui/care_room.h"
#include "client/ui/creature_list.h"
#include "client/ui/garden_screen.h"
#include "client/ui/hud_screens.h"
#include "client/ui/overlay_base.h"
#include "client/ui/trade_panel.h"
#include "client/ui/zone_dialog.h"
#include "engine/harness.h"

namespace tolvary {
namespace {

// Checks the frame of each overlay screen, how its width follows the view, and how clear_list
// behaves in the middle of a press. OverlayFixture sets up a Hud without a game on a portrait
// view, add puts a screen into it, and panel_of fetches the panel under its Center node. Widths
// are read before opening to see a screen's own value and after opening to see the fitted one.
struct OverlayFixture {
  Harness h;
  Hud* hud = nullptr;
  OverlayFixture() {
    h.set_view_size({720, 1280});
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>()));
    h.step_frames(1);
    hud->starter_picker->hide();  // no game here: the picker would cover everything
  }
  // The Hud takes ownership and the returned pointer is borrowed. The theme is applied after the
  // screen joins, so its nodes are covered too, and the frame lets the layout settle before a test
  // reads sizes.
  ChildScreen* add(std::unique_ptr<ChildScreen> screen) {
    ChildScreen* s = hud->add_child_screen(std::move(screen));
    hud->apply_theme();
    h.step_frames(1);
    return s;
  }
  static PanelContainer* panel_of(Node* screen, const char* panel_name) {
    return dynamic_cast<PanelContainer*>(screen->get_node(std::string("Center/") + panel_name));
  }
};

TEST(OverlayBaseTest, EveryScreenKeepsItsFrame) {
  // make is a factory because each case builds its screen inside a fresh fixture. A width of 0
  // stands for a panel that asks for no minimum width.
  struct Case {
    std::function<std::unique_ptr<ChildScreen>()> make;
    const char* panel;
    double width;
    std::optional<int> gap;  // none: the theme's separation
  };
  const Case cases[] = {
      {[] { return std::make_unique<GardenScreen>(); }, "GardenPanel", 760, 10},
      {[] { return std::make_unique<BagScreen>(); }, "BagPanel", 520, 10},
      {[] { return std::make_unique<TradePanel>(); }, "Trade_panel", 700, 12},
      {[] { return std::make_unique<ZoneDialog>(); }, "Panel", 980, 10},
      {[] { return std::make_unique<CreatureList>(); }, "Panel", 1180, 8},
      {[] { return std::make_unique<CareRoom>(); }, "Panel", 0, 10},
      {[] { return std::make_unique<MinigamePanel>(); }, "Panel", 0, std::nullopt},
      {[] { return std::make_unique<PlaceholderScreen>("Stand", "Potager", 760); }, "Panel", 760,
       10},
  };
  for (const Case& c : cases) {
    OverlayFixture f;
    ChildScreen* s = f.add(c.make());
    SCOPED_TRACE(s->name());
    EXPECT_FALSE(s->visible);
    EXPECT_EQ(s->mouse_filter, Control::MouseFilter::Stop);
    EXPECT_EQ(s->size, Vec2(720, 1280));
    PanelContainer* panel = OverlayFixture::panel_of(s, c.panel);
    ASSERT_NE(panel, nullptr);
    // The screen has not been opened yet, so this is its own width even where it exceeds the view,
    // such as 980 on 720.
    EXPECT_EQ(panel->custom_minimum_size.x, c.width);
    auto* box = dynamic_cast<VBoxContainer*>(panel->child_named("Box"));
    ASSERT_NE(box, nullptr);
    // A box with no separation of its own shows what the theme gives. It needs another apply_theme
    // because it was added after the last one, and it decides the result only where gap is empty.
    auto* plain = f.hud->make_child<VBoxContainer>("Plain");
    f.hud->apply_theme();
    EXPECT_EQ(box->get_theme_constant("separation"),
              c.gap.value_or(plain->get_theme_constant("separation")));
  }
}

TEST(OverlayBaseTest, OnlyTheFittingScreensNarrowToAPortraitView) {
  OverlayFixture f;
  auto* garden = static_cast<GardenScreen*>(f.add(std::make_unique<GardenScreen>()));
  auto* trade = static_cast<TradePanel*>(f.add(std::make_unique<TradePanel>()));
  auto* zone = static_cast<ZoneDialog*>(f.add(std::make_unique<ZoneDialog>()));
  PanelContainer* garden_panel = OverlayFixture::panel_of(garden, "GardenPanel");
  garden->open();
  // The trade panel is shown by a message whose state is open, not by a call to open.
  trade->update(Json{{"t", "trade"}, {"id", 3}, {"state", "open"}, {"partner", "Lou"}});
  zone->open_zone(0);
  EXPECT_TRUE(garden->visible && trade->visible && zone->visible);
  // Widths of 760 and 700 both come down to 696, which is the view's 720 less 24.
  EXPECT_EQ(garden_panel->custom_minimum_size.x, 696);
  EXPECT_EQ(OverlayFixture::panel_of(trade, "Trade_panel")->custom_minimum_size.x, 696);
  // The zone dialog keeps its width: the Hud scales it down instead.
  EXPECT_EQ(OverlayFixture::panel_of(zone, "Panel")->custom_minimum_size.x, 980);
  // Opened again on a wide view, the panel has its own width back.
  garden->close();
  // The view changes while the garden is closed, and the next opening works the width out again.
  // 760 fits in 1100, so the earlier 696 must not have replaced the panel's own width.
  f.h.set_view_size({1100, 1280});
  garden->open();
  EXPECT_EQ(garden_panel->custom_minimum_size.x, 760);
}

TEST(OverlayBaseTest, AListEmptiedFromAPressInItTakesTheSameNamesAtOnce) {
  OverlayFixture f;
  auto* list = f.hud->hud_layer()->make_child<VBoxContainer>("List");
  list->custom_minimum_size = {300, 0};
  // Handles turn false once their node is destroyed, so they can be tested after the deletion,
  // where a raw pointer would dangle. The press callback captures them by reference because old_a
  // is only assigned after the callback has been made.
  Handle<Button> old_a, old_b;
  bool during_alive = false, during_hidden = false, during_detached = false;
  // Starts at a value the list cannot have, so reading 0 later proves that the callback ran.
  size_t during_count = 99;
  std::string during_names;
  old_b = f.hud->_action_button(list, "B", {}, "Item_b")->handle<Button>();
  old_a = f.hud
              ->_action_button(
                  list, "A",
                  [&] {
                    // The button being pressed is itself in this list and its callback is still
                    // running. It must therefore stay alive until the frame ends, yet leave the
                    // list at once so that the new Item_a can take its name.
                    clear_list(list);
                    during_count = list->child_count();
                    f.hud->_action_button(list, "A", {}, "Item_a");
                    f.hud->_action_button(list, "C", {}, "Item_c");
                    for (const auto& c : list->children()) during_names += c->name() + " ";
                    during_alive = old_a && old_b;
                    during_hidden = old_a && !old_a->visible && old_b && !old_b->visible;
                    during_detached = old_a && !old_a->parent() && old_b && !old_b->parent();
                  },
                  "Item_a")
              ->handle<Button>();
  f.h.step_frames(1);
  ASSERT_TRUE(f.h.tap("Item_a")) << f.h.last_error();
  EXPECT_EQ(during_count, 0u);
  EXPECT_EQ(during_names, "Item_a Item_c ");
  EXPECT_TRUE(during_alive);
  EXPECT_TRUE(during_hidden);
  EXPECT_TRUE(during_detached);
  // The frame has ended: the old nodes are gone and lookups find the new ones.
  EXPECT_FALSE(old_a);
  EXPECT_FALSE(old_b);
  EXPECT_EQ(f.h.find("Item_a"), list->child(0));
  EXPECT_EQ(list->child_count(), 2u);

  // Outside a tree there is no frame to wait for.
  VBoxContainer loose("Loose");
  Handle<Node> child = loose.make_child<Label>("Line")->handle();
  clear_list(&loose);
  EXPECT_EQ(loose.child_count(), 0u);
  EXPECT_FALSE(child);
}

}  // namespace
}  // namespace tolvary
