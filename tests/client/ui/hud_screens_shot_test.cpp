// Screenshots of the world HUD at 720 x 1280, written in the test's working folder (the build
// tree) to be looked at: the first-companion picker, the world HUD, the needs panel open.
#include <gtest/gtest.h>

#include "client/ui/hud.h"
#include "client/ui/hud_screens.h"
#include "engine/harness.h"
#include "rules/core/game_state_fixture.h"

namespace tolvary {
namespace {

TEST(HudShotTest, PickerWorldHudAndNeedsPanel) {
  testing::GameFixture g;
  Harness h;
  ASSERT_NE(h.display(), nullptr);
  auto* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(g.game.get(), placeholder_hud_screens())));
  hud->debug_allowed = true;
  hud->_update_mode();
  h.step_frames(2);
  EXPECT_EQ(h.screenshot("hud_picker.png"), "");
  ASSERT_TRUE(h.tap("Adopt_lumeli")) << h.last_error();
  hud->set_interaction("Parler à Maëlle");
  hud->toast("Bienvenue au village !");
  h.step_frames(2);
  EXPECT_EQ(h.screenshot("hud_world.png"), "");
  // Everything of the world HUD stays inside the view.
  for (const char* n : {"HeaderCard", "ActionRow", "Interact_button", "HomeButton", "RefugeButton"}) {
    const Rect2 r = h.find_visible(n)->global_rect();
    EXPECT_GE(r.position.x, 0) << n;
    EXPECT_LE(r.end().x, 720) << n;
    EXPECT_LE(r.end().y, 1280) << n;
  }
  ASSERT_TRUE(h.tap("Besoins"));
  ASSERT_TRUE(h.tap("HeaderCard"));
  h.step_frames(2);
  EXPECT_EQ(h.screenshot("hud_needs.png"), "");
  EXPECT_TRUE(h.is_visible("NeedsPanel"));
}

}  // namespace
}  // namespace tolvary
