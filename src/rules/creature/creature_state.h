// One creature: identity, life stage, the six needs, experience, genome, ancestry and origin.
// A plain value object; its dictionary form (to_dict / from_dict) is what saves, messages and
// screens exchange.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

struct SpeciesData;

// Life stage, stored as an integer in records.
enum class Stage : int { EGG = 0, BABY = 1, JUVENILE = 2, ADOLESCENT = 3, ADULT = 4 };

inline constexpr int STAGE_COUNT = 5;

// Labels shown for the stages, in stage order.
inline constexpr std::array<std::string_view, STAGE_COUNT> STAGE_NAMES = {"Œuf", "Bébé", "Juvénile",
                                                                          "Adolescent", "Adulte"};

// The six needs, each a real on 0..100 where more is better ("hunger" is fullness). The rules
// use them by index; their names appear only in records and texts.
enum class Need : int { HUNGER = 0, ENERGY = 1, HYGIENE = 2, HAPPINESS = 3, TRUST = 4, HEALTH = 5 };
inline constexpr int NEED_COUNT = 6;
// Names in Need order.
inline constexpr std::array<std::string_view, NEED_COUNT> NEEDS = {
    "hunger", "energy", "hygiene", "happiness", "trust", "health"};

inline constexpr size_t need_index(Need need) {
  return static_cast<size_t>(need);
}
inline constexpr std::string_view need_name(Need need) {
  return NEEDS[need_index(need)];
}
// The need of that name; false for a name that is not one of NEEDS.
bool need_from_name(std::string_view name, Need& out);

// Version of the record layout; written in every record, never read.
inline constexpr int SCHEMA_VERSION = 1;

// Clamps any integer into EGG..ADULT.
Stage stage_from_int(int64_t value);
inline int stage_index(Stage stage) {
  return static_cast<int>(stage);
}

// One stage reached, with the moment that stage began.
struct EvolutionEntry {
  int stage = 0;
  double utc = 0.0;
  bool operator==(const EvolutionEntry&) const = default;
};

struct CreatureState {
  std::string creature_uuid;
  std::string species_id;
  std::string owner_id;
  std::string nickname;
  double egg_laid_utc = 0.0;
  double birth_utc = 0.0;
  double last_simulated_utc = 0.0;
  Stage life_stage = Stage::EGG;
  int genome_version = 1;
  Json genome = Json::object();
  std::string parent_a_uuid;
  std::string parent_b_uuid;
  int generation = 0;
  // By Need: hunger, energy, hygiene, happiness 80; trust 20; health 100.
  std::array<double, NEED_COUNT> needs = {80.0, 80.0, 80.0, 80.0, 20.0, 100.0};
  int experience = 0;
  std::vector<std::string> learned_skills;
  Json personality = Json::object();
  std::vector<EvolutionEntry> evolution_history;
  double breeding_cooldown_utc = 0.0;
  std::string location = "village";
  bool is_active_companion = false;
  bool is_sleeping = false;
  bool sick = false;
  double neglect_hours = 0.0;
  Json birth_record = Json::object();

  // A new creature of `species` at now_utc: hatched (a baby) or still an egg.
  static CreatureState create(const SpeciesData& species, const std::string& owner, double now_utc,
                              bool hatched);
  // A new version-4 uuid from the cryptographic source.
  static std::string new_uuid();

  // The need's value as stored (a plain assignment through need() is not clamped).
  double need(Need n) const { return needs[need_index(n)]; }
  double& need(Need n) { return needs[need_index(n)]; }
  // Stores the value clamped to 0..100; a NaN value changes nothing.
  void set_need(Need n, double value);

  // By name, for records, tables and texts: 0.0 for a name that is not one of NEEDS, and an
  // unknown name changes nothing.
  double get_need(std::string_view name) const;
  void set_need(std::string_view name, double value);

  std::string_view stage_name() const;
  // Negative while the egg has not hatched.
  double age_hours(double now_utc) const;

  // Every key, always; nested values are deep copies.
  Json to_dict() const;
  // Never fails: a missing or malformed key gives the new-object value of its field.
  static CreatureState from_dict(const Json& record);
  // The same, moving the nested records out of a record that is not kept.
  static CreatureState from_dict(Json&& record);
};

}  // namespace tolvary
