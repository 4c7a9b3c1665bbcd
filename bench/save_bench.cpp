/*
 * Measures encoding, decoding and loading a save of 100 creatures. The household is built once per
 * benchmark run, outside the timed work, and written to a folder under the system's temporary
 * directory. Encoding and decoding each run beside a plain JSON counterpart, while the disk
 * benchmark loads the file that the household's constructor wrote.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/paths.h"
#include "beside_floor.h"
#include "rules/core/game_state.h"
#include "rules/core/save_codec.h"
#include "rules/genetics/genetics.h"

using namespace tolvary;

namespace {

// A saved game: the companion and 99 residents with genomes, all of the first species.
struct SavedHousehold {
  double t = 1767258000.0;
  Clock clock;
  GameTables tables = GameTables::load();
  std::unique_ptr<GameState> game;

  SavedHousehold() {
    set_user_data_dir((std::filesystem::temp_directory_path() / "tolvary_save_bench").string());
    // The time source captures this, so the household must stay where it was built: a copied or
    // moved one would still read the first object's t.
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, tables);
    game->adopt("lumeli");
    const SpeciesData& sp = tables.species->ALL[0];
    for (int i = 0; i < 99; ++i) {
      auto c = std::make_shared<CreatureState>(CreatureState::create(sp, "local", t, true));
      c->genome = Genetics::random_genome(&sp, i);
      c->location = "refuge";
      game->residents.push_back(c);
    }
    game->save_game();
  }
};

}  // namespace

// Writing the save beside nlohmann's dump of the same document as a tree.
static void BM_SaveEncode100Creatures(benchmark::State& state) {
  SavedHousehold h;
  // The tree is parsed once, ahead of the measurement, so the floor pays for writing only.
  const Json doc = *parse_json(h.game->export_save_text());
  bench::run_beside_floor(
      state, [&] { benchmark::DoNotOptimize(h.game->export_save_text()); },
      [&] { benchmark::DoNotOptimize(save_text(doc)); }, 1.5);
}
// With manual time the library counts only what is handed to SetIterationTime, not the whole loop.
BENCHMARK(BM_SaveEncode100Creatures)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Reading the save beside nlohmann's parse of the same text.
static void BM_SaveDecode100Creatures(benchmark::State& state) {
  SavedHousehold h;
  const std::string text = h.game->export_save_text();
  bench::run_beside_floor(
      state, [&] { benchmark::DoNotOptimize(SaveCodec::decode(text)); },
      [&] { benchmark::DoNotOptimize(Json::parse(text, nullptr, false)); }, 1.3);
}
BENCHMARK(BM_SaveDecode100Creatures)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_LoadGame100CreaturesFromDisk(benchmark::State& state) {
  SavedHousehold h;
  GameState game(h.clock, h.tables);
  for (auto _ : state) {
    if (!game.load_game()) state.SkipWithError("the save did not load");
  }
}
BENCHMARK(BM_LoadGame100CreaturesFromDisk)->Unit(benchmark::kMicrosecond);
