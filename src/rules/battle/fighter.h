// One combatant of a battle: a creature's battle values, its stamina and calm, and what the
// battle has done to it (status, stun, stat modifiers). A plain value object.
#pragma once

#include <string>
#include <vector>

#include "rules/creature/species_data.h"

namespace tolvary {

struct Fighter {
  std::string name;  // display name; the player's creature's nickname
  SpeciesData species;
  int max_hp = 1;
  int hp = 1;
  double atk = 0.0;
  double def = 0.0;
  double spd = 0.0;
  int stamina = 0;
  double calm = 0.0;  // 0..100
  double bond = 0.0;  // 0..1, trust / 100
  int level = 1;
  bool protecting = false;
  std::string uuid;                // the creature's uuid in team battles, else empty
  std::vector<std::string> moves;  // move ids known
  std::vector<std::string> types;  // the species' affinities
  std::string status;              // "", "burn" or "poison"
  bool stunned = false;
  bool stun_guard = false;  // cannot be stunned again before it next acts
  double atk_mod = 1.0;
  double def_mod = 1.0;

  // The species' first element, or "".
  std::string affinity() const { return species.affinities.empty() ? "" : species.affinities[0]; }
  double hp_ratio() const { return max_hp > 0 ? static_cast<double>(hp) / max_hp : 0.0; }
  bool has_type(const std::string& type) const;
};

}  // namespace tolvary
