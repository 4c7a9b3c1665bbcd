/*
 * Turns a species and its creature's stage, trust and level into the numbers a battle works with,
 * and answers the table questions about types, statuses and priorities. One factor built from
 * stage and level scales all four stats, and the clamped level also decides the known moves. The
 * lookups keep no state and fall back to a neutral value for unknown keys.
 */
#include "rules/battle/fighter.h"

#include <algorithm>
#include <cmath>

#include "rules/battle/battle_engine.h"

namespace tolvary {

bool Fighter::has_type(const std::string& type) const {
  return std::find(types.begin(), types.end(), type) != types.end();
}

Fighter BattleEngine::make_fighter(const SpeciesData& species, Stage stage, double trust,
                                   const CreatureBalance& balance, const std::string& name,
                                   int level) {
  Fighter f;
  f.name = name.empty() ? species.display_name : name;
  f.species = species;
  f.level = std::max(1, level);
  double factor = 1.0;
  const auto& stages = balance.battle_stage_factor;
  if (!stages.empty()) {
    // A stage past the end of the table uses the last factor: with three entries, index 5 reads
    // entry 2.
    const size_t i =
        std::min(static_cast<size_t>(std::max(0, stage_index(stage))), stages.size() - 1);
    factor = stages[i];
  }
  // Level 1 adds nothing. With a factor of 1.2, a bonus of 0.05 and level 5, k is 1.2 * 1.2 =
  // 1.44, and 50 base hp become 72.
  const double k = factor * (1.0 + balance.level_stat_bonus * (f.level - 1));
  // Clamped as a real before the conversion: a wild table could make it huge or NaN.
  const double hp = std::round(species.base_hp * k);
  f.max_hp = std::isnan(hp) ? 1 : static_cast<int>(std::clamp(hp, 1.0, 1e9));
  f.hp = f.max_hp;
  f.atk = species.attack * k;
  f.def = species.defense * k;
  f.spd = species.speed * k;
  f.stamina = balance.battle_stamina_max;
  f.bond = std::isnan(trust) ? 0.0 : std::clamp(trust / 100.0, 0.0, 1.0);
  f.types = species.affinities;
  f.moves = moves_known(species, f.level);
  return f;
}

std::vector<std::string> BattleEngine::moves_known(const SpeciesData& species, int level) {
  std::vector<std::string> out;
  for (size_t i = 0; i < species.moves.size(); ++i) {
    if (species.move_level(i) <= level) out.push_back(species.moves[i]);
  }
  return out;
}

double BattleEngine::type_multiplier(const CreatureBalance& balance, const std::string& attack_type,
                                     const std::vector<std::string>& target_types) {
  double m = 1.0;
  const auto row = balance.type_chart.find(attack_type);
  if (row != balance.type_chart.end()) {
    const auto listed = [](const std::vector<std::string>& list, const std::string& t) {
      return std::find(list.begin(), list.end(), t) != list.end();
    };
    for (const auto& t : target_types) {
      if (listed(row->second.strong, t)) {
        // Factors multiply over the target's types: a strong factor of 1.5 against two listed
        // types gives 2.25 before the limits below. A type listed as both strong and weak counts
        // as strong.
        m *= balance.type_strong;
      } else if (listed(row->second.weak, t)) {
        m *= balance.type_weak;
      }
    }
  }
  // Not std::clamp: a table with min above max must not be undefined behaviour.
  return std::min(std::max(m, balance.type_min), balance.type_max);
}

Weaknesses BattleEngine::weaknesses(const CreatureBalance& balance, const SpeciesData& species) {
  Weaknesses w;
  for (const auto& [type, row] : balance.type_chart) {
    const double m = type_multiplier(balance, type, species.affinities);
    // The margins around 1 keep a product that is neutral but for rounding out of both lists.
    if (m > 1.01) w.weak.push_back(type);
    if (m < 0.99) w.resist.push_back(type);
  }
  return w;
}

std::string_view BattleEngine::status_name(std::string_view status) {
  for (const auto& [id, word] : STATUS_NAMES) {
    if (id == status) return word;
  }
  return "";
}

int BattleEngine::priority_of(std::string_view action) {
  for (const auto& [id, p] : PRIORITY) {
    if (id == action) return p;
  }
  return 0;
}

}  // namespace tolvary
