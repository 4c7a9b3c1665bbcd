// The taming panel driven headless: patience lines, the treat count and its button, actions
// leaving as signals, and the picture.
#include "client/ui/taming_view.h"

#include "client/ui/screen_fixture.h"
#include "client/ui/touch_joystick.h"
#include "engine/button.h"
#include "rules/world/taming_session.h"

namespace tolvary {
namespace {

// Filled circles show the patience left and empty ones the rest of the table: 3 of 5 gives three
// filled and two empty. A negative rest counts as 0, while 7 of 5 is not cut down to the table:
// seven filled circles, no empty one.
TEST(TamingViewText, PatienceLine) {
  struct Case {
    int left, table;
    const char* text;
  };
  for (const Case& c : {Case{3, 5, "Patience : ●●●○○"}, Case{5, 5, "Patience : ●●●●●"},
                        Case{0, 4, "Patience : ○○○○"}, Case{-2, 3, "Patience : ○○○"},
                        Case{7, 5, "Patience : ●●●●●●●"}})
    EXPECT_EQ(TamingView::patience_text(c.left, c.table), c.text) << c.left << "/" << c.table;
}

// The panel belongs to the HUD, so the tests reach it through a plain pointer. The session is
// built apart from the game, which lets a test write its progress, patience or end directly before
// handing it to the view.
struct TamingViewTest : ScreenFixture {
  TamingView* view = nullptr;
  std::unique_ptr<TamingSession> session;
  std::vector<std::string> actions;
  int left = 0;

  void SetUp() override {
    ScreenFixture::SetUp();
    view = hud->taming_panel;
    hud->taming_action.connect([this](const std::string& a) { actions.push_back(a); });
    hud->taming_left.connect([this] { ++left; });
    hud->apply_theme();
    const SpeciesData* sp = game->tables.species->by_id("lumeli");
    ASSERT_NE(sp, nullptr);
    session = std::make_unique<TamingSession>(*sp, game->tables.balance);
  }
};

TEST_F(TamingViewTest, OpensWithTitleProgressAndActions) {
  game->inventory.add("friandise", 2);
  // Read back rather than taken as 2, so that treats already in the bag are counted in the
  // expected label.
  const int64_t treats = game->inventory.count("friandise");
  ASSERT_TRUE(game->adopt("lumeli"));
  hud->_update_mode();
  h.step_frames(1);
  // The row must be showing beforehand, or finding it hidden once the panel is open would prove
  // nothing.
  ASSERT_TRUE(hud->action_row->is_visible_in_tree());
  session->progress = 37.6;
  session->patience = 3;
  view->open_taming(*session, "Lumeli");
  h.step_frames(1);
  // The panel takes the right column's place of the needs and actions; the stick rests.
  EXPECT_TRUE(view->is_visible_in_tree());
  EXPECT_FALSE(hud->action_row->visible);
  EXPECT_FALSE(hud->joystick->visible);
  EXPECT_FALSE(hud->encounter_row->visible);
  EXPECT_EQ(h.text("Taming_title"), "Apprivoisement : Lumeli");
  EXPECT_EQ(h.text("Taming_message"), "Approche-toi doucement…");
  // The label rounds 37.6 to a whole percent while the bar below keeps the exact value.
  EXPECT_EQ(h.text("Taming_percent"), "38 %");
  EXPECT_DOUBLE_EQ(h.value("Taming_progress"), 37.6);
  EXPECT_EQ(h.text("Taming_treat"), "Offrir une friandise (" + std::to_string(treats) + ")");
  for (const char* name : {"treat", "play", "soothe", "observe"}) {
    EXPECT_FALSE(h.is_disabled(std::string("Taming_") + name)) << name;
    ASSERT_TRUE(h.tap(std::string("Taming_") + name)) << h.last_error();
  }
  // Each button emits the suffix of its own node name, in the order of the taps. Leaving has a
  // signal of its own and adds nothing here.
  EXPECT_EQ(actions, (std::vector<std::string>{"treat", "play", "soothe", "observe"}));
  ASSERT_TRUE(h.tap("Taming_leave"));
  EXPECT_EQ(left, 1);
  shot("taming_view.png");
  view->close_taming();
  h.step_frames(1);
  EXPECT_FALSE(h.is_visible("TamingPanel"));
  EXPECT_TRUE(hud->action_row->visible);
  EXPECT_TRUE(hud->joystick->visible);
  // Closing brings back the action row and the stick, but not the needs panel.
  EXPECT_FALSE(hud->needs_panel->visible);
}

TEST_F(TamingViewTest, ButtonsByTreatsAndEnd) {
  struct Case {
    int64_t treats;
    bool over;
    bool treat_off, others_off;
  };
  // Without treats only the treat button is off; with treats all are on; once the session is over
  // all are off, even with 3 treats left.
  for (const Case& c : {Case{0, false, true, false}, Case{3, false, false, false}, Case{3, true, true, true}}) {
    // Adding accumulates, so the old stock goes first: without this the third case would hold 6
    // treats instead of 3.
    game->inventory.items.erase("friandise");
    if (c.treats) game->inventory.add("friandise", c.treats);
    session->tamed = c.over;
    view->open_taming(*session, "Lumeli");
    view->update_taming(*session, "Il te regarde.");
    h.step_frames(1);
    EXPECT_EQ(h.text("Taming_treat"), "Offrir une friandise (" + std::to_string(c.treats) + ")");
    EXPECT_EQ(h.is_disabled("Taming_treat"), c.treat_off) << c.treats << c.over;
    EXPECT_EQ(h.is_disabled("Taming_play"), c.others_off) << c.treats << c.over;
    EXPECT_EQ(h.is_disabled("Taming_observe"), c.others_off);
    EXPECT_EQ(h.text("Taming_message"), "Il te regarde.");
  }
  // A disabled button emits nothing.
  actions.clear();
  // The last case left the session over, so this button is disabled. The tap's own result is
  // ignored; only the absence of an action counts.
  h.tap("Taming_treat");
  EXPECT_TRUE(actions.empty());
}

}  // namespace
}  // namespace tolvary
