// The simulation pass and start-up seen from the outside: the order of every signal and save in
// one pass, the clock switches' passes, listeners that change the household mid-pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game_state_fixture.h"

using namespace tolvary;
using tolvary::testing::GameFixture;

namespace {

constexpr double H = 3600.0;

// Every signal of a pass, each with the number of saves done when it fired.
struct PassLog {
  std::vector<std::string> lines;
  void add(const GameFixture& f, const std::string& what) {
    lines.push_back(what + " @" + std::to_string(f.game->saves_done));
  }
};

}  // namespace

TEST(GameStatePassOrder, EverySignalAndSaveInItsPlace) {
  GameFixture f;
  f.balance->boarding_level = 0.0;  // boarders get the ordinary needs rules
  f.game->start({"--test-mode"});
  const CreaturePtr lead = f.game->companion;
  lead->nickname = "Chef";
  lead->need(Need::HUNGER) = 20.05;  // 6 per hour: below 20 after a minute
  lead->need(Need::HYGIENE) = 10.0;  // at risk: health falls 3 per hour
  lead->need(Need::HEALTH) = 40.01;
  lead->birth_utc = f.t + 30.0 - 12 * H;  // turns JUVENILE within the next minute

  const CreaturePtr member = f.add_resident();
  member->nickname = "Membre";
  member->need(Need::HUNGER) = 20.05;
  member->need(Need::HYGIENE) = 10.0;
  member->need(Need::HEALTH) = 40.01;
  f.game->team.push_back(member->creature_uuid);

  const CreaturePtr egg = f.add_resident(false);
  egg->nickname = "Oeuf";
  egg->birth_utc = f.t + 30.0;

  const CreaturePtr runaway = f.add_resident();
  runaway->nickname = "Fugueur";
  runaway->neglect_hours = 25.0;  // still 24 or more after a minute of recovery

  PassLog log;
  auto named = [&](const char* what) {
    return [&, what](const CreaturePtr& c) { log.add(f, std::string(what) + ":" + c->nickname); };
  };
  f.game->creature_hungry.connect(named("hungry"));
  f.game->creature_fell_sick.connect(named("sick"));
  f.game->creature_hatched.connect(named("hatched"));
  f.game->creature_fled.connect(named("fled"));
  f.game->team_changed.connect([&] { log.add(f, "team"); });
  f.game->residents_changed.connect([&] { log.add(f, "residents"); });
  f.game->companion_stage_changed.connect([&](Stage from, Stage to) {
    log.add(f,
            "stage:" + std::to_string(stage_index(from)) + ">" + std::to_string(stage_index(to)));
  });
  f.game->companion_changed.connect([&] { log.add(f, "changed"); });

  const int64_t s = f.game->saves_done;
  const auto at = [s](int extra) { return " @" + std::to_string(s + extra); };
  f.t += 60.0;
  const Json report = f.game->simulate_now();

  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "hungry:Chef" + at(0),
                           "sick:Chef" + at(0),  // the companion first
                           "hungry:Membre" + at(0),
                           "sick:Membre" + at(0),
                           "hatched:Oeuf" + at(1),  // saved before the signal
                           "fled:Fugueur" + at(1),  // flights after every resident
                           "residents" + at(2),     // saved before the signal
                           "stage:1>2" + at(2),     // signal, then save
                           "changed" + at(3),
                       }));
  EXPECT_EQ(report["old_stage"], 1);
  EXPECT_EQ(report["new_stage"], 2);
  EXPECT_DOUBLE_EQ(report["elapsed_s"].get<double>(), 60.0);
  ASSERT_EQ(f.game->lost.size(), 1u);
  EXPECT_EQ(f.game->lost[0].nickname, "Fugueur");
  EXPECT_EQ(f.game->lost[0].utc, f.t);
  EXPECT_EQ(f.game->team, std::vector<std::string>{member->creature_uuid});
}

TEST(GameStatePassOrder, BoardingLevelFollowsTheHabitat) {
  struct Case {
    const char* zone;  // element built in slot 0, "" for none
    bool member;
    double hunger;  // after 10 h offline from 60
  };
  const Case cases[] = {
      {"", false, 70.0},         // boarding_level
      {"Lumière", false, 95.0},  // a zone of its element: boarding_level_habitat
      {"Feu", false, 70.0},      // a zone of another element
      {"Lumière", true, 10.0},   // a team member is not boarded: 6 per hour, down to the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + (c.member ? " member" : " boarder"));
    GameFixture f;
    f.game->start({"--test-mode"});
    if (*c.zone) f.game->zones["0"] = c.zone;
    const CreaturePtr r = f.add_resident();
    r->need(Need::HUNGER) = 60.0;
    if (c.member) f.game->team.push_back(r->creature_uuid);
    f.t += 10 * H;
    f.game->simulate_now();
    EXPECT_DOUBLE_EQ(r->need(Need::HUNGER), c.hunger);
  }
}

TEST(GameStatePassOrder, ListenersThatChangeTheHouseholdMidPass) {
  GameFixture f;
  f.game->start({"--test-mode"});
  const CreaturePtr egg = f.add_resident(false);
  egg->birth_utc = f.t + 30.0;
  const CreaturePtr later = f.add_resident();
  const CreaturePtr lost_species = f.add_resident();
  lost_species->species_id = "disparu";  // no such species any more
  const double before = later->last_simulated_utc;
  // Hatching releases the next resident before the pass reaches it.
  f.game->creature_hatched.connect([&](const CreaturePtr&) {
    auto& rs = f.game->residents;
    rs.erase(std::find(rs.begin(), rs.end(), later));
  });
  f.t += 60.0;
  f.game->simulate_now();
  EXPECT_EQ(egg->life_stage, Stage::BABY);
  EXPECT_EQ(later->last_simulated_utc, before);  // skipped, not simulated
  EXPECT_EQ(lost_species->last_simulated_utc, before);
  EXPECT_NE(f.game->find_resident(lost_species->creature_uuid), nullptr);  // kept, only skipped
}

TEST(GameStateStartReview, ClockSwitchesSimulateAndSaveOnEveryJump) {
  struct Case {
    double local_hour;  // of the fixture's clock at start
    std::vector<std::string> switches;
    double offset;
    int jumps;
  };
  const Case cases[] = {
      {9.0, {}, 0.0, 0},
      {9.0, {"--advance-hours=10"}, 36000.0, 1},
      {7.0, {"--hour=7"}, 0.0, 1},  // a jump of 0 s still simulates and saves
      {9.0, {"--hour=10", "--advance-hours=2", "--hour=x"}, 3 * H, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches.empty() ? "none" : c.switches.front());
    GameFixture plain;  // the same start without the clock switches
    GameFixture f;
    f.t += (c.local_hour - 9.0) * H;
    plain.t = f.t;
    plain.game->start({"--test-mode"});
    std::vector<std::string> sw = {"--test-mode"};
    sw.insert(sw.end(), c.switches.begin(), c.switches.end());
    f.game->start(sw);
    EXPECT_EQ(f.clock.offset_seconds, c.offset);
    EXPECT_EQ(f.game->saves_done - plain.game->saves_done, c.jumps);
    EXPECT_EQ(f.game->companion->last_simulated_utc, f.t + c.offset);
  }
}

TEST(GameStateStartReview, PerPlayerInstancesRunNoLoopAndShareNothingButTables) {
  GameFixture f;
  GameState other(f.clock, f.game->tables);  // as the server makes one per player
  other.persist = false;
  ASSERT_TRUE(other.adopt("lumeli"));
  EXPECT_FALSE(f.game->has_companion());
  const int64_t saves = other.saves_done;
  const double at = other.companion->last_simulated_utc;
  f.t += 120.0;
  other.frame(60.0);
  other.on_pause();
  other.on_resume();
  other.on_close();
  EXPECT_EQ(other.saves_done, saves);
  EXPECT_EQ(other.companion->last_simulated_utc, at);
  EXPECT_EQ(other.tables.balance, f.game->tables.balance);
}
