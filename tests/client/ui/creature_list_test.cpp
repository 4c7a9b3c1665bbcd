// The creature list driven like a player: tiles, pages, the detail pane's buttons by role and
// mode, the signals they send, and the return from a creature's sheet.
#include <gtest/gtest.h>

#include "creature_screens_fixture.h"

namespace tolvary::testing {
namespace {

using ListTest = CreatureScreensTest;

// No adopt here, so the household has no companion at all and every count in the texts must cope
// with zero.
TEST_F(ListTest, EmptyHouseholdShowsZeroTeamOnePageAndNoCreature) {
  list->toggle_refuge();
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_team"), "Équipe (0/3) · se compose à l'ordinateur du refuge");
  EXPECT_EQ(h.text("Refuge_pension"), "Pension (0) · le refuge s'en occupe");
  // With a single page the arrows are not built, which is why this looks for a missing node rather
  // than a hidden one.
  EXPECT_EQ(h.find("Refuge_prev"), nullptr);
  EXPECT_EQ(h.find("Refuge_next"), nullptr);
  EXPECT_EQ(h.text("Refuge_none"), "Aucune créature.");
  EXPECT_EQ(h.text("Refuge_summary"), "0 au refuge");
  list->toggle_refuge();
  EXPECT_FALSE(list->visible);
}

TEST_F(ListTest, ElevenBoardersGiveTwoPagesThatWrapAround) {
  ASSERT_TRUE(game->adopt("lumeli"));
  // Each boarder is tamed and then taken out of the team, so the team places stay free and all
  // eleven count as pension.
  for (int i = 0; i < 11; ++i) boarder("mistigri", "Pension" + std::to_string(i));
  list->open_refuge();
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_pension"), "Pension (11) · le refuge s'en occupe");
  EXPECT_EQ(h.text("Refuge_page"), "1/2");
  // Node names carry the first 8 characters of the uuid; the newest resident is at the back of the
  // list.
  const std::string last = game->residents.back()->creature_uuid.substr(0, 8);
  EXPECT_EQ(h.find("Tile_" + last), nullptr);  // the eleventh sits on the second page
  ASSERT_TRUE(h.tap("Refuge_next")) << h.last_error();
  EXPECT_EQ(h.text("Refuge_page"), "2/2");
  EXPECT_TRUE(h.is_visible("Tile_" + last));
  // Next on the last page goes to the first, and previous on the first page goes to the last.
  ASSERT_TRUE(h.tap("Refuge_next")) << h.last_error();
  EXPECT_EQ(h.text("Refuge_page"), "1/2");
  ASSERT_TRUE(h.tap("Refuge_prev")) << h.last_error();
  EXPECT_EQ(h.text("Refuge_page"), "2/2");
  // The page survives closing and reopening.
  list->toggle_refuge();
  // The first toggle hid the list and this one shows it again; the page number is kept, not set
  // back to 1.
  list->toggle_refuge();
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_page"), "2/2");
}

TEST_F(ListTest, ButtonsFollowTheRoleAndTheMode) {
  ASSERT_TRUE(game->adopt("lumeli"));
  CreaturePtr lead = game->companion;
  // Created in this order, lead and member fill two of the three team places. The guest is put out
  // of the team, and the egg goes into the household without joining it.
  CreaturePtr member = adult("mistigri", "Griffe");
  CreaturePtr guest = boarder("roussin", "Roux");
  CreaturePtr shell = egg("mochi", "Coquille");
  game->inventory.add("remede", 1);
  // A remedy in the bag and health at 60 together bring up the member's remedy button. The lead,
  // with the same bag, gets none.
  member->set_need("health", 60);
  struct Case {
    CreaturePtr who;
    bool computer;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  };
  const auto care = [](const CreaturePtr& c) {
    const std::string i = c->creature_uuid.substr(0, 8);
    return std::vector<std::string>{"Care_feed_" + i, "Care_play_" + i, "Care_clean_" + i};
  };
  const std::string m = id8(member), c = id8(lead), g = id8(guest), e = id8(shell);
  // Away from the computer a member loses the two team buttons but keeps the sheet. The lead has
  // neither of them even at the computer, and the egg can't be added to the team.
  std::vector<Case> cases = {
      {member, true, {"Remedy_" + m, "Sheet_" + m, "Team_lead_" + m, "Team_remove_" + m}, {}},
      {member, false, {"Sheet_" + m}, {"Team_lead_" + m, "Team_remove_" + m}},
      {lead, true, {"Sheet_" + c}, {"Team_lead_" + c, "Team_remove_" + c, "Remedy_" + c}},
      {guest, true, {"Sheet_" + g, "Team_add_" + g}, {"Care_feed_" + g, "Remedy_" + g}},
      {shell, true, {"Sheet_" + e}, {"Care_feed_" + e, "Remedy_" + e, "Team_add_" + e}},
  };
  // The care buttons are appended by position: cases[0] is the member at the computer and cases[2]
  // the lead. Reordering the table means changing these indices too.
  for (const std::string& n : care(member)) cases[0].shown.push_back(n);
  for (const std::string& n : care(lead)) cases[2].shown.push_back(n);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.who->nickname + (k.computer ? " (ordinateur)" : ""));
    list->open_refuge(k.computer);
    // Selecting comes after opening, and the frame after that builds the detail pane for the
    // chosen creature.
    list->select_refuge(k.who->creature_uuid);
    h.step_frames(1);
    for (const std::string& n : k.shown) EXPECT_TRUE(h.is_visible(n)) << n;
    // Absent buttons must not exist at all; a hidden one would fail here.
    for (const std::string& n : k.absent) EXPECT_EQ(h.find(n), nullptr) << n;
  }
  // A full team offers no "Dans l'équipe".
  adult("mistigri", "Troisième");
  // Lead, Griffe and Troisième now make 3 of 3, so the guest's add button has to go.
  list->open_refuge(true);
  list->select_refuge(guest->creature_uuid);
  h.step_frames(1);
  EXPECT_EQ(h.find("Team_add_" + g), nullptr);
  EXPECT_EQ(h.text("Refuge_team"), "Équipe (3/3)");
}

TEST_F(ListTest, PressesSendTheirSignals) {
  ASSERT_TRUE(game->adopt("lumeli"));
  CreaturePtr member = adult("mistigri", "Griffe");
  CreaturePtr guest = boarder("roussin", "Roux");
  game->inventory.add("remede", 2);
  game->companion->sick = true;
  std::vector<std::string> sent;
  // The three handlers write to one list, so the final comparison checks the order of the signals
  // as well as their content. None of them changes the game, so the guest is still outside the
  // team when its add button is tapped.
  hud->refuge_care.connect([&](const std::string& u, const std::string& a) { sent.push_back("care " + a + " " + u); });
  hud->remedy_requested.connect([&](const std::string& u) { sent.push_back("remedy " + u); });
  hud->team_requested.connect([&](const std::string& w, const std::string& u) { sent.push_back(w + " " + u); });
  list->open_refuge(true);
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_summary"), "2 au refuge · 1 malade dans l'équipe");
  ASSERT_TRUE(h.tap("Remedy_" + id8(game->companion))) << h.last_error();
  ASSERT_TRUE(h.tap("Tile_" + id8(member))) << h.last_error();
  // The buttons are named after the selected creature, so a frame must pass after the tile tap
  // before the member's own can be found.
  h.step_frames(1);
  EXPECT_EQ(list->selected(), member->creature_uuid);
  ASSERT_TRUE(h.tap("Care_play_" + id8(member))) << h.last_error();
  ASSERT_TRUE(h.tap("Team_lead_" + id8(member))) << h.last_error();
  ASSERT_TRUE(h.tap("Tile_" + id8(guest))) << h.last_error();
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_where"), "En pension, sans zone de son élément");
  ASSERT_TRUE(h.tap("Team_add_" + id8(guest))) << h.last_error();
  // The lead's remedy goes out with an empty uuid, while the other signals name their creature in
  // full.
  const std::vector<std::string> want = {"remedy ", "care play " + member->creature_uuid,
                                         "lead " + member->creature_uuid,
                                         "add " + guest->creature_uuid};
  EXPECT_EQ(sent, want);
}

TEST_F(ListTest, SheetFromTheListReturnsInPlainModeAndAfterReleaseSelectsTheFirstMember) {
  ASSERT_TRUE(game->adopt("lumeli"));
  CreaturePtr member = adult("mistigri", "Griffe");
  // The screens just ask for the release; this handler carries it out, as the test has no main
  // scene to do so.
  hud->release_requested.connect([&](const std::string& uuid) { game->release(uuid); });
  list->open_refuge(true);
  list->select_refuge(member->creature_uuid);
  h.step_frames(1);
  ASSERT_TRUE(h.tap("Sheet_" + id8(member))) << h.last_error();
  EXPECT_FALSE(list->visible);
  EXPECT_TRUE(sheet->visible);
  ASSERT_TRUE(h.tap("Sheet_close")) << h.last_error();
  h.step_frames(1);
  EXPECT_TRUE(list->visible);
  // The list was opened in computer mode, but closing the sheet brings it back in plain mode, so
  // the team buttons are gone.
  EXPECT_FALSE(list->computer_mode());
  EXPECT_EQ(h.find("Team_remove_" + id8(member)), nullptr);

  ASSERT_TRUE(h.tap("Sheet_" + id8(member))) << h.last_error();
  ASSERT_TRUE(h.tap("Sheet_release")) << h.last_error();
  // The button is still there after the first tap, and the creature is looked up after the second.
  ASSERT_TRUE(h.tap("Sheet_release")) << h.last_error();
  h.step_frames(1);
  EXPECT_EQ(game->find_creature(member->creature_uuid), nullptr);
  EXPECT_TRUE(list->visible);
  // The released creature was the selected one; its uuid no longer matches anybody, so the choice
  // moves to the companion.
  EXPECT_EQ(list->selected(), game->companion->creature_uuid);
}

TEST_F(ListTest, GameSignalsRefillTheShownListAtTheEndOfTheFrame) {
  ASSERT_TRUE(game->adopt("lumeli"));
  list->open_refuge();
  h.step_frames(1);
  // rename answers with an empty string when it succeeds, and with an error text otherwise.
  ASSERT_EQ(game->rename(game->companion->creature_uuid, "Étoile"), "");
  // The signal has been sent by now, but the refill waits for the end of the frame, so the label
  // still shows the old name.
  EXPECT_NE(h.text("Refuge_name"), "Étoile  (chef)");  // not in the middle of the operation
  h.step_frames(1);
  EXPECT_EQ(h.text("Refuge_name"), "Étoile  (chef)");
}

}  // namespace
}  // namespace tolvary::testing
