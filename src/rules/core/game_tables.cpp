/*
 * Fills the start-up tables from one folder and keeps its path for the tables loaded on first use.
 */
#include "rules/core/game_tables.h"

namespace tolvary {

GameTables GameTables::load(const std::string& resources) {
  GameTables t;
  t.resources = resources;
  t.species = SpeciesCatalog::load(resources);
  t.balance = CreatureBalance::load(resources);
  t.economy = EconomyBalance::load(resources);
  t.quest_defs = QuestBalance::load(resources);
  return t;
}

}  // namespace tolvary
