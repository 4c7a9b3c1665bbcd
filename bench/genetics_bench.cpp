/*
 * Times batches of 100,000 crosses; parents and seeds stay fixed, so each iteration repeats the
 * same work, and summing the mutation counts gives the crosses a result that is used.
 */
#include <benchmark/benchmark.h>

#include "rules/genetics/genetics.h"

using namespace tolvary;

// 100,000 crosses of two fixed parents, one seed each.
static void BM_Cross100k(benchmark::State& state) {
  const Genome a = Genetics::random_genome(nullptr, 1);
  const Genome b = Genetics::random_genome(nullptr, 2);
  for (auto _ : state) {
    size_t mutations = 0;
    for (int64_t seed = 1; seed <= 100000; ++seed) {
      mutations += Genetics::cross(a, b, seed).mutations.size();
    }
    benchmark::DoNotOptimize(mutations);
  }
}
BENCHMARK(BM_Cross100k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
