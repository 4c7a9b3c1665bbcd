// One battle move of the creature tuning table, keyed by move id in its "moves" table.
#pragma once

#include <string>

#include "base/json.h"

namespace tolvary {

struct MoveRecord {
  std::string name;             // French; the move id when absent
  std::string kind = "damage";  // "damage", "heal", "buff", "debuff" or "status"
  int cost = 0;                 // stamina
  double power = 40.0;
  double accuracy = 1.0;        // chance to hit
  std::string type = "Normal";  // element
  // damage and status: "burn", "poison" or "stun"; heal: "cure"; buff: "atk" (else defence);
  // debuff: "def" (else attack).
  std::string effect;
  double chance = 0.0;  // damage moves 0, status moves 1.0 when absent
  double amount = 0.0;  // heal: share of max hp (0.25 when absent); buff: share healed
  int priority = 0;

  bool operator==(const MoveRecord&) const = default;

  // Tolerant reading; defaults that depend on the kind follow the kind read.
  static MoveRecord from_dict(const std::string& id, const Json& record);
};

}  // namespace tolvary
