#include <benchmark/benchmark.h>

#include <vector>

#include "rules/creature/creature_sim.h"

using namespace tolvary;

namespace {

constexpr double T0 = 1.7e9;
constexpr int HOUSEHOLD = 1000;

// A varied household: every stage, some asleep, sick, boarded or in the refuge.
std::vector<CreatureState> household(const SpeciesData& species) {
  std::vector<CreatureState> out;
  out.reserve(HOUSEHOLD);
  for (int i = 0; i < HOUSEHOLD; ++i) {
    CreatureState c = CreatureState::create(species, "local", T0 - (i % 200) * 3600.0, i % 7 != 0);
    c.last_simulated_utc = T0;
    c.need(Need::HUNGER) = 10.0 + i % 90;
    c.need(Need::HYGIENE) = 5.0 + (i * 7) % 95;
    c.need(Need::HEALTH) = 30.0 + (i * 13) % 70;
    c.is_sleeping = i % 3 == 0;
    c.sick = i % 11 == 0;
    if (i % 4 == 0) c.location = "refuge";
    c.genome = {{"loci", {{"couleur", {1, 2}}, {"taille", {0, 3}}}}};
    c.birth_record = {{"op_id", "breed-0123456789abcdef"}, {"ancestors", {{"a", 1}, {"b", 2}}}};
    c.learned_skills = {"saut", "roulade"};
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace

// 1,000 creatures brought up to date after a 7-day absence.
static void BM_CreatureSimulateWeekAway(benchmark::State& state) {
  SpeciesData species;
  const CreatureBalance balance;
  const std::vector<CreatureState> start = household(species);
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<CreatureState> creatures = start;
    state.ResumeTiming();
    for (size_t i = 0; i < creatures.size(); ++i) {
      const double boarding = i % 5 == 0 ? balance.boarding_level : 0.0;
      const double speed = i % 2 == 0 ? balance.incubation_parent_away_speed : 1.0;
      benchmark::DoNotOptimize(CreatureSim::simulate(creatures[i], species, balance,
                                                     T0 + 7 * 24 * 3600.0, false, speed, boarding));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CreatureSimulateWeekAway)->Unit(benchmark::kMicrosecond);

// 1,000 records written and read back.
static void BM_CreatureRecordRoundTrip(benchmark::State& state) {
  SpeciesData species;
  const std::vector<CreatureState> creatures = household(species);
  for (auto _ : state) {
    for (const auto& c : creatures) {
      CreatureState back = CreatureState::from_dict(c.to_dict());
      benchmark::DoNotOptimize(back);
    }
  }
}
BENCHMARK(BM_CreatureRecordRoundTrip)->Unit(benchmark::kMicrosecond);
