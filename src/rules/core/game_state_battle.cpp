/*
 * Decides who may fight and turns the end of a battle or trainer duel into lasting changes. The
 * block-reason methods build on one check per creature, from which the list of able fighters and
 * the duel check also follow. A finished duel pays its own reward first, then goes through the
 * ordinary battle outcome, which applies needs and experience and saves once for both. Both paths
 * read a creature's level before adding experience, so that level-ups can be announced by
 * comparison.
 */
#include <algorithm>
#include <limits>

#include "base/strings.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

bool listed(const std::vector<std::string>& list, const std::string& value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

// Experience after a gain, kept within 0..INT_MAX whatever the tables say.
int add_experience(int experience, int64_t gain) {
  // Summing in 64 bits keeps a gain near INT_MAX from overflowing before the clamp.
  const int64_t sum = int64_t{experience} + gain;
  return static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

// Battles without a participant list are the companion's alone.
std::vector<std::string> participants_or(const std::vector<std::string>& participants,
                                         const CreaturePtr& companion) {
  // With neither participants nor a companion the list stays empty, so callers loop over nothing.
  if (!participants.empty() || !companion) return participants;
  return {companion->creature_uuid};
}

}  // namespace

// The first reason that applies wins, so a sleeping and sick creature is only reported as asleep.
// Energy exactly at the minimum is enough to fight.
std::string GameState::fight_block_reason(const CreatureState& creature) const {
  const char* name = creature.nickname.c_str();
  if (creature.life_stage == Stage::EGG) return strf("%s est encore dans son œuf.", name);
  if (creature.is_sleeping) return strf("%s dort.", name);
  if (creature.need(Need::ENERGY) < tables.balance->battle_min_energy) {
    return strf("%s est trop fatigué pour combattre.", name);
  }
  if (creature.sick) return strf("%s est malade : soigne-le d'abord (remède).", name);
  return "";
}

std::vector<CreaturePtr> GameState::fighters() const {
  std::vector<CreaturePtr> out;
  for (const auto& c : team_members()) {
    if (fight_block_reason(*c).empty()) out.push_back(c);
  }
  return out;
}

std::string GameState::battle_block_reason() const {
  if (!companion) return "Aucun compagnon.";
  return fight_block_reason(*companion);
}

std::string GameState::team_battle_block_reason() const {
  if (!fighters().empty()) return "";
  // When nobody can fight, the companion's reason stands for the whole team.
  return battle_block_reason();
}

void GameState::apply_battle_outcome(const std::string& outcome,
                                     const std::vector<std::string>& participants,
                                     const std::vector<std::string>& fainted) {
  if (!companion) return;
  // A pacified battle counts twice for quests: as a win and as a pacification.
  if (outcome == "victory" || outcome == "pacified") quest_event("win");
  if (outcome == "pacified") quest_event("pacify");
  const CreatureBalance& bal = *tables.balance;
  for (const auto& uuid : participants_or(participants, companion)) {
    const CreaturePtr c = find_creature(uuid);
    if (!c) continue;
    const int before = CreatureSim::level_for(c->experience, bal);
    // A fainted creature takes the "defeat" effects even when its side won. An outcome absent from
    // the table changes no need or experience.
    const auto effects = bal.battle_outcomes.find(listed(fainted, uuid) ? "defeat" : outcome);
    if (effects != bal.battle_outcomes.end()) {
      c->experience = add_experience(c->experience, effects->second.experience);
      for (const auto& [need, delta] : effects->second.needs) {
        const double value = c->get_need(need);
        // With a floor of 10 and a delta of -20, a need at 15 ends at 10, while one at 6 stays at
        // 6.
        double next = value + delta;
        // A loss stops at the floor, but never lifts a need already below it.
        if (delta < 0.0) next = std::max(next, std::min(value, bal.floor_of(need)));
        c->set_need(need, next);
      }
    }
    _announce_levels(c, before);
  }
  companion_changed.emit();
  save_game();
}

void GameState::_announce_levels(const CreaturePtr& creature, int level_before) {
  if (!creature) return;
  const int level = CreatureSim::level_for(creature->experience, *tables.balance);
  if (level <= level_before) return;
  std::vector<std::string> learned;
  if (const SpeciesData* sp = species_of(*creature)) {
    for (size_t i = 0; i < sp->moves.size(); ++i) {
      const int needed = sp->move_level(i);
      // Only moves within the levels just gained count: going from 4 to 6 announces those needing
      // 5 or 6, not 4, even when several levels pass at once.
      if (needed <= level_before || needed > level) continue;
      const auto m = tables.balance->moves.find(sp->moves[i]);
      learned.push_back(m != tables.balance->moves.end() && !m->second.name.empty() ? m->second.name
                                                                                    : sp->moves[i]);
    }
  }
  creature_leveled.emit(creature, level, learned);
}

const TrainerBalance& GameState::_tdefs() {
  if (!tables.trainer_defs) tables.trainer_defs = TrainerBalance::load(tables.resources);
  return *tables.trainer_defs;
}

std::string GameState::duel_block_reason(const std::string& trainer_id) {
  const TrainerBalance& table = _tdefs();
  const TrainerRecord* t = table.by_id(trainer_id);
  if (!t) return "Dresseur inconnu.";
  // Any recorded win over the earlier trainer opens this duel, whatever its day.
  if (!t->after.empty() && duels.find(t->after) == duels.end()) {
    const TrainerRecord* first = table.by_id(t->after);
    return strf("Bats d'abord %s.", (first ? first->name : t->after).c_str());
  }
  return team_battle_block_reason();
}

bool GameState::duel_reward_available(const std::string& trainer_id) const {
  const auto it = duels.find(trainer_id);
  // -1 stands for a trainer never beaten, as no present-day UTC day number equals it.
  return (it == duels.end() ? -1 : it->second) != today();
}

ItemCounts GameState::finish_duel(const std::string& trainer_id, const std::string& outcome,
                                  const std::vector<std::string>& participants,
                                  const std::vector<std::string>& fainted) {
  ItemCounts reward;
  // Nothing fights without a companion, and an outcome that cannot be saved pays nothing.
  if (!companion) return reward;
  const TrainerRecord* t = _tdefs().by_id(trainer_id);
  if (outcome == "victory" && t && duel_reward_available(trainer_id)) {
    reward = t->reward;
    for (const auto& [item, n] : reward) inventory.add(item, n);
    // Outside the daily cap of care coins.
    reward["pieces"] = earn_coins(_hdefs().minigame_coins, false);
    const CreatureBalance& bal = *tables.balance;
    for (const auto& uuid : participants_or(participants, companion)) {
      const CreaturePtr c = find_creature(uuid);
      if (!c || listed(fainted, uuid)) continue;
      const int before = CreatureSim::level_for(c->experience, bal);
      c->experience = add_experience(c->experience, t->experience);
      _announce_levels(c, before);
    }
    // The day must be recorded before apply_battle_outcome, whose save then holds both the reward
    // and the mark that stops a second one today.
    duels[trainer_id] = today();
    quest_event("duel", trainer_id);
    inventory_changed.emit();
  }
  // Runs for losses and already rewarded wins too. Its experience comes on top of the duel's, and
  // levels are measured afresh, so none is announced twice.
  apply_battle_outcome(outcome, participants, fainted);
  return reward;
}

}  // namespace tolvary
