// The whole assets tree is drawn in every clean build: keep it well under 10 s.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/random.h"
#include "gen_assets/generator.h"

namespace {

void BM_GenerateAssetsTree(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("tolvary_bench_" + tolvary::random_hex(8));
  size_t files = 0;
  for (auto _ : state) {
    const auto result =
        tolvary::gen::generate_all(TOLVARY_RESOURCE_DIR, dir.string(), TOLVARY_BENCH_FONT);
    files = result.written.size();
    benchmark::DoNotOptimize(files);
  }
  state.counters["files"] = static_cast<double>(files);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GenerateAssetsTree)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
