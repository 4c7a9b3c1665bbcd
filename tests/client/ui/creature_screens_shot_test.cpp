// Each creature screen drawn headless at 720 x 1280 with a lived-in household and written as
// "screen_<name>.png" in the build tree, to be looked at; the wide ones are fitted to the view.
#include <gtest/gtest.h>

#include "creature_screens_fixture.h"

namespace tolvary::testing {
namespace {

using ShotTest = CreatureScreensTest;

TEST_F(ShotTest, EveryCreatureScreenFitsThePortraitView) {
  ASSERT_NE(h.display(), nullptr);
  ASSERT_TRUE(game->adopt("lumeli"));
  game->player_location = "refuge";
  for (const char* id : {"lumeli", "neigeon", "mistigri", "roussin", "mochi"}) game->discover(id);
  CreaturePtr a = adult("lumeli", "Lumi");
  CreaturePtr b = adult("neigeon", "Flocon");
  const GameState::BreedResult bred = game->breed(a->creature_uuid, b->creature_uuid, "breed-s", 3);
  ASSERT_TRUE(bred.ok) << bred.reason;
  bred.egg->nickname = "Petit œuf";
  for (int i = 0; i < 12; ++i) boarder(i % 2 ? "mistigri" : "roussin", "Pension " + std::to_string(i + 1));
  game->residents[3]->sick = true;
  game->inventory.add("remede", 1);
  game->lost.push_back({"Ancien", "mistigri", NOW - 90061});

  struct Shot {
    const char* name;
    std::function<void()> open;
    Control* screen;
  };
  const std::vector<Shot> shots = {
      {"creature_list", [&] { list->open_refuge(true); list->select_refuge(a->creature_uuid); }, list},
      {"creature_sheet", [&] { sheet->open_sheet(a); }, sheet},
      {"creature_sheet_egg", [&] { sheet->open_sheet(bred.egg); }, sheet},
      {"breeding", [&] { breeding->toggle_breeding(); }, breeding},
      {"zone_dialog", [&] { zone->open_zone(0); }, zone},
      {"collection", [&] { collection->toggle_collection(); }, collection},
  };
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.name);
    for (Control* c : {static_cast<Control*>(list), static_cast<Control*>(sheet),
                       static_cast<Control*>(breeding), static_cast<Control*>(zone),
                       static_cast<Control*>(collection)}) {
      c->hide();
    }
    s.open();
    h.step_frames(12);  // past one fitting of the overlays
    EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/screen_" + s.name + ".png"), "");
    const Rect2 panel = static_cast<Control*>(s.screen->find_child("Panel"))->global_rect();
    EXPECT_GE(panel.position.x, 11.0);
    EXPECT_LE(panel.end().x, 720.0 - 11.0);
    EXPECT_GE(panel.position.y, 11.0);
    EXPECT_LE(panel.end().y, 1280.0 - 11.0);
  }
}

}  // namespace
}  // namespace tolvary::testing
