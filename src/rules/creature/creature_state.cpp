/*
 * Creates a creature, guards its needs and carries it to and from JSON. Every write to a need
 * through set_need is held to 0 to 100, and from_dict uses it too, so a loaded record obeys the
 * same range. The two from_dict overloads share read_record and differ only in whether nested
 * objects are copied or moved out of the record. The keys written by to_dict and those read by
 * read_record must stay the same.
 */
#include "rules/creature/creature_state.h"

#include <algorithm>
#include <cmath>

#include "base/random.h"
#include "rules/creature/species_data.h"

namespace tolvary {

namespace {

// "ancestors" maps uuid -> generation distance: text keys, integer values; entries whose value
// is no number are dropped.
void rebuild_ancestors(Json& birth_record) {
  // A birth record without an "ancestors" object is left as it is.
  auto it = birth_record.find("ancestors");
  if (it == birth_record.end() || !it->is_object()) return;
  Json rebuilt = Json::object();
  for (const auto& [uuid, value] : it->items()) {
    // INT_LO marks a value that is no number. The distances are bounded to 32 bits, so a real one
    // is not mistaken for the marker.
    const int64_t d = to_int(value, INT_LO, INT32_LO, INT32_HI);
    if (d != INT_LO) rebuilt[uuid] = d;
  }
  *it = std::move(rebuilt);
}

}  // namespace

// A name's position in NEEDS is cast to the Need, so that list must follow the enum's order. On
// false, out is not written, and a caller must not read it.
bool need_from_name(std::string_view name, Need& out) {
  for (size_t i = 0; i < NEEDS.size(); ++i) {
    if (NEEDS[i] == name) {
      out = static_cast<Need>(i);
      return true;
    }
  }
  return false;
}

// Out-of-range values go to the nearest stage: -3 gives the first and 99 the last.
Stage stage_from_int(int64_t value) {
  return static_cast<Stage>(std::clamp<int64_t>(value, 0, STAGE_COUNT - 1));
}

// With 2 hours of incubation, a hatched creature is born now and its egg is dated 7200 seconds
// ago; an unhatched one is laid now and born 7200 seconds ahead. Either way the dates agree with
// the stage that CreatureSim::stage_at works out.
CreatureState CreatureState::create(const SpeciesData& species, const std::string& owner,
                                    double now_utc, bool hatched) {
  CreatureState c;
  c.creature_uuid = new_uuid();
  c.species_id = species.species_id;
  c.nickname = species.display_name;
  c.owner_id = owner;
  const double incubation_s = species.incubation_hours * 3600.0;
  if (hatched) {
    c.egg_laid_utc = now_utc - incubation_s;
    c.birth_utc = now_utc;
    c.life_stage = Stage::BABY;
  } else {
    c.egg_laid_utc = now_utc;
    c.birth_utc = now_utc + incubation_s;
    c.life_stage = Stage::EGG;
  }
  c.last_simulated_utc = now_utc;
  // The history opens with the starting stage, as simulate adds only the stages reached later.
  c.evolution_history.push_back({stage_index(c.life_stage), now_utc});
  return c;
}

std::string CreatureState::new_uuid() {
  return uuid_v4();
}

void CreatureState::set_need(Need n, double value) {
  // std::clamp would let NaN through, and a NaN need would then fail every threshold test. The old
  // value stays instead.
  if (std::isnan(value)) return;
  need(n) = std::clamp(value, 0.0, 100.0);
}

double CreatureState::get_need(std::string_view name) const {
  Need n;
  // An unknown name reads as 0.0, which cannot be told apart from an empty need.
  return need_from_name(name, n) ? need(n) : 0.0;
}

void CreatureState::set_need(std::string_view name, double value) {
  // An unknown name changes nothing, so a stray key in a table's effects is harmless to the needs.
  if (Need n; need_from_name(name, n)) set_need(n, value);
}

std::string_view CreatureState::stage_name() const {
  // A stage cast in from outside the enum still names a stage.
  return STAGE_NAMES[static_cast<size_t>(stage_index(stage_from_int(stage_index(life_stage))))];
}

// Negative while the creature is still in its egg.
double CreatureState::age_hours(double now_utc) const {
  return (now_utc - birth_utc) / 3600.0;
}

Json CreatureState::to_dict() const {
  // Made an array at once so that an empty history is saved as a list and not as null.
  Json history = Json::array();
  for (const auto& e : evolution_history) history.push_back({{"stage", e.stage}, {"utc", e.utc}});
  // The needs are separate top-level keys, which read_record looks up by their names in NEEDS. The
  // stage is saved as its number.
  return Json{{"schema_version", SCHEMA_VERSION},
              {"creature_uuid", creature_uuid},
              {"species_id", species_id},
              {"owner_id", owner_id},
              {"nickname", nickname},
              {"egg_laid_utc", egg_laid_utc},
              {"birth_utc", birth_utc},
              {"last_simulated_utc", last_simulated_utc},
              {"life_stage", stage_index(life_stage)},
              {"genome_version", genome_version},
              {"genome", genome},
              {"parent_a_uuid", parent_a_uuid},
              {"parent_b_uuid", parent_b_uuid},
              {"generation", generation},
              {"health", need(Need::HEALTH)},
              {"hunger", need(Need::HUNGER)},
              {"energy", need(Need::ENERGY)},
              {"hygiene", need(Need::HYGIENE)},
              {"happiness", need(Need::HAPPINESS)},
              {"trust", need(Need::TRUST)},
              {"experience", experience},
              {"learned_skills", learned_skills},
              {"personality", personality},
              {"evolution_history", std::move(history)},
              {"breeding_cooldown_utc", breeding_cooldown_utc},
              {"location", location},
              {"is_active_companion", is_active_companion},
              {"is_sleeping", is_sleeping},
              {"sick", sick},
              {"neglect_hours", neglect_hours},
              {"birth_record", birth_record}};
}

namespace {

// The object under key, or {}: copied out of a record that stays, moved out of one that goes.
Json object_of(const Json& r, std::string_view key) {
  return read_object(r, key);
}
// Leaves the key in the record with a moved-from value, so each key may be taken only once.
Json object_of(Json& r, std::string_view key) {
  const auto it = r.find(key);
  if (it == r.end() || !it->is_object()) return Json::object();
  return std::move(*it);
}

// Record is either const Json or Json, and that alone picks the copying or the moving object_of.
template <typename Record>
CreatureState read_record(Record& r) {
  CreatureState c;
  c.creature_uuid = read_text(r, "creature_uuid", c.creature_uuid);
  c.species_id = read_text(r, "species_id", c.species_id);
  c.owner_id = read_text(r, "owner_id", c.owner_id);
  c.nickname = read_text(r, "nickname", c.nickname);
  c.egg_laid_utc = read_real(r, "egg_laid_utc", c.egg_laid_utc);
  c.birth_utc = read_real(r, "birth_utc", c.birth_utc);
  c.last_simulated_utc = read_real(r, "last_simulated_utc", c.last_simulated_utc);
  // Read as a 64-bit number and clamped afterwards, so a huge value ends at the last stage instead
  // of wrapping.
  c.life_stage = stage_from_int(read_int(r, "life_stage", stage_index(c.life_stage)));
  c.genome_version = read_int32(r, "genome_version", c.genome_version);
  c.genome = object_of(r, "genome");
  c.parent_a_uuid = read_text(r, "parent_a_uuid", c.parent_a_uuid);
  c.parent_b_uuid = read_text(r, "parent_b_uuid", c.parent_b_uuid);
  c.generation = read_int32(r, "generation", c.generation);
  for (size_t i = 0; i < NEEDS.size(); ++i) {
    const Need n = static_cast<Need>(i);
    // Through set_need, so a saved 140 becomes 100; a missing need keeps its default.
    c.set_need(n, read_real(r, NEEDS[i], c.need(n)));
  }
  c.experience = read_int32(r, "experience", c.experience);
  for (const auto& skill : read_list(r, "learned_skills")) {
    if (skill.is_string() || skill.is_number() || skill.is_boolean()) {
      c.learned_skills.push_back(to_text(skill));
    }
  }
  c.personality = object_of(r, "personality");
  for (const auto& entry : read_list(r, "evolution_history")) {
    // An entry that is no object is skipped, while one that lacks a field gets 0 for it.
    if (!entry.is_object()) continue;
    c.evolution_history.push_back({read_int32(entry, "stage", 0), read_real(entry, "utc", 0.0)});
  }
  c.breeding_cooldown_utc = read_real(r, "breeding_cooldown_utc", c.breeding_cooldown_utc);
  c.location = read_text(r, "location", c.location);
  c.is_active_companion = read_bool(r, "is_active_companion", c.is_active_companion);
  c.is_sleeping = read_bool(r, "is_sleeping", c.is_sleeping);
  c.sick = read_bool(r, "sick", c.sick);
  // Never below 0, the same lower limit that needs_step keeps.
  c.neglect_hours = read_real(r, "neglect_hours", c.neglect_hours, 0.0, REAL_HI);
  c.birth_record = object_of(r, "birth_record");
  // Has to follow the line that fills birth_record. It works on the creature's own object, so a
  // const record is not changed.
  rebuild_ancestors(c.birth_record);
  return c;
}

}  // namespace

// Copies the nested objects and leaves the record whole.
CreatureState CreatureState::from_dict(const Json& record) {
  return read_record(record);
}

// The named parameter is an lvalue, so Record becomes plain Json and genome, personality and
// birth_record are moved out. The caller should not read those from the record afterwards.
CreatureState CreatureState::from_dict(Json&& record) {
  return read_record(record);
}

}  // namespace tolvary
