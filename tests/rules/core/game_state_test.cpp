/*
 * Drives a GameState through a fixture whose time moves only when a test moves it, then checks
 * what the game changed, saved and signalled. Most tests call start() with switches first, because
 * that gives the game its companion; those that skip it want a game without one. Listeners are
 * connected after start() and before the step under test, so they record only that step. Time
 * passes either by raising f.t and then calling simulate_now() or frame(), or through
 * f.clock.advance(), which the game hears as a jump and simulates by itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "base/file_io.h"
#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

TEST(GameStateStart, TestModeDeletesTheTestSaveAndAdoptsTheStarter) {
  GameFixture f;
  const std::string test_save = join_path(f.dir.string(), "tolvary_test_save.json");
  ASSERT_EQ(write_file_whole(test_save, "ancienne partie"), "");
  f.game->start({"--test-mode"});
  EXPECT_TRUE(f.game->test_mode);
  EXPECT_EQ(f.game->save_path, test_save);
  std::string text;
  // Passes whether the file is gone or was written anew during start(); only the old text
  // surviving is a failure.
  EXPECT_FALSE(read_file(test_save, text) && text == "ancienne partie");
  ASSERT_TRUE(f.game->has_companion());
  EXPECT_EQ(f.game->companion->species_id, "lumeli");
  EXPECT_TRUE(f.game->companion->is_active_companion);
  // Compares addresses: the game must point at the table's own entry, not at an equal copy.
  EXPECT_EQ(f.game->species, &f.lumeli());
  EXPECT_EQ(f.game->discovered_species, std::vector<std::string>{"lumeli"});
}

TEST(GameStateStart, PickStarterAndUnknownStarterLeaveNoCompanion) {
  GameFixture a;
  a.game->start({"--test-mode", "--pick-starter"});
  EXPECT_FALSE(a.game->has_companion());
  GameFixture b;
  b.game->start({"--test-mode", "--starter=bulle"});  // not a starter nor a first egg
  EXPECT_FALSE(b.game->has_companion());
}

TEST(GameStateStart, ServerModeLoadsTablesThenTouchesNothing) {
  GameFixture f;
  // A non-zero offset tells a reset from a clock left alone, and from --advance-hours=3, which
  // would leave 10800 s.
  f.clock.offset_seconds = 500.0;
  f.game->start({"--server", "--start-location=foret", "--test-mode", "--advance-hours=3"});
  EXPECT_TRUE(f.game->server_mode());
  EXPECT_FALSE(f.game->persist);
  EXPECT_EQ(f.clock.offset_seconds, 0.0);
  EXPECT_EQ(f.game->player_location, "village");
  EXPECT_EQ(f.game->saves_done, 0);
  EXPECT_FALSE(f.game->has_companion());
  f.game->frame(60.0);  // no loop in server mode
  EXPECT_EQ(f.game->saves_done, 0);
}

TEST(GameStateStart, ClockSwitchesApplyInTheOrderGiven) {
  struct Case {
    std::vector<std::string> switches;
    double offset;
  };
  // Each switch works from the time the previous one left. Starting at 09:00, one hour forward
  // gives 10:00 and noon is then 2 h away, 3 h in all; noon first costs 3 h and the extra hour
  // makes 4.
  const Case cases[] = {
      {{"--advance-hours=10"}, 36000.0},
      {{"--hour=7"}, 22 * 3600.0},  // from 09:00, always forward
      {{"--hour=9"}, 0.0},
      {{"--hour=abc", "--advance-hours=x2"}, 0.0},  // non-numeric values are ignored
      {{"--advance-hours=1", "--hour=12"}, 3 * 3600.0},
      {{"--hour=12", "--advance-hours=1"}, 4 * 3600.0},
  };
  for (const auto& c : cases) {
    GameFixture f;
    std::vector<std::string> sw = {"--test-mode"};
    sw.insert(sw.end(), c.switches.begin(), c.switches.end());
    f.game->start(sw);
    EXPECT_DOUBLE_EQ(f.clock.offset_seconds, c.offset) << c.switches.front();
  }
}

TEST(GameStateStart, StartLocationLastWinsAndTimeJumpsSimulateAndSave) {
  GameFixture f;
  f.game->start({"--test-mode", "--start-location=mare", "--start-location=foret"});
  EXPECT_EQ(f.game->player_location, "foret");
  EXPECT_EQ(f.game->companion->location, "foret");
  // Counted after start(), so saves made while starting do not matter.
  const int64_t saves = f.game->saves_done;
  const double before = f.game->companion->last_simulated_utc;
  f.clock.advance(0.0);  // a jump of 0 s still simulates and saves
  EXPECT_EQ(f.game->saves_done, saves + 1);
  // f.t stays put here: the hour comes from the clock's offset alone, and no simulate_now() is
  // needed.
  f.clock.advance(3600.0);
  EXPECT_DOUBLE_EQ(f.game->companion->last_simulated_utc, before + 3600.0);
}

TEST(GameStatePass, NoCompanionMeansNothingAges) {
  GameFixture f;
  auto r = f.add_resident();
  f.t += 3600.0;
  EXPECT_TRUE(f.game->simulate_now().empty());
  // The resident's stamp stays at the time it was added, an hour behind f.t.
  EXPECT_DOUBLE_EQ(r->last_simulated_utc, f.t - 3600.0);
}

TEST(GameStatePass, HatchingSavesThenSignals) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto egg = f.add_resident(false);
  std::vector<std::string> order;
  // No save count can be -1, so a signal that never fires fails the check below.
  int64_t saves_at_signal = -1;
  const int64_t saves_before = f.game->saves_done;
  f.game->creature_hatched.connect([&](const CreaturePtr& c) {
    order.push_back("hatched:" + c->species_id);
    saves_at_signal = f.game->saves_done;
  });
  f.game->creature_hungry.connect([&](const CreaturePtr&) { order.push_back("hungry"); });
  f.t += 3 * 3600.0;
  f.game->simulate_now();
  // Comparing the whole list also proves that no hunger alert went out in the hatching pass.
  EXPECT_EQ(order, std::vector<std::string>{"hatched:bulle"});
  EXPECT_EQ(saves_at_signal, saves_before + 1);
  EXPECT_EQ(egg->life_stage, Stage::BABY);
}

TEST(GameStatePass, FlightFillsTheLostLogUpToItsCap) {
  GameFixture f;
  f.balance->boarding_level = 0.0;  // boarders get no care: neglect can build up
  f.game->start({"--test-mode"});
  // The log starts full: 20 entries plus the runaway make 21, so the oldest, "ancien0", has to go
  // and "ancien1" becomes the front.
  for (int i = 0; i < 20; ++i) f.game->lost.push_back({"ancien" + std::to_string(i), "bulle", 1.0});
  auto runaway = f.add_resident();
  runaway->nickname = "Fugueur";
  runaway->neglect_hours = 24.0;
  auto member = f.add_resident();
  member->neglect_hours = 24.0;  // team members are never tested for flight
  f.game->team.push_back(member->creature_uuid);
  std::vector<std::string> order;
  f.game->creature_fled.connect([&](const CreaturePtr& c) { order.push_back("fled:" + c->nickname); });
  f.game->residents_changed.connect([&] { order.push_back("residents"); });
  // f.t has not moved since start(): flight is tested even when no time has passed.
  f.game->simulate_now();
  EXPECT_EQ(order, (std::vector<std::string>{"fled:Fugueur", "residents"}));
  ASSERT_EQ(f.game->lost.size(), GameState::LOST_LOG_MAX);
  EXPECT_EQ(f.game->lost.front().nickname, "ancien1");
  EXPECT_EQ(f.game->lost.back().nickname, "Fugueur");
  EXPECT_EQ(f.game->find_resident(runaway->creature_uuid), nullptr);
  EXPECT_NE(f.game->find_resident(member->creature_uuid), nullptr);
}

TEST(GameStatePass, BoardingCareKeepsANeglectedBoarder) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto boarder = f.add_resident();
  // The same neglect makes a resident flee when boarding_level is 0. Here the level is left as the
  // fixture sets it, and care must bring neglect to 0 before flight is decided.
  boarder->neglect_hours = 24.0;
  f.t += 60.0;
  f.game->simulate_now();
  EXPECT_NE(f.game->find_resident(boarder->creature_uuid), nullptr);
  EXPECT_EQ(boarder->neglect_hours, 0.0);
}

TEST(GameStatePass, CompanionChangedOnlyWhenTimePassed) {
  GameFixture f;
  f.game->start({"--test-mode"});
  int changed = 0;
  f.game->companion_changed.connect([&] { ++changed; });
  f.game->simulate_now();
  EXPECT_EQ(changed, 0);
  f.t += 1.0;
  f.game->simulate_now();
  EXPECT_EQ(changed, 1);
}

TEST(GameStatePass, TeamHungerAlertOnceAndNeverForBoarders) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto member = f.add_resident();
  auto boarder = f.add_resident();
  f.game->team.push_back(member->creature_uuid);
  // One minute takes 20.05 to 19.95, crossing the alert level; the next gives 19.85, already below
  // it, so no second alert is due.
  member->need(Need::HUNGER) = 20.05;
  boarder->need(Need::HUNGER) = 20.05;
  // A full companion cannot add an alert of its own to the list.
  f.game->companion->need(Need::HUNGER) = 100.0;
  std::vector<CreaturePtr> hungry;
  f.game->creature_hungry.connect([&](const CreaturePtr& c) { hungry.push_back(c); });
  f.t += 60.0;  // 6 per hour: 0.1 in a minute
  f.game->simulate_now();
  f.t += 60.0;
  f.game->simulate_now();
  ASSERT_EQ(hungry.size(), 1u);
  EXPECT_EQ(hungry[0], member);
}

TEST(GameStateLoop, TickEverySecondAutosaveEveryThirty) {
  GameFixture f;
  f.game->start({"--test-mode"});
  int passes = 0;
  f.game->companion_changed.connect([&] { ++passes; });
  const int64_t saves = f.game->saves_done;
  // 59 half-second frames make 29.5 s: 29 whole ticks and no autosave yet. The 60th reaches 30 s
  // and brings both. f.t must advance with each frame, since companion_changed stays silent when
  // no time has passed.
  for (int i = 0; i < 59; ++i) {
    f.t += 0.5;
    f.game->frame(0.5);
  }
  EXPECT_EQ(passes, 29);
  EXPECT_EQ(f.game->saves_done, saves);
  f.t += 0.5;
  f.game->frame(0.5);
  EXPECT_EQ(passes, 30);
  EXPECT_EQ(f.game->saves_done, saves + 1);
  f.game->on_pause();
  EXPECT_EQ(f.game->saves_done, saves + 2);
}

TEST(GameStateLookups, TeamMembersSkipUnknownUuidsAndPlacesMove) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto member = f.add_resident();
  auto boarder = f.add_resident();
  // The first uuid belongs to nobody and is skipped. The companion is not listed, yet
  // team_members() puts it first.
  f.game->team = {"0f0f0f0f-0000-4000-8000-000000000000", member->creature_uuid};
  const auto members = f.game->team_members();
  ASSERT_EQ(members.size(), 2u);
  EXPECT_EQ(members[0], f.game->companion);
  EXPECT_EQ(members[1], member);
  // find_resident() looks among residents only, while find_creature() also finds the companion.
  EXPECT_EQ(f.game->find_resident(f.game->companion->creature_uuid), nullptr);
  EXPECT_EQ(f.game->find_creature(f.game->companion->creature_uuid), f.game->companion);
  EXPECT_EQ(f.game->all_creatures().size(), 3u);

  std::vector<std::string> places;
  f.game->location_changed.connect([&](const std::string& p) { places.push_back(p); });
  f.game->set_location("foret");
  EXPECT_EQ(places, std::vector<std::string>{"foret"});
  EXPECT_EQ(f.game->companion->location, "foret");
  EXPECT_EQ(member->location, "foret");
  EXPECT_EQ(boarder->location, "refuge");
}

TEST(GameStateHousehold, ParentAwaySlowsAnEggAndPruningKeepsTheCap) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto parent = f.add_resident();
  auto egg = f.add_resident(false);
  egg->parent_a_uuid = parent->creature_uuid;
  EXPECT_EQ(f.game->_incubation_speed(*egg), 1.0);
  egg->parent_b_uuid = f.game->companion->creature_uuid;  // the companion counts as away
  // One parent away is enough to slow the egg: the other is still at home.
  EXPECT_EQ(f.game->_incubation_speed(*egg), f.balance->incubation_parent_away_speed);

  auto a = f.add_resident();
  auto b = f.add_resident();
  // The egg and the repeated uuid are dropped, then a and b fill the two places in their original
  // order, leaving none for the parent.
  f.game->team = {egg->creature_uuid, a->creature_uuid, a->creature_uuid, b->creature_uuid,
                  parent->creature_uuid};
  int changed = 0;
  f.game->team_changed.connect([&] { ++changed; });
  f.game->prune_team();
  EXPECT_EQ(f.game->team, (std::vector<std::string>{a->creature_uuid, b->creature_uuid}));
  EXPECT_EQ(changed, 1);
  // A team already in order is left as it is, and no signal is sent.
  f.game->prune_team();
  EXPECT_EQ(changed, 1);
}

TEST(GameStateHardening, NonFiniteTimeNeverPoisonsTheClockOrTheLoop) {
  GameFixture f;
  // 1e308 hours turned into seconds exceeds the range of a double and would give infinity.
  f.game->start({"--test-mode", "--advance-hours=1e308", "--advance-hours=0x10"});
  EXPECT_TRUE(std::isfinite(f.clock.offset_seconds));
  EXPECT_LE(std::fabs(f.clock.offset_seconds), Clock::MAX_OFFSET_SECONDS);
  EXPECT_TRUE(std::isfinite(f.game->companion->last_simulated_utc));
  f.clock.advance(std::nan(""));
  EXPECT_TRUE(std::isfinite(f.clock.offset_seconds));
  // A bad frame time is ignored: the loop still ticks afterwards.
  int passes = 0;
  f.game->companion_changed.connect([&] { ++passes; });
  // Added to the loop's running time, NaN would stay there for good, and -100 would delay the next
  // tick by 100 s.
  f.game->frame(std::nan(""));
  f.game->frame(-100.0);
  f.t += 1.0;
  f.game->frame(1.0);
  EXPECT_EQ(passes, 1);
}

TEST(GameStateHardening, AListenerThatReleasesACreatureStopsItsAlerts) {
  GameFixture f;
  f.game->start({"--test-mode"});
  auto member = f.add_resident();
  f.game->team.push_back(member->creature_uuid);
  // Hunger and health both start just above a level so that two alerts fall due in one pass. The
  // hunger listener releases the creature, so the sickness alert must check again that it is still
  // there.
  member->need(Need::HUNGER) = 20.05;
  member->need(Need::HEALTH) = 40.01;
  member->need(Need::HYGIENE) = 5.0;
  f.game->creature_hungry.connect([&](const CreaturePtr& c) { f.game->release(c->creature_uuid); });
  int sick = 0;
  f.game->creature_fell_sick.connect([&](const CreaturePtr&) { ++sick; });
  f.t += 60.0;
  f.game->simulate_now();
  EXPECT_EQ(f.game->find_resident(member->creature_uuid), nullptr);
  EXPECT_EQ(sick, 0);
}

TEST(GameStateHardening, DestroyedStateLeavesNoListenerOnTheClock) {
  GameFixture f;
  f.game->start({"--test-mode"});
  // A second start() must not add a second listener, or each jump would be simulated twice.
  f.game->start({"--test-mode"});
  EXPECT_EQ(f.clock.time_jumped.listener_count(), 1u);
  // The fixture's clock outlives the game, so the game's destruction has to disconnect it.
  f.game.reset();
  EXPECT_EQ(f.clock.time_jumped.listener_count(), 0u);
  f.clock.advance(10.0);  // must not reach the freed state
}

TEST(GameStateHardening, ZoneSlotsOutsideTheRefugeNameNoZone) {
  GameFixture f;
  // The first key is too large for a 32-bit int, the second is negative and "x" is no number.
  // "Air" appears under "x" and "2", and only the latter counts.
  f.game->zones = {{"99999999999", "Feu"}, {"-1", "Eau"}, {"x", "Air"}, {"2", "Air"}};
  EXPECT_EQ(f.game->zone_slot_of("Feu"), -1);
  EXPECT_EQ(f.game->zone_slot_of("Eau"), -1);
  EXPECT_EQ(f.game->zone_slot_of("Air"), 2);
}
