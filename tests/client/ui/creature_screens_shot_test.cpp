// Each creature screen drawn headless at 720 x 1280 with a lived-in household and written as
// "screen_<name>.png" in the build tree, to be looked at; the wide ones are fitted to the view.
#include <gtest/gtest.h>

#include "client/ui/account_screen.h"
#include "client/ui/hud_screens.h"
#include "creature_screens_fixture.h"

namespace tolvary::testing {
namespace {

using ShotTest = CreatureScreensTest;

TEST_F(ShotTest, EveryCreatureScreenFitsThePortraitView) {
  // Screenshots need a display even when headless; stopping here is clearer than a row of failed
  // pictures.
  ASSERT_NE(h.display(), nullptr);
  ASSERT_TRUE(game->adopt("lumeli"));
  game->player_location = "refuge";
  for (const char* id : {"lumeli", "neigeon", "mistigri", "roussin", "mochi"}) game->discover(id);
  CreaturePtr a = adult("lumeli", "Lumi");
  CreaturePtr b = adult("neigeon", "Flocon");
  const GameState::BreedResult bred = game->breed(a->creature_uuid, b->creature_uuid, "breed-s", 3);
  // Has to hold before the next line, which uses bred.egg.
  ASSERT_TRUE(bred.ok) << bred.reason;
  bred.egg->nickname = "Petit œuf";
  // Even i makes a "roussin" and odd i a "mistigri", named "Pension 1" to "Pension 12": enough
  // boarders for a second page in the list.
  for (int i = 0; i < 12; ++i) boarder(i % 2 ? "mistigri" : "roussin", "Pension " + std::to_string(i + 1));
  game->residents[3]->sick = true;
  game->inventory.add("remede", 1);
  // 90061 seconds is 1 day, 1 hour, 1 minute and 1 second ago.
  game->lost.push_back({"Ancien", "mistigri", NOW - 90061});

  struct Shot {
    const char* name;
    std::function<void()> open;
    Control* screen;
  };
  // The lambdas capture by reference and run later in this same test, while a, bred and the
  // screens still exist.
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
    // Every screen is hidden first, so each picture shows one screen. The casts give the list a
    // single element type.
    for (Control* c : {static_cast<Control*>(list), static_cast<Control*>(sheet),
                       static_cast<Control*>(breeding), static_cast<Control*>(zone),
                       static_cast<Control*>(collection)}) {
      c->hide();
    }
    s.open();
    h.step_frames(12);  // past one fitting of the overlays
    // An empty string means the file was written; otherwise the returned text shows up in the
    // failure.
    EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/screen_" + s.name + ".png"), "");
    const Rect2 panel = static_cast<Control*>(s.screen->find_child("Panel"))->global_rect();
    // Overlays are fitted with 12 px left free on each side; 11 allows one pixel for rounding. The
    // same slack is used on all four edges.
    EXPECT_GE(panel.position.x, 11.0);
    EXPECT_LE(panel.end().x, 720.0 - 11.0);
    EXPECT_GE(panel.position.y, 11.0);
    EXPECT_LE(panel.end().y, 1280.0 - 11.0);
  }
}

// The game's Hud makes these screens at their node names; its buttons open them.
TEST(CreatureScreensWiringTest, TheHudMakesTheRealScreens) {
  Clock clock;
  clock.set_time_source([] { return 1767258000.0; });
  GameState game(clock, GameTables::load());
  game.persist = false;
  ASSERT_TRUE(game.adopt("lumeli"));
  Harness h;
  // Here the screens come from default_hud_screens() inside the Hud's constructor, unlike the
  // fixture, which adds each one by hand.
  auto* hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(&game, default_hud_screens())));
  hud->pet_home->hide();
  hud->set_map_ui(true);
  h.step_frames(1);
  // The Hud holds its screens by a more general type. A null result covers both cases, a screen
  // that was not made and one of another class.
  EXPECT_NE(dynamic_cast<CreatureList*>(hud->creature_list), nullptr);
  EXPECT_NE(dynamic_cast<CreatureSheet*>(hud->sheet_screen), nullptr);
  EXPECT_NE(dynamic_cast<BreedingScreen*>(hud->breeding_panel), nullptr);
  EXPECT_NE(dynamic_cast<ZoneDialog*>(hud->zone_dialog), nullptr);
  EXPECT_NE(dynamic_cast<CollectionScreen*>(hud->collection), nullptr);
  EXPECT_NE(dynamic_cast<AccountScreen*>(hud->account_screen), nullptr);
  ASSERT_TRUE(h.tap("RefugeButton")) << h.last_error();
  EXPECT_TRUE(hud->creature_list->visible);
  EXPECT_EQ(h.text("Refuge_team"), "Équipe (1/3) · se compose à l'ordinateur du refuge");
  // The sheet takes the list's place while it is open, and closing it brings the list back.
  ASSERT_TRUE(h.tap("Sheet_" + game.companion->creature_uuid.substr(0, 8))) << h.last_error();
  EXPECT_TRUE(hud->sheet_screen->visible);
  EXPECT_FALSE(hud->creature_list->visible);
  ASSERT_TRUE(h.tap("Sheet_close")) << h.last_error();
  EXPECT_TRUE(hud->creature_list->visible);
  // With the list hidden, the next call can't lean on a selected tile: the sheet has to find the
  // creature through the Hud.
  hud->creature_list->hide();
  hud->open_sheet();  // the header's "Fiche": the shown creature
  EXPECT_EQ(static_cast<CreatureSheet*>(hud->sheet_screen)->creature(), game.companion);
}

}  // namespace
}  // namespace tolvary::testing
