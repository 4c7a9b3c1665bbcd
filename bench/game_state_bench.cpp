#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/paths.h"
#include "rules/core/game_state.h"

using namespace tolvary;

// One simulation pass over a companion and 100 residents after a 24-hour absence.
static void BM_SimulationPass100After24h(benchmark::State& state) {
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
      auto c = std::make_shared<CreatureState>(CreatureState::create(sp, "local", t, true));
      c->location = "refuge";
      game.residents.push_back(c);
    }
    t += 24 * 3600.0;
    state.ResumeTiming();
    benchmark::DoNotOptimize(game.simulate_now());
  }
}
BENCHMARK(BM_SimulationPass100After24h)->Unit(benchmark::kMicrosecond);
