// The packaged tuning tables and species, loaded once and shared read-only by every game state
// (the global one and each of the server's per-player instances).
#pragma once

#include <memory>
#include <string>

#include "base/paths.h"
#include "rules/battle/trainer_balance.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"
#include "rules/minigame/minigame_balance.h"
#include "rules/home/home_balance.h"
#include "rules/items/economy_balance.h"
#include "rules/quests/quest_balance.h"

namespace tolvary {

struct GameTables {
  std::shared_ptr<const SpeciesCatalog> species;
  std::shared_ptr<const CreatureBalance> balance;
  // Folder the tables loaded on first use come from.
  std::string resources = resources_dir();

  // --- further tables: each area adds its own below (loaded at start, or on first use) ---
  std::shared_ptr<const MinigameBalance> minigame_defs;  // loaded on first use when unset
  // Economy: the defaults until a loaded table replaces them.
  std::shared_ptr<const EconomyBalance> economy = std::make_shared<const EconomyBalance>();
  // Quests: none until loaded; GameState::_qdefs loads it on first use.
  std::shared_ptr<const QuestBalance> quest_defs;
  // Pet home: none until GameState::_hdefs loads it on first use.
  std::shared_ptr<const HomeBalance> home_defs;
  // Trainers: none until GameState::_tdefs loads them on first use.
  std::shared_ptr<const TrainerBalance> trainer_defs;

  // Loads every table of the start-up from a resources folder.
  static GameTables load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
