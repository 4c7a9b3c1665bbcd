#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/paths.h"
#include "rules/core/game_state.h"

using namespace tolvary;

namespace {

// One simulation pass over a companion and 100 residents after a 24-hour absence. A needy
// household needs the refuge's care for hours: every boarded need starts below its level, two
// residents follow in the team, one in ten is still an egg.
void simulation_pass(benchmark::State& state, bool needy) {
  set_user_data_dir((std::filesystem::temp_directory_path() / "tolvary_bench").string());
  double t = 1767258000.0;
  Clock clock;
  clock.set_time_source([&] { return t; });
  clock.set_zone_source([] { return 0; });
  const GameTables tables = GameTables::load();
  for (auto _ : state) {
    state.PauseTiming();
    GameState game(clock, tables);
    game.persist = false;
    game.adopt("lumeli");
    const SpeciesData& sp = tables.species->ALL[0];
    for (int i = 0; i < 100; ++i) {
      const bool hatched = !needy || i % 10 != 0;
      auto c = std::make_shared<CreatureState>(CreatureState::create(sp, "local", t, hatched));
      c->location = "refuge";
      if (needy) {
        for (const Need n : {Need::HUNGER, Need::ENERGY, Need::HYGIENE, Need::HAPPINESS}) {
          c->need(n) = 5.0 + (i * 7 + static_cast<int>(n) * 13) % 40;
        }
        c->need(Need::HEALTH) = 30.0 + i % 30;
      }
      game.residents.push_back(c);
    }
    if (needy) game.team = {game.residents[1]->creature_uuid, game.residents[2]->creature_uuid};
    t += 24 * 3600.0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(game.simulate_now());
  }
  // An absolute goal: no floor to measure it against.
  state.counters["goal_us"] = 50;
}

}  // namespace

static void BM_SimulationPass100After24h(benchmark::State& state) {
  simulation_pass(state, false);
}
BENCHMARK(BM_SimulationPass100After24h)->Unit(benchmark::kMicrosecond);

static void BM_SimulationPass100After24hLowNeeds(benchmark::State& state) {
  simulation_pass(state, true);
}
BENCHMARK(BM_SimulationPass100After24hLowNeeds)->Unit(benchmark::kMicrosecond);
