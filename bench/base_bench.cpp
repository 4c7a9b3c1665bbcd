#include <benchmark/benchmark.h>

#include "base/hash.h"
#include "base/rng.h"

using namespace tolvary;

static void BM_HashText(benchmark::State& state) {
  uint32_t acc = 0;
  for (auto _ : state) acc ^= hash_text("GouttelinPluie|20456");
  benchmark::DoNotOptimize(acc);
}
BENCHMARK(BM_HashText);

static void BM_RngReal(benchmark::State& state) {
  Rng r(1);
  double acc = 0;
  for (auto _ : state) acc += r.randf();
  benchmark::DoNotOptimize(acc);
}
BENCHMARK(BM_RngReal);
