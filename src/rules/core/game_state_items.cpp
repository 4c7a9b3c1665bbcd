/*
 * Item operations let the inventory do the work and return early when it refuses. On success, any
 * quest progress comes first, then the save, then the inventory_changed signal. The starter kit
 * only fills the inventory and leaves saving to its caller.
 */
#include "rules/core/game_state.h"

namespace tolvary {

const EconomyBalance& GameState::economy() const {
  // Being static, the defaults outlive the call, so the returned reference stays valid without an
  // economy table.
  static const EconomyBalance defaults;
  return tables.economy ? *tables.economy : defaults;
}

void GameState::_give_starter_kit() {
  for (const auto& [item, n] : economy().starting_inventory) inventory.add(item, n);
  inventory.ensure_garden(economy(), now_utc());
}

ItemCounts GameState::harvest_garden() {
  const double now = now_utc();
  inventory.ensure_garden(economy(), now);
  ItemCounts picked = inventory.harvest(economy(), now);
  // An empty harvest advances no quest and writes no save.
  if (picked.empty()) return picked;
  quest_event("harvest");
  save_game();
  inventory_changed.emit();
  return picked;
}

bool GameState::cook(const std::string& recipe_id) {
  const RecipeRecord* recipe = economy().recipe(recipe_id);
  if (!recipe || !inventory.craft(*recipe)) return false;
  quest_event("cook", recipe_id);
  save_game();
  inventory_changed.emit();
  return true;
}

bool GameState::consume(const std::string& item) {
  if (!inventory.remove(item, 1)) return false;
  save_game();
  inventory_changed.emit();
  return true;
}

std::string GameState::plant(int plot, const std::string& crop) {
  const double now = now_utc();
  inventory.ensure_garden(economy(), now);
  const std::string refusal = inventory.plant(plot, crop, economy(), now);
  if (!refusal.empty()) return refusal;
  save_game();
  inventory_changed.emit();
  return "";
}

}  // namespace tolvary
