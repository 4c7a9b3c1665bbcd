/*
 * Connects the quest log to the game: events from other operations advance quests, and claimed
 * rewards go into the inventory. Accepting and claiming save at once, whereas quest_event does
 * not, so its callers save.
 */
#include "rules/core/game_state.h"

#include <algorithm>

namespace tolvary {

const QuestBalance& GameState::_qdefs() {
  if (!tables.quest_defs) tables.quest_defs = QuestBalance::load(tables.resources);
  return *tables.quest_defs;
}

void GameState::quest_event(const std::string& type, const std::string& target, int amount) {
  const std::vector<std::string> finished = quests.progress(type, target, _qdefs(), amount);
  // With no active quest, no signal is sent.
  if (quests.active.empty()) return;
  quests_changed.emit();
  for (const auto& id : finished) quest_completed.emit(id);
}

bool GameState::accept_quest(const std::string& id) {
  const QuestBalance& table = _qdefs();
  if (!quests.accept(id, table)) return false;
  const QuestGoal& goal = table.find(id)->goal;
  // Species discovered before the quest was accepted count at once, up to the goal: for a count of
  // 5, 3 known give 3 and 8 give 5. A named target gives 1 or 0.
  if (goal.type == "discover") {
    int64_t known = 0;
    if (goal.target.empty()) {
      known = static_cast<int64_t>(discovered_species.size());
    } else {
      known = std::find(discovered_species.begin(), discovered_species.end(), goal.target) !=
              discovered_species.end();
    }
    // The quest was just appended: it is the last active entry.
    quests.active.back().progress = static_cast<int>(std::min<int64_t>(goal.count, known));
  }
  save_game();
  quests_changed.emit();
  return true;
}

ItemCounts GameState::claim_quest(const std::string& id) {
  ItemCounts reward = quests.claim(id, _qdefs());
  if (reward.empty()) return reward;
  for (const auto& [item, n] : reward) inventory.add(item, n);
  save_game();
  inventory_changed.emit();
  quests_changed.emit();
  return reward;
}

}  // namespace tolvary
