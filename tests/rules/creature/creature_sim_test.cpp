/*
 * Checks the rules of a creature's life by simulating single creatures with hand-set needs and
 * comparing the exact results: decay and rest, health, sickness and neglect, stages, boarding,
 * remedies and care. simulate() covers the time between last_simulated_utc and the given moment
 * and then moves that mark, so a second call on the same creature carries on from the first. Gaps
 * above 120 seconds count as offline and follow other rules for energy and sleep. The expected
 * numbers rest on the default rates of SpeciesData and CreatureBalance, so changing a default
 * means working them out again.
 */
#include <gtest/gtest.h>

#include "rules/creature/creature_sim.h"

using namespace tolvary;

namespace {

// Sums of T and whole seconds are exact in a double, which is why many time checks can use plain
// equality.
constexpr double T = 1.0e9;
constexpr double H = 3600.0;

// Each test gets its own fixture, so a test may change the species' rates without affecting the
// next.
struct SimTest : ::testing::Test {
  SpeciesData species;  // defaults: hunger 6, hygiene 3, happiness 4, energy 10 per hour
  CreatureBalance balance;

  SimTest() {
    species.species_id = "lumeli";
    species.display_name = "Lumeli";
  }
  // Hatched at T, with the needs that decay at 80, trust at 20 and health at 100; the sums in the
  // tests start from these.
  CreatureState baby() {
    CreatureState c = CreatureState::create(species, "local", T, true);
    c.nickname = "Pépin";
    return c;
  }
  // Laid at T and due to hatch two hours later. It has no nickname of its own, so tests that check
  // a message set one.
  CreatureState egg() { return CreatureState::create(species, "local", T, false); }
};

}  // namespace

TEST_F(SimTest, NoTimePassedChangesNothing) {
  CreatureState c = baby();
  c.need(Need::HUNGER) = 50;
  // The second moment lies before the last simulation, as after a clock set back. The mark must
  // not move back with it, or the same 500 seconds would be lived twice.
  for (double now : {T, T - 500}) {
    const SimulationReport r = CreatureSim::simulate(c, species, balance, now);
    EXPECT_EQ(r.elapsed_s, 0.0);
    EXPECT_EQ(r.applied_hours, 0.0);
    EXPECT_FALSE(r.offline);
    EXPECT_EQ(r.old_stage, Stage::BABY);
    EXPECT_EQ(r.new_stage, Stage::BABY);
  }
  EXPECT_EQ(c.last_simulated_utc, T);
  EXPECT_EQ(c.need(Need::HUNGER), 50.0);
}

TEST_F(SimTest, OfflineBoundaryIs120Seconds) {
  CreatureState online = baby();
  // Exactly 120 seconds still counts as online; the next case, one second longer, is offline.
  const SimulationReport a = CreatureSim::simulate(online, species, balance, T + 120);
  EXPECT_FALSE(a.offline);
  EXPECT_DOUBLE_EQ(a.applied_hours, 120 / H);
  EXPECT_DOUBLE_EQ(online.need(Need::ENERGY), 80 - 10 * 120 / H);  // awake online: energy decays
  EXPECT_EQ(online.last_simulated_utc, T + 120);

  CreatureState offline = baby();
  // Put to sleep on purpose: an offline gap ends awake whatever the state before it.
  offline.is_sleeping = true;
  const SimulationReport b = CreatureSim::simulate(offline, species, balance, T + 121);
  EXPECT_TRUE(b.offline);
  EXPECT_DOUBLE_EQ(b.elapsed_s, 121);
  EXPECT_DOUBLE_EQ(offline.need(Need::ENERGY), 80 + 20 * 121 / H);  // offline rests
  EXPECT_FALSE(offline.is_sleeping);                    // and ends awake
  // The dictionary gives the stages as numbers, and the elapsed time in seconds beside the applied
  // time in hours.
  EXPECT_EQ(b.to_dict(), (Json{{"elapsed_s", 121.0},
                               {"applied_hours", 121 / H},
                               {"offline", true},
                               {"old_stage", 1},
                               {"new_stage", 1}}));
}

TEST_F(SimTest, OfflineTenHoursRestsInHourSteps) {
  CreatureState c = baby();
  c.need(Need::ENERGY) = 10;
  const SimulationReport r = CreatureSim::simulate(c, species, balance, T + 10 * H);
  EXPECT_DOUBLE_EQ(r.applied_hours, 10);
  // Ten hours at 20 would lead from 10 to 210; energy stops at 100.
  EXPECT_DOUBLE_EQ(c.need(Need::ENERGY), 100);    // 10 + 20 per hour, clamped
  EXPECT_DOUBLE_EQ(c.need(Need::HYGIENE), 50);    // 80 - 3 x 10
  EXPECT_DOUBLE_EQ(c.need(Need::HAPPINESS), 40);  // 80 - 4 x 10
  EXPECT_DOUBLE_EQ(c.need(Need::HUNGER), 20);     // 80 - 6 x 10
  EXPECT_FALSE(c.is_sleeping);

  CreatureState refuge = baby();
  refuge.need(Need::ENERGY) = 10;
  refuge.location = "refuge";
  // One and a half hours checks that a gap need not be made of whole steps: 10 + 60 = 70, where
  // the normal rest would give 40.
  CreatureSim::simulate(refuge, species, balance, T + 1.5 * H);
  EXPECT_DOUBLE_EQ(refuge.need(Need::ENERGY), 10 + 20 * 1.5 * 2);  // refuge rest multiplier
}

TEST_F(SimTest, NeedsCapAt24HoursWhileGrowthUsesTheWholeGap) {
  // Only hunger decays here, and slowly: without the cap, 72 hours would take it down to its floor
  // and hide how many hours were applied.
  species.needs_decay_per_hour = {{"hunger", 1.0}};
  CreatureState c = baby();
  const SimulationReport r = CreatureSim::simulate(c, species, balance, T + 72 * H);
  EXPECT_TRUE(r.offline);
  EXPECT_DOUBLE_EQ(r.elapsed_s, 72 * H);
  EXPECT_DOUBLE_EQ(r.applied_hours, 24);
  EXPECT_DOUBLE_EQ(c.need(Need::HUNGER), 80 - 24);
  // Age 72 h: baby ends at 12 h, juvenile at 72 h.
  EXPECT_EQ(r.old_stage, Stage::BABY);
  EXPECT_EQ(r.new_stage, Stage::ADOLESCENT);
  EXPECT_EQ(c.life_stage, Stage::ADOLESCENT);
  // A stage that was passed through during the gap still gets its entry, dated to the moment it
  // began and not to the moment of the simulation.
  EXPECT_EQ(c.evolution_history,
            (std::vector<EvolutionEntry>{{1, T}, {2, T + 12 * H}, {3, T + 72 * H}}));
  EXPECT_EQ(c.last_simulated_utc, T + 72 * H);
}

TEST_F(SimTest, EggHatchesWithOneEntryAndKeepsItsNeeds) {
  CreatureState c = egg();
  c.need(Need::HUNGER) = 33;
  // The gap runs one hour past hatching, and that hour costs nothing: needs start to decay with
  // the next simulation.
  const SimulationReport r = CreatureSim::simulate(c, species, balance, T + 3 * H);
  EXPECT_EQ(r.old_stage, Stage::EGG);
  EXPECT_EQ(r.new_stage, Stage::BABY);
  EXPECT_EQ(c.evolution_history, (std::vector<EvolutionEntry>{{0, T}, {1, T + 2 * H}}));
  EXPECT_EQ(c.need(Need::HUNGER), 33.0);
  EXPECT_EQ(c.need(Need::ENERGY), 80.0);
  EXPECT_EQ(c.need(Need::HEALTH), 100.0);
}

TEST_F(SimTest, EggSlowDownUsesTheWholeGap) {
  CreatureState one_hour = egg();
  CreatureSim::simulate(one_hour, species, balance, T + H, false, 0.5);
  // One hour at half speed loses 1800 seconds of progress, and the birth moves later by that much.
  EXPECT_DOUBLE_EQ(one_hour.birth_utc, T + 2 * H + 1800);
  EXPECT_EQ(one_hour.life_stage, Stage::EGG);

  // Three days at half speed: hatching put off by 36 h (not the 24 h cap), then 34 h of age.
  CreatureState long_gap = egg();
  CreatureSim::simulate(long_gap, species, balance, T + 72 * H, false, 0.5);
  EXPECT_DOUBLE_EQ(long_gap.birth_utc, T + 38 * H);
  EXPECT_EQ(long_gap.life_stage, Stage::JUVENILE);
  // The juvenile stage follows the moved birth: 38 + 12 = 50 hours. The adolescent stage would
  // begin only at 110, after the end of the gap.
  EXPECT_EQ(long_gap.evolution_history,
            (std::vector<EvolutionEntry>{{0, T}, {1, T + 38 * H}, {2, T + 50 * H}}));

  // Speeds outside 0..1 are clamped: negative stops hatching time, above 1 changes nothing.
  CreatureState stopped = egg();
  CreatureSim::simulate(stopped, species, balance, T + H, false, -3);
  // Clamped to 0, the whole hour is lost: hatching moves from two hours to three.
  EXPECT_DOUBLE_EQ(stopped.birth_utc, T + 3 * H);
  CreatureState fast = egg();
  CreatureSim::simulate(fast, species, balance, T + H, false, 4);
  EXPECT_DOUBLE_EQ(fast.birth_utc, T + 2 * H);

  // A hatched creature's birth never moves.
  CreatureState b = baby();
  CreatureSim::simulate(b, species, balance, T + H, false, 0.5);
  EXPECT_EQ(b.birth_utc, T);
}

// A floor limits what decay can take and is no minimum: hygiene at 4 stays at 4 and is not lifted
// to 10.
TEST_F(SimTest, FloorsStopDecayButNeverRaise) {
  CreatureState c = baby();
  c.need(Need::HUNGER) = 12;
  c.need(Need::HYGIENE) = 4;  // already below its floor of 10
  c.need(Need::HAPPINESS) = 10;
  c.need(Need::ENERGY) = 8;
  CreatureSim::simulate(c, species, balance, T + 100);  // online, awake: energy decays
  CreatureSim::simulate(c, species, balance, T + 10 * H);
  EXPECT_EQ(c.need(Need::HUNGER), 10.0);
  EXPECT_EQ(c.need(Need::HYGIENE), 4.0);
  EXPECT_EQ(c.need(Need::HAPPINESS), 10.0);

  CreatureState tired = baby();
  tired.need(Need::ENERGY) = 5.2;  // 100 s awake online costs 0.28
  CreatureSim::simulate(tired, species, balance, T + 100);
  // 5.2 - 0.28 would be 4.92, so the floor of 5 holds. That is also below the line for falling
  // asleep by day.
  EXPECT_EQ(tired.need(Need::ENERGY), 5.0);
  EXPECT_TRUE(tired.is_sleeping);
}

// Each step first judges health by the needs it starts with and only then lets them decay. Judged
// the other way round, the first step would already see hunger 19, and health would end at 30
// instead of 35.
TEST_F(SimTest, RiskIsJudgedBeforeDecay) {
  CreatureState c = baby();
  c.need(Need::HUNGER) = 25;
  c.need(Need::HYGIENE) = 50;
  c.need(Need::HEALTH) = 60;
  CreatureSim::simulate(c, species, balance, T + 10 * H);
  // Step 1 starts at hunger 25: health +2; hunger is then 19, so 9 steps of -3.
  EXPECT_DOUBLE_EQ(c.need(Need::HEALTH), 62 - 27);
  EXPECT_TRUE(c.sick);  // fell below 40

  CreatureState floor = baby();
  floor.need(Need::HUNGER) = 5;
  floor.need(Need::HEALTH) = 40;
  CreatureSim::simulate(floor, species, balance, T + 10 * H);
  // Ten steps of -3 would leave 10; health stops at its floor of 30, so neglect alone does not
  // kill.
  EXPECT_EQ(floor.need(Need::HEALTH), 30.0);
}

TEST_F(SimTest, SicknessNeglectAndFlight) {
  // Hunger and hygiene are both low, yet a step costs 3 health, not 6: two risks do not add up.
  CreatureState c = baby();
  c.need(Need::HUNGER) = 10;
  c.need(Need::HYGIENE) = 10;
  c.need(Need::HEALTH) = 45;
  CreatureSim::simulate(c, species, balance, T + 10 * H);
  EXPECT_TRUE(c.sick);
  EXPECT_EQ(c.need(Need::HEALTH), 30.0);
  // Sick from the second step (45 -> 42 -> 39): 9 sick steps while hungry.
  EXPECT_DOUBLE_EQ(c.neglect_hours, 9);
  EXPECT_FALSE(CreatureSim::should_flee(c, balance));
  // The limit itself already counts: at 24 hours the creature flees, at 9 it does not.
  c.neglect_hours = 24;
  EXPECT_TRUE(CreatureSim::should_flee(c, balance));
  CreatureState e = egg();
  // An egg stays, however large the number.
  e.neglect_hours = 100;
  EXPECT_FALSE(CreatureSim::should_flee(e, balance));

  // Fed and clean again: health climbs back, the cure comes at 75, neglect is forgiven.
  c.need(Need::HUNGER) = 100;
  c.need(Need::HYGIENE) = 100;
  c.neglect_hours = 5;
  c.need(Need::HEALTH) = 73;
  // Without decay both needs stay at 100 for the one-hour step, which adds 2 to health and takes 2
  // off neglect: 73 becomes 75 and 5 becomes 3.
  species.needs_decay_per_hour = {};
  CreatureSim::simulate(c, species, balance, T + 11 * H);
  EXPECT_EQ(c.need(Need::HEALTH), 75.0);
  EXPECT_FALSE(c.sick);
  EXPECT_EQ(c.neglect_hours, 3.0);
}

TEST_F(SimTest, SleepAndWakeRules) {
  // energy is the level wanted at the end of the step, when sleep is decided, not the level at its
  // start.
  struct Case {
    const char* what;
    bool sleeping;
    double energy;
    bool night;
    bool want_sleeping;
  };
  // 1 s online: energy moves by tiny amounts only.
  const Case cases[] = {
      {"tired by day falls asleep", false, 15.0, false, true},
      {"awake by day above the line", false, 16.0, false, false},
      {"sleeper wakes by day at 90", true, 90.0, false, false},
      {"sleeper keeps sleeping by day at 89", true, 89.0, false, true},
      {"sleeper stays asleep at night", true, 100.0, true, true},
      {"night sleep at 75", false, 75.0, true, true},
      {"night awake at 76", false, 76.0, true, false},
  };
  // By day a creature falls asleep at 15 and wakes at 90, so between the two it keeps the state it
  // has and does not flicker. At night the line for falling asleep rises to 75, and a full sleeper
  // sleeps on.
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    CreatureState c = baby();
    c.is_sleeping = k.sleeping;
    c.need(Need::ENERGY) = k.energy;
    // Sleepers recover, so aim the gap to land on the wanted energy: recovery 20/h, decay 10/h.
    const double gap = 1.0;
    // Starts the energy off by what one second will change: a sleeper a little lower, a waking
    // creature a little higher.
    c.need(Need::ENERGY) -= k.sleeping ? 20 * gap / H : -10 * gap / H;
    CreatureSim::simulate(c, species, balance, T + gap, k.night);
    EXPECT_NEAR(c.need(Need::ENERGY), k.energy, 1e-9);
    EXPECT_EQ(c.is_sleeping, k.want_sleeping);
  }

  CreatureState awake = baby();
  CreatureSim::simulate(awake, species, balance, T + 100);
  EXPECT_DOUBLE_EQ(awake.need(Need::ENERGY), 80 - 10 * 100 / H);
  CreatureState asleep = baby();
  asleep.is_sleeping = true;
  CreatureSim::simulate(asleep, species, balance, T + 100);
  EXPECT_DOUBLE_EQ(asleep.need(Need::ENERGY), 80 + 20 * 100 / H);
}

TEST_F(SimTest, StageChangeWakesARestedSleeper) {
  CreatureState c = baby();
  // The mark sits one minute before the change of stage. The gap thus stays online, so the wake-up
  // cannot come from the offline rule.
  c.last_simulated_utc = T + 12 * H - 60;
  c.is_sleeping = true;
  c.need(Need::ENERGY) = 50;
  // It is night, and 50 is below the night line of 75, so only the change of stage can explain why
  // the creature is awake.
  CreatureSim::simulate(c, species, balance, T + 12 * H, true);
  EXPECT_EQ(c.life_stage, Stage::JUVENILE);
  EXPECT_FALSE(c.is_sleeping);

  CreatureState tired = baby();
  tired.last_simulated_utc = T + 12 * H - 60;
  tired.is_sleeping = true;
  // Too tired to be woken: at 10 the energy is under the daytime line, and the sleeper sleeps
  // through its change of stage.
  tired.need(Need::ENERGY) = 10;
  CreatureSim::simulate(tired, species, balance, T + 12 * H, true);
  EXPECT_EQ(tired.life_stage, Stage::JUVENILE);
  EXPECT_TRUE(tired.is_sleeping);
}

TEST_F(SimTest, BoardingRaisesNeedsTowardsTheLevel) {
  CreatureState c = baby();
  c.need(Need::HUNGER) = 60;
  c.need(Need::HYGIENE) = 90;
  c.need(Need::HAPPINESS) = 5;
  c.need(Need::ENERGY) = 69;
  c.need(Need::HEALTH) = 50;
  c.need(Need::TRUST) = 10;
  c.sick = true;
  c.neglect_hours = 7;
  // The last argument is the boarding level. A short online gap comes first and a long offline one
  // next, so both kinds are covered on the same creature.
  CreatureSim::simulate(c, species, balance, T + 100, false, 1.0, 70.0);
  EXPECT_EQ(c.neglect_hours, 0.0);  // every boarding step clears neglect
  EXPECT_TRUE(c.sick);
  CreatureSim::simulate(c, species, balance, T + 10 * H, false, 1.0, 70.0);
  EXPECT_EQ(c.need(Need::HUNGER), 70.0);   // 12 per hour, never past the level
  EXPECT_EQ(c.need(Need::HYGIENE), 90.0);  // above the level: left alone, no decay
  // The longest way up: from 5 to 70 at 12 per hour takes about five and a half hours, well within
  // the ten.
  EXPECT_EQ(c.need(Need::HAPPINESS), 70.0);
  EXPECT_EQ(c.need(Need::ENERGY), 70.0);
  EXPECT_EQ(c.need(Need::HEALTH), 70.0);
  // Trust is not a need that boarding looks after, so it stays at 10.
  EXPECT_EQ(c.need(Need::TRUST), 10.0);
  EXPECT_TRUE(c.sick);  // 70 is below the cure line of 75

  CreatureState h = baby();
  h.need(Need::HEALTH) = 70;
  h.sick = true;
  h.need(Need::HUNGER) = 60;
  // Half an hour at 12 per hour adds 6 to hunger and to health; 70 + 6 passes the cure line of 75.
  CreatureSim::simulate(h, species, balance, T + H / 2, false, 1.0, 95.0);
  EXPECT_DOUBLE_EQ(h.need(Need::HUNGER), 66);
  EXPECT_DOUBLE_EQ(h.need(Need::HEALTH), 76);
  EXPECT_FALSE(h.sick);  // cured once health reaches 75
}

TEST_F(SimTest, RemedyRefusalsAndCure) {
  CreatureState e = egg();
  // A refusal comes back as the text to show, and the empty string means that the remedy was
  // given.
  EXPECT_EQ(CreatureSim::apply_remedy(e, balance), "Un œuf n'a pas besoin de remède.");

  CreatureState fit = baby();
  EXPECT_EQ(CreatureSim::apply_remedy(fit, balance), "Pépin est en pleine forme.");

  CreatureState sick = baby();
  sick.need(Need::HEALTH) = 95;
  sick.sick = true;
  sick.neglect_hours = 12;
  EXPECT_EQ(CreatureSim::apply_remedy(sick, balance), "");
  EXPECT_EQ(sick.need(Need::HEALTH), 100.0);
  EXPECT_FALSE(sick.sick);
  EXPECT_EQ(sick.neglect_hours, 0.0);

  CreatureState weak = baby();
  // Not sick, but low health is reason enough: 35 + 40 = 75.
  weak.need(Need::HEALTH) = 35;
  EXPECT_EQ(CreatureSim::apply_remedy(weak, balance), "");
  EXPECT_EQ(weak.need(Need::HEALTH), 75.0);
}

TEST_F(SimTest, LevelCurve) {
  // The values sit on both sides of each threshold. Level n begins at 15 x (n - 1)²: 15 for level
  // 2, 60 for level 3 and 12615 for level 30, the last one. Negative experience gives level 1, and
  // the largest integer must not overflow on its way to 30.
  const std::pair<int64_t, int> cases[] = {{-5, 1},       {0, 1},         {14, 1},     {15, 2},
                                           {59, 2},       {60, 3},        {12614, 29}, {12615, 30},
                                           {1000000, 30}, {INT64_MAX, 30}};
  for (const auto& [xp, level] : cases) {
    EXPECT_EQ(CreatureSim::level_for(xp, balance), level) << xp;
  }
  CreatureBalance zero_step;
  // A step of 0 must not end in a division by zero: no experience stays at level 1, and any above
  // it reaches the top.
  zero_step.level_xp_step = 0;
  EXPECT_EQ(CreatureSim::level_for(0, zero_step), 1);
  EXPECT_EQ(CreatureSim::level_for(5, zero_step), 30);
}

TEST_F(SimTest, CareRefusals) {
  CreatureState e = egg();
  e.nickname = "Noisette";
  CreatureState sleeper = baby();
  sleeper.is_sleeping = true;
  CreatureState tired = baby();
  tired.need(Need::ENERGY) = 14.9;
  CreatureState fine = baby();
  fine.need(Need::ENERGY) = 15.0;
  struct Case {
    const CreatureState* c;
    const char* action;
    const char* want;
  };
  // The order of the checks shows in the egg's first line: an unknown action is reported before
  // the egg is. Sleep and tiredness block play but not feeding, cleaning or soothing, and play is
  // allowed from exactly 15 energy.
  const Case cases[] = {
      {&fine, "dance", "Action inconnue."},
      {&e, "dance", "Action inconnue."},
      {&e, "feed", "Noisette est encore dans son œuf."},
      {&sleeper, "play", "Pépin dort. Laisse-le se reposer."},
      {&tired, "play", "Pépin est trop fatigué pour jouer."},
      {&fine, "play", ""},
      {&sleeper, "feed", ""},
      {&sleeper, "clean", ""},
      {&sleeper, "soothe", ""},
      {&tired, "soothe", ""},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(CreatureSim::action_block_reason(*k.c, k.action, balance), k.want) << k.action;
  }

  CreatureBalance no_clean;
  // The effects table decides which actions exist: without its entry, "clean" is as unknown as
  // "dance", and hygiene stays as it was.
  no_clean.action_effects.erase("clean");
  CreatureState c = baby();
  EXPECT_EQ(CreatureSim::apply_action(c, "clean", no_clean), "Action inconnue.");
  EXPECT_EQ(c.need(Need::HYGIENE), 80.0);
}

TEST_F(SimTest, CareEffects) {
  CreatureState sleeper = baby();
  sleeper.is_sleeping = true;
  EXPECT_EQ(CreatureSim::apply_action(sleeper, "feed", balance), "");
  // Feeding is allowed during sleep, but it ends it.
  EXPECT_FALSE(sleeper.is_sleeping);
  EXPECT_EQ(sleeper.need(Need::HUNGER), 100.0);  // 80 + 30, clamped
  EXPECT_EQ(sleeper.need(Need::HAPPINESS), 83.0);
  EXPECT_EQ(sleeper.need(Need::TRUST), 21.0);

  CreatureState p = baby();
  p.need(Need::HAPPINESS) = 50;
  // The scale applies to gains only; costs are charged in full, so a better effect does not tire
  // the creature more.
  EXPECT_EQ(CreatureSim::apply_action(p, "play", balance, 1.5), "");
  EXPECT_EQ(p.need(Need::HAPPINESS), 80.0);  // +20 x 1.5
  EXPECT_EQ(p.need(Need::ENERGY), 70.0);     // -10 unscaled
  EXPECT_EQ(p.need(Need::HUNGER), 76.0);     // -4 unscaled
  EXPECT_EQ(p.need(Need::TRUST), 23.0);      // +2 x 1.5
  EXPECT_FALSE(p.is_sleeping);

  // A negative effect stops at the floor, and lifts a need already below it to the floor.
  CreatureState low = baby();
  low.need(Need::ENERGY) = 20;
  low.need(Need::HUNGER) = 12;
  EXPECT_EQ(CreatureSim::apply_action(low, "play", balance), "");
  EXPECT_EQ(low.need(Need::HUNGER), 10.0);
  EXPECT_EQ(low.need(Need::ENERGY), 10.0);
  low.need(Need::HUNGER) = 2;
  // The play before this took energy from 20 to 10, below the 15 needed, so the refusal leaves
  // hunger at 2 for the next attempt.
  EXPECT_EQ(CreatureSim::apply_action(low, "play", balance), "Pépin est trop fatigué pour jouer.");
  low.need(Need::ENERGY) = 15;
  EXPECT_EQ(CreatureSim::apply_action(low, "play", balance), "");
  // Here care differs from simulated decay: a cost applied to a need below its floor lifts it to
  // the floor, from 2 to 10, while simulate() leaves such a need where it is.
  EXPECT_EQ(low.need(Need::HUNGER), 10.0);
  EXPECT_EQ(low.need(Need::ENERGY), 5.0);

  // A negative scale gives nothing rather than taking: the floors still hold.
  CreatureState odd = baby();
  odd.need(Need::HAPPINESS) = 12;
  EXPECT_EQ(CreatureSim::apply_action(odd, "play", balance, -3.0), "");
  EXPECT_EQ(odd.need(Need::HAPPINESS), 12.0);
  EXPECT_EQ(odd.need(Need::TRUST), 20.0);
  EXPECT_EQ(odd.need(Need::ENERGY), 70.0);

  // A refused action changes nothing.
  CreatureState e = egg();
  // The whole record is compared, so a refusal that touched any saved field would show.
  const Json before = e.to_dict();
  EXPECT_NE(CreatureSim::apply_action(e, "feed", balance), "");
  EXPECT_EQ(e.to_dict(), before);
}

TEST_F(SimTest, StageAtAndStageStarts) {
  CreatureState c = egg();  // laid at T, hatches at T + 2 h
  // A stage includes its first second and ends just before the next one starts. The starts add up
  // from hatching at 2 hours: 12 more make 14, 60 more make 74 and 96 more make 170. There is no
  // stage after adult, however late the moment.
  const struct {
    double at;
    Stage want;
  } ages[] = {{T, Stage::EGG},
              {T + 2 * H - 1, Stage::EGG},
              {T + 2 * H, Stage::BABY},
              {T + 14 * H, Stage::JUVENILE},
              {T + 74 * H - 1, Stage::JUVENILE},
              {T + 74 * H, Stage::ADOLESCENT},
              {T + 170 * H, Stage::ADULT},
              {T + 1e7 * H, Stage::ADULT}};
  for (const auto& a : ages) EXPECT_EQ(CreatureSim::stage_at(c, species, a.at), a.want) << a.at;
  // The egg stage starts at the laying time; the later ones are counted from the birth, so they
  // move with it when hatching is slowed down.
  EXPECT_EQ(CreatureSim::stage_start_utc(c, species, Stage::EGG), T);
  EXPECT_EQ(CreatureSim::stage_start_utc(c, species, Stage::BABY), T + 2 * H);
  EXPECT_EQ(CreatureSim::stage_start_utc(c, species, Stage::JUVENILE), T + 14 * H);
  EXPECT_EQ(CreatureSim::stage_start_utc(c, species, Stage::ADOLESCENT), T + 74 * H);
  EXPECT_EQ(CreatureSim::stage_start_utc(c, species, Stage::ADULT), T + 170 * H);
}
