// Checking a downloaded pack: verify() of the largest pack accepted (300 MiB), beside the
// system's sha256sum of the same file in the same run (target: within 1.2 x of it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/random.h"
#include "client/core/updater.h"

using namespace tolvary;

namespace {

// Writes the pack to a temporary file under a random name, then takes the expected digest from the
// sha256sum tool, so verify() is checked against an independent hash. The destructor removes the
// file.
struct BigPack {
  std::string path;
  std::string digest;
  BigPack() {
    path = (std::filesystem::temp_directory_path() / ("tolvary_bench_pack_" + random_hex(8) + ".zip"))
               .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    std::string block(1 << 20, '\0');
    for (int mib = 0; mib < 300; ++mib) {
      // The pattern shifts by one with each block: byte 2 is 62 in block 0 and 63 in block 1.
      for (size_t i = 0; i < block.size(); ++i) block[i] = char((i * 31 + size_t(mib)) & 0xff);
      std::fwrite(block.data(), 1, block.size(), f);
    }
    std::fclose(f);
    FILE* p = ::popen(("sha256sum '" + path + "'").c_str(), "r");
    // One byte more than the 64 hex digits read, zeroed, so the text is terminated. On a shorter
    // read digest stays empty.
    char hex[65] = {};
    if (p && std::fread(hex, 1, 64, p) == 64) digest = hex;
    if (p) ::pclose(p);
  }
  ~BigPack() { std::remove(path.c_str()); }
};

// Built on the first call and shared by both benchmarks, so the file is written once per run,
// outside their timed loops.
BigPack& pack() {
  static BigPack p;
  return p;
}

}  // namespace

static void BM_UpdaterVerify300MiB(benchmark::State& state) {
  const BigPack& p = pack();
  const int64_t size = int64_t(Updater::MAX_BYTES);
  for (auto _ : state) {
    const bool ok = Updater::verify(p.path, p.digest, size);
    if (!ok) state.SkipWithError("verify failed");
    benchmark::DoNotOptimize(ok);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * size);
}
BENCHMARK(BM_UpdaterVerify300MiB)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_Sha256sum300MiB(benchmark::State& state) {
  const BigPack& p = pack();
  const std::string cmd = "sha256sum '" + p.path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(cmd.c_str()) != 0) state.SkipWithError("sha256sum failed");
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(Updater::MAX_BYTES));
}
// Wall time is needed here because the hashing runs in a child process.
BENCHMARK(BM_Sha256sum300MiB)->Unit(benchmark::kMillisecond)->UseRealTime();
