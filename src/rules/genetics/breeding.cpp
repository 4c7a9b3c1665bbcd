/*
 * Decides whether two creatures may breed, which species results, and how kinship passes to the
 * child. Kinship rests on the ancestor map stored in each birth record, so related() needs no
 * access to the ancestors themselves; child_ancestors() derives the next generation's map from the
 * parents' maps. block_reason() combines the species table, the condition of each creature and
 * kinship into one answer. family_tree() instead follows the parent uuids through a lookup given
 * by the caller.
 */
#include "rules/genetics/breeding.h"

#include "base/json.h"
#include "base/strings.h"

namespace tolvary {

AncestorMap Breeding::ancestors(const CreatureState& creature) {
  AncestorMap out;
  for (const auto& [uuid, distance] : read_object(creature.birth_record, "ancestors").items()) {
    if (uuid.empty() || !distance.is_number()) continue;
    // The upper bound keeps the distance + 1 in child_ancestors() far from overflow.
    out[uuid] = static_cast<int>(to_int(distance, 0, 0, 1000));
  }
  return out;
}

AncestorMap Breeding::child_ancestors(const CreatureState& a, const CreatureState& b, int depth) {
  AncestorMap out;
  // Both parents enter at distance 1 whatever the depth, since the limit below applies only to
  // inherited ancestors.
  out[a.creature_uuid] = 1;
  out[b.creature_uuid] = 1;
  for (const CreatureState* parent : {&a, &b}) {
    for (const auto& [uuid, distance] : ancestors(*parent)) {
      const int d = distance + 1;
      if (d > depth) continue;
      const auto it = out.find(uuid);
      // Keeps the shortest path: an ancestor at distance 1 from one parent and 3 from the other is
      // stored as 2, not 4. A parent that is also an ancestor of the other stays at 1.
      if (it == out.end() || it->second > d) out[uuid] = d;
    }
  }
  return out;
}

bool Breeding::related(const CreatureState& a, const CreatureState& b, int depth) {
  const AncestorMap ma = ancestors(a);
  const AncestorMap mb = ancestors(b);
  const auto within = [depth](const AncestorMap& m, const std::string& uuid) {
    const auto it = m.find(uuid);
    return it != m.end() && it->second <= depth;
  };
  // Direct descent first, as a creature is not looked for in its own map. The loop then finds
  // shared ancestors, with the limit applied to each side separately: siblings meet at distance 1
  // on both sides, cousins at 2, so cousins count as related only from depth 2.
  if (within(ma, b.creature_uuid) || within(mb, a.creature_uuid)) return true;
  for (const auto& [uuid, distance] : ma) {
    if (distance <= depth && within(mb, uuid)) return true;
  }
  return false;
}

std::string Breeding::pair_key(std::string_view a, std::string_view b) {
  // std::string comparison is by unsigned bytes: code point order for UTF-8.
  return a < b ? std::string(a) + "+" + std::string(b) : std::string(b) + "+" + std::string(a);
}

std::string Breeding::offspring_species(std::string_view a, std::string_view b,
                                        const CreatureBalance& balance) {
  // A species breeds true without needing a table entry.
  if (a == b) return std::string(a);
  const auto it = balance.breeding_compatibility.find(pair_key(a, b));
  return it == balance.breeding_compatibility.end() ? "" : it->second;
}

std::string Breeding::block_reason(const CreatureState* a, const CreatureState* b,
                                   const CreatureBalance& balance, double now_utc) {
  if (!a || !b) return "Choisis deux créatures.";
  if (a == b || a->creature_uuid == b->creature_uuid) return "Choisis deux créatures différentes.";
  if (offspring_species(a->species_id, b->species_id, balance).empty()) {
    return "Ces espèces ne sont pas compatibles.";
  }
  // All checks of a come before those of b, so the text names the first creature that fails.
  // Values equal to a minimum pass, and so does a cooldown ending exactly at now_utc.
  for (const CreatureState* c : {a, b}) {
    const char* name = c->nickname.c_str();
    if (c->life_stage != Stage::ADULT) return strf("%s n'est pas encore adulte.", name);
    if (c->need(Need::HEALTH) < balance.breeding_min_health) return strf("%s doit être en meilleure santé.", name);
    if (c->need(Need::HAPPINESS) < balance.breeding_min_happiness) return strf("%s n'est pas assez heureux.", name);
    if (c->need(Need::TRUST) < balance.breeding_min_trust) {
      return strf("%s ne te fait pas encore assez confiance.", name);
    }
    if (now_utc < c->breeding_cooldown_utc) {
      return strf("%s doit se reposer avant un nouvel œuf.", name);
    }
  }
  if (related(*a, *b, balance.breeding_kinship_depth)) return "Ces créatures sont trop proches parentes.";
  return "";
}

FamilyNode Breeding::family_tree(const std::shared_ptr<const CreatureState>& creature,
                                 const Lookup& lookup, int depth) {
  FamilyNode node;
  node.creature = creature;
  node.uuid = creature ? creature->creature_uuid : "";
  // Depth counts levels including this one: 3 gives the creature, its parents and its
  // grandparents. The limit also ends the recursion if parent links ever form a loop.
  if (!creature || depth <= 1) return node;
  for (const std::string* parent : {&creature->parent_a_uuid, &creature->parent_b_uuid}) {
    if (parent->empty()) {
      node.parents.push_back(FamilyNode{});
      continue;
    }
    const auto found = lookup ? lookup(*parent) : nullptr;
    if (found) {
      node.parents.push_back(family_tree(found, lookup, depth - 1));
    } else {
      // A known uuid without a record, or an empty lookup, keeps its uuid in the node, which sets
      // it apart from an empty parent slot.
      FamilyNode missing;
      missing.uuid = *parent;
      node.parents.push_back(missing);
    }
  }
  return node;
}

Json Breeding::ancestors_json(const AncestorMap& map) {
  Json out = Json::object();
  for (const auto& [uuid, distance] : map) out[uuid] = distance;
  return out;
}

}  // namespace tolvary
