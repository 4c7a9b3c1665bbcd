// The packaged tuning tables and species, loaded once and shared read-only by every game state
// (the global one and each of the server's per-player instances).
#pragma once

#include <memory>
#include <string>

#include "base/paths.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {

struct GameTables {
  std::shared_ptr<const SpeciesCatalog> species;
  std::shared_ptr<const CreatureBalance> balance;
  // Folder the tables loaded on first use come from.
  std::string resources = resources_dir();

  // --- further tables: each area adds its own below (loaded at start, or on first use) ---

  // Loads every table of the start-up from a resources folder.
  static GameTables load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
