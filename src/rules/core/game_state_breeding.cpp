// Breeding on the game state: one egg per operation id.
#include <algorithm>

#include "base/hash.h"
#include "base/strings.h"
#include "rules/core/game_state.h"
#include "rules/genetics/breeding.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

// Without an egg the "egg" key is still there, holding a Json null, so a refusal has the same
// shape as a success.
Json GameState::BreedResult::to_dict() const {
  return {{"ok", ok}, {"reason", reason}, {"egg", egg ? egg->to_dict() : Json()}};
}

// Lays the egg that a and b make, at most once per op_id: the breeding log is searched first, and
// a repeat gets the logged egg with no new cost to the parents. If that egg has since left the
// household, the answer is still ok but its egg can be null.
GameState::BreedResult GameState::breed(const std::string& uuid_a, const std::string& uuid_b,
                                        const std::string& op_id, uint32_t seed) {
  for (const auto& entry : breeding_log) {
    if (read_text(entry, "op_id") == op_id) {
      return {true, "", find_creature(read_text(entry, "egg"))};
    }
  }
  // The simulation runs before the parents are looked up, because a boarder may flee during it.
  simulate_now();
  const CreatureBalance& bal = *tables.balance;
  const double now = now_utc();
  const CreaturePtr a = find_creature(uuid_a);
  const CreaturePtr b = find_creature(uuid_b);
  std::string reason = Breeding::block_reason(a.get(), b.get(), bal, now);
  if (reason.empty() && refuge_full()) {
    reason = strf("Ton refuge est plein (%d places).", bal.refuge_capacity);
  }
  // Both parents are dereferenced from here on, so block_reason must give a reason for a null one.
  if (!reason.empty()) return {false, reason, nullptr};
  const std::string child_id = Breeding::offspring_species(a->species_id, b->species_id, bal);
  const SpeciesData* sp = tables.species->by_id(child_id);
  if (!sp) return {false, "Ces espèces ne sont pas compatibles.", nullptr};
  // Zero means no seed was chosen; hashing op_id gives the same genome for the same operation.
  if (seed == 0) seed = hash_text(op_id);

  CrossResult cross = Genetics::cross(a->genome, b->genome, seed);
  const bool hybrid = a->species_id != b->species_id;
  if (hybrid) Genetics::fix_affinities(cross.genome, *sp);

  auto egg = std::make_shared<CreatureState>(CreatureState::create(*sp, "local", now, false));
  egg->genome = cross.genome;
  egg->genome_version = 1;
  egg->parent_a_uuid = a->creature_uuid;
  egg->parent_b_uuid = b->creature_uuid;
  // Parents of generations 2 and 4 give an egg of generation 5.
  egg->generation = std::max(a->generation, b->generation) + 1;
  egg->location = "refuge";
  egg->set_need("trust", 60.0);
  egg->nickname = strf("%s n°%d", sp->display_name.c_str(), count_tamed(child_id) + 1);
  Json record = {{"op_id", op_id},
                 {"seed", seed},
                 {"utc", now},
                 {"mutations", cross.mutations_list()},
                 {"ancestors", Breeding::ancestors_json(Breeding::child_ancestors(
                                   *a, *b, std::max(3, bal.breeding_kinship_depth)))}};
  if (hybrid) record["hybrid_of"] = Json::array({a->species_id, b->species_id});
  egg->birth_record = std::move(record);

  const double floor = bal.floor_of("happiness");
  for (const CreaturePtr& parent : {a, b}) {
    parent->breeding_cooldown_utc = now + bal.breeding_cooldown_hours * 3600.0;
    // The cost never takes happiness below the floor, nor lifts a parent already under it. With
    // cost 20 and floor 30, 80 becomes 60, 40 becomes 30 and 25 stays 25.
    parent->set_need("happiness", std::max(parent->need(Need::HAPPINESS) - bal.breeding_happiness_cost,
                                           std::min(parent->need(Need::HAPPINESS), floor)));
  }
  residents.push_back(egg);
  if (hybrid) {
    discover(child_id);
    quest_event("hybrid", child_id);
  }
  // Only a list holds entries; anything else read in from outside would make the append throw.
  if (!breeding_log.is_array()) breeding_log = Json::array();
  // Logged before the save, so the egg and the entry that blocks a repeat reach the file together.
  breeding_log.push_back({{"op_id", op_id},
                          {"parents", Json::array({a->creature_uuid, b->creature_uuid})},
                          {"egg", egg->creature_uuid},
                          {"seed", seed},
                          {"utc", now},
                          {"genetics_version", 1}});
  save_game();
  egg_laid.emit(egg);
  companion_changed.emit();
  return {true, "", egg};
}

}  // namespace tolvary
