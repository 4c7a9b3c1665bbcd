#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "rules/battle/battle_engine.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"

using namespace tolvary;

namespace {

constexpr int BATTLES = 1000;

CreatureState member(const std::string& species, const std::string& nickname, int experience) {
  CreatureState c;
  c.species_id = species;
  c.nickname = nickname;
  c.creature_uuid = nickname + "-uuid";
  c.life_stage = Stage::ADULT;
  c.experience = experience;
  c.need(Need::HEALTH) = 80.0;
  c.need(Need::TRUST) = 60.0;
  return c;
}

// A player who uses its moves in turn and sends the first member left after a knock-out.
std::string next_action(const BattleEngine& e, int step) {
  if (e.pending_switch) return "switch:" + std::to_string(e.alive_indices().front());
  const auto& moves = e.player().moves;
  if (step % 7 == 6 && !e.alive_indices().empty()) {
    return "switch:" + std::to_string(e.alive_indices().front());
  }
  if (moves.empty()) return "attack";
  return "move:" + moves[static_cast<size_t>(step) % moves.size()];
}

}  // namespace

// 1,000 trainer duels at rules 3 played to their end, each on its own seed, with the packaged
// species and moves: three members against a trainer's three creatures.
static void BM_BattleTrainerDuels(benchmark::State& state) {
  const auto catalog = SpeciesCatalog::load();
  const auto balance = CreatureBalance::load();
  const std::vector<CreatureState> team = {
      member("lumeli", "Lumi", 240), member("vulpyr", "Vulpi", 135), member("mochi", "Mochi", 60)};
  const std::vector<std::pair<std::string, int>> trainer = {
      {"brumousse", 6}, {"coassin", 6}, {"libelune", 7}};
  int64_t turns = 0;
  for (auto _ : state) {
    for (int i = 0; i < BATTLES; ++i) {
      auto e = BattleEngine::against_trainer(team, trainer, "Élio", *catalog, balance,
                                             static_cast<uint32_t>(i + 1));
      for (int step = 0; !e->is_over() && step < 500; ++step) {
        benchmark::DoNotOptimize(e->play_turn(next_action(*e, step)));
      }
      turns += e->turn;
    }
  }
  state.counters["turns_per_battle"] =
      benchmark::Counter(static_cast<double>(turns) / BATTLES, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BattleTrainerDuels)->Unit(benchmark::kMillisecond)->Repetitions(5);
