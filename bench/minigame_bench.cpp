#include <benchmark/benchmark.h>

#include "rules/minigame/minigame_sim.h"

using namespace tolvary;

// The lily-pad maximum runs the frog over the whole pond: the costliest finish check.
static void BM_MaxScoreNenuphars(benchmark::State& state) {
  uint32_t seed = 1;
  for (auto _ : state) benchmark::DoNotOptimize(MinigameSim::max_score("nenuphars", seed++, 30.0));
}
BENCHMARK(BM_MaxScoreNenuphars)->Unit(benchmark::kMicrosecond);
