/*
 * Turns a tamed species into a resident creature and keeps the list of discovered species. tame()
 * checks the catalogue and the refuge's room before it changes anything, then updates residents,
 * team, discoveries and quests, saves, and announces the creature last.
 */
#include <algorithm>

#include "base/hash.h"
#include "base/strings.h"
#include "rules/core/game_state.h"
#include "rules/genetics/genetics.h"

namespace tolvary {

bool GameState::refuge_full() const {
  const int capacity = tables.balance->refuge_capacity;
  // A capacity of zero or less means no limit. With 20, a refuge of 19 still takes one more and a
  // refuge of 20 is full.
  return capacity > 0 && residents.size() >= static_cast<size_t>(capacity);
}

int GameState::count_tamed(std::string_view species_id) const {
  return static_cast<int>(std::count_if(residents.begin(), residents.end(), [&](const auto& r) {
    return r->species_id == species_id;
  }));
}

bool GameState::is_discovered(std::string_view species_id) const {
  return std::find(discovered_species.begin(), discovered_species.end(), species_id) !=
         discovered_species.end();
}

bool GameState::discover(const std::string& species_id) {
  // Only catalogue ids enter the list: the id may come from a message.
  if (!tables.species || !tables.species->by_id(species_id)) return false;
  if (is_discovered(species_id)) return false;
  discovered_species.push_back(species_id);
  quest_event("discover", species_id);
  save_game();
  species_discovered.emit(species_id);
  return true;
}

CreaturePtr GameState::tame(const std::string& species_id, const Json& genome, const Json& origin) {
  const SpeciesData* sp = tables.species ? tables.species->by_id(species_id) : nullptr;
  if (!sp || refuge_full()) return nullptr;

  const double now = now_utc();
  // Birth is set back by the whole growing period, so the age agrees with the adult stage set
  // below: 48 hours gives now - 172800 seconds.
  const double born = now - sp->adolescent_end_hours * 3600.0;
  auto c = std::make_shared<CreatureState>(CreatureState::create(*sp, "local", born, true));
  c->last_simulated_utc = now;
  c->life_stage = Stage::ADULT;
  c->evolution_history = {{stage_index(Stage::ADULT), now}};
  c->set_need("trust", 50.0);
  // A genome that fails the check does not stop the taming: a random one seeded by the new uuid
  // replaces it.
  c->genome = Genetics::is_valid(genome) ? genome
                                         : Genetics::random_genome(sp, hash_text(c->creature_uuid));
  c->genome_version = 1;
  c->location = "refuge";
  // Counted before the creature joins residents, hence the + 1: with two of the species present,
  // the new one is n°3.
  c->nickname = strf("%s n°%d", sp->display_name.c_str(), count_tamed(species_id) + 1);
  if (origin.is_object() && !origin.empty()) c->birth_record = origin;

  residents.push_back(c);
  // The list itself never holds more than team_size - 1 (the companion's place stays free),
  // also while there is no companion yet.
  const size_t size = static_cast<size_t>(std::max(0, tables.balance->team_size));
  const size_t members = team.size() + (companion ? 1 : 0);
  // With team_size 4 and a companion, a list of 2 gives 3 < 4 twice and the creature joins.
  // Without a companion, a list of 3 passes the first test but fails the second (4 < 4), so it
  // stays in the refuge.
  if (members < size && team.size() + 1 < size) {
    team.push_back(c->creature_uuid);
    c->location = player_location;
    team_changed.emit();
  }
  // For a new species this already saves and emits species_discovered, ahead of creature_tamed.
  discover(species_id);
  quest_event("tame", species_id);
  save_game();
  creature_tamed.emit(c);
  return c;
}

}  // namespace tolvary
