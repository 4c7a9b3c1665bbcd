// The static rules of breeding that the breeding screen and the game state share: kinship, the
// offspring species, what blocks a pairing, and the family tree.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rules/creature/creature_balance.h"
#include "rules/creature/creature_state.h"

namespace tolvary {

// Ancestor uuid -> distance in generations (1 = parent).
using AncestorMap = std::map<std::string, int, std::less<>>;

struct FamilyNode {
  std::shared_ptr<const CreatureState> creature;  // none for a missing parent
  std::string uuid;                               // "" for an empty parent slot
  std::vector<FamilyNode> parents;                // two nodes, or empty at the last level
};

class Breeding {
 public:
  using Lookup = std::function<std::shared_ptr<const CreatureState>(std::string_view uuid)>;

  static AncestorMap ancestors(const CreatureState& creature);
  static AncestorMap child_ancestors(const CreatureState& a, const CreatureState& b, int depth);
  static bool related(const CreatureState& a, const CreatureState& b, int depth);
  // The egg's species, "" when the pair is not compatible.
  static std::string offspring_species(std::string_view a, std::string_view b,
                                       const CreatureBalance& balance);
  // "a+b" with the smaller id first.
  static std::string pair_key(std::string_view a, std::string_view b);
  // The first refusal, "" when the pair may breed.
  static std::string block_reason(const CreatureState* a, const CreatureState* b,
                                  const CreatureBalance& balance, double now_utc);
  static FamilyNode family_tree(const std::shared_ptr<const CreatureState>& creature,
                                const Lookup& lookup, int depth = 3);
  // The map as stored in a birth record.
  static Json ancestors_json(const AncestorMap& map);
};

}  // namespace tolvary
