// The tuning table of creature life, care, team, refuge, taming, breeding and battle. Every
// field has its default here; resources/balance/creature_balance.json may set any of them and
// a field it leaves out (or gets wrong) keeps the default. Loaded once, shared read-only.
#pragma once

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/move_record.h"

namespace tolvary {

// Need (or other key) -> delta, in the table's order.
using NeedDeltas = std::vector<std::pair<std::string, double>>;

// One row of the type chart: target elements against which the attack element is strong/weak.
struct TypeChartRow {
  std::vector<std::string> strong;
  std::vector<std::string> weak;
  bool operator==(const TypeChartRow&) const = default;
};

// Effects of a battle's end on a participant.
struct BattleOutcome {
  NeedDeltas needs;
  int experience = 0;
  bool operator==(const BattleOutcome&) const = default;
};

struct CreatureBalance {
  // offline simulation
  double offline_cap_hours = 24.0;
  double offline_threshold_seconds = 120.0;
  // safety floors
  // by Need (hunger, energy, hygiene, happiness, trust, health); read from a table by name,
  // where a need not listed has the floor 0
  std::array<double, NEED_COUNT> need_floors = {10.0, 5.0, 10.0, 10.0, 0.0, 30.0};
  // health
  double health_risk_threshold = 20.0;
  double health_loss_per_hour = 3.0;
  double health_regen_per_hour = 2.0;
  // sickness and flight
  double sick_below_health = 40.0;
  double cure_above_health = 75.0;
  double sick_happiness_decay = 3.0;
  double flee_after_neglect_hours = 24.0;
  double neglect_recovery_per_hour = 2.0;
  double remedy_health = 40.0;
  // team and boarding
  int team_size = 3;
  double boarding_level = 70.0;
  double boarding_level_habitat = 95.0;
  double boarding_recovery_per_hour = 12.0;
  int zone_slots = 6;
  std::vector<std::string> zone_elements = {"Feu",   "Eau", "Nature", "Lumière",
                                            "Terre", "Air", "Vent"};
  std::map<std::string, int, std::less<>> zone_cost = {{"carotte", 2}, {"citrouille", 2}};
  double battle_min_hp_ratio = 0.35;
  double rest_health = 80.0;
  double incubation_parent_away_speed = 0.5;
  // sleep
  double sleep_below_energy = 15.0;
  double wake_above_energy = 90.0;
  double night_sleep_below_energy = 75.0;
  double refuge_rest_multiplier = 2.0;
  // taming
  int taming_patience = 6;
  double taming_gain_liked = 30.0;
  double taming_gain_neutral = 15.0;
  double taming_gain_disliked = -10.0;
  int taming_dislike_patience_cost = 1;
  double taming_observe_gain = 5.0;
  int refuge_capacity = 0;  // 0 = no limit
  // combat
  std::vector<double> battle_stage_factor = {0.5, 0.6, 0.75, 0.9, 1.0};
  std::map<std::string, std::vector<std::string>, std::less<>> affinity_strengths = {
      {"Feu", {"Nature"}}, {"Nature", {"Lumière"}}, {"Lumière", {"Feu"}}};
  double affinity_bonus = 1.2;
  int battle_stamina_max = 100;
  int battle_stamina_regen = 10;
  double damage_scale = 1.4;
  int talent_cost = 30;
  double talent_power = 1.6;
  double protect_reduction = 0.65;
  double soothe_base = 22.0;
  double calm_lost_on_hit = 8.0;
  double bond_bonus_max = 0.25;
  int battle_turn_limit = 30;
  double level_xp_step = 15.0;
  int level_max = 30;
  double level_stat_bonus = 0.04;
  double level_talent_bonus = 0.02;
  double breeding_min_health = 60.0;
  double breeding_min_happiness = 50.0;
  double breeding_min_trust = 40.0;
  double breeding_cooldown_hours = 24.0;
  double breeding_happiness_cost = 5.0;
  int breeding_kinship_depth = 2;
  // "<smaller id>+<other id>" -> offspring species id
  std::map<std::string, std::string, std::less<>> breeding_compatibility;
  double battle_min_energy = 20.0;
  std::map<std::string, BattleOutcome, std::less<>> battle_outcomes = {
      {"victory", {{{"trust", 3.0}, {"energy", -10.0}}, 20}},
      {"pacified", {{{"trust", 5.0}, {"energy", -8.0}}, 15}},
      {"defeat", {{{"energy", -25.0}, {"happiness", -5.0}}, 5}},
      {"fled", {{{"energy", -5.0}}, 0}},
      {"enemy_fled", {{{"energy", -8.0}}, 8}},
      {"draw", {{{"energy", -10.0}}, 5}}};
  double pacified_taming_head_start = 40.0;
  // combat, second rules (moves and types)
  std::map<std::string, MoveRecord, std::less<>> moves;
  std::map<std::string, TypeChartRow, std::less<>> type_chart;
  double type_strong = 1.5;
  double type_weak = 0.67;
  double type_stab = 1.2;
  double type_max = 1.75;
  double type_min = 0.5;
  double move_power_scale = 0.02;
  double burn_damage = 0.06;
  double burn_attack = 0.8;
  double poison_damage = 0.08;
  double stat_step = 1.3;
  double stat_min = 0.5;
  double stat_max = 2.0;
  // keeper's actions: the care actions and their effects; an action not listed does not exist
  std::map<std::string, NeedDeltas, std::less<>> action_effects = {
      {"feed", {{"hunger", 30.0}, {"happiness", 3.0}, {"trust", 1.0}}},
      {"play", {{"happiness", 20.0}, {"energy", -10.0}, {"hunger", -4.0}, {"trust", 2.0}}},
      {"clean", {{"hygiene", 40.0}, {"happiness", 2.0}, {"trust", 0.5}}},
      {"soothe", {{"happiness", 12.0}, {"trust", 3.0}, {"energy", 6.0}}}};
  double action_cooldown_seconds = 4.0;
  double interaction_range = 4.0;

  bool operator==(const CreatureBalance&) const = default;

  double floor_of(Need need) const { return need_floors[need_index(need)]; }
  // By name: 0.0 for a need not listed, or a name that is no need.
  double floor_of(std::string_view need) const;

  // Tolerant reading: every field missing or of the wrong shape keeps its default.
  static CreatureBalance from_dict(const Json& data);
  // Reads <resources>/balance/creature_balance.json on the first call for that folder and
  // hands the same table to every later call. A missing or unreadable file gives the
  // defaults, with a French warning in the log.
  static std::shared_ptr<const CreatureBalance> load(
      const std::string& resources = resources_dir());
};

}  // namespace tolvary
