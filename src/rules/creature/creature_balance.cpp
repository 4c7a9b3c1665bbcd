/*
 * Builds a CreatureBalance from a JSON table. from_dict starts from a default-built table and
 * overwrites the plain number fields through three short-lived macros, each passing the field's
 * present value as the fallback. It then hands the same object to read_nested, which fills the
 * lists and maps and drops entries of the wrong shape one by one. load does the same for the
 * packaged file, going through load_table_once.
 */
#include "rules/creature/creature_balance.h"

#include "rules/table_file.h"

namespace tolvary {

namespace {

// Null, list and object entries are dropped, so the result can be shorter than the list: ["Eau",
// null, 3] gives two texts.
std::vector<std::string> texts_of(const Json& list) {
  std::vector<std::string> out;
  for (const auto& e : list) {
    if (e.is_string() || e.is_number() || e.is_boolean()) out.push_back(to_text(e));
  }
  return out;
}

// {key: number} with the non-numbers dropped.
NeedDeltas deltas_of(const Json& obj, std::string_view skip = {}) {
  // Names are not checked here. A key that is no need stays in the list, and
  // CreatureState::set_need later ignores it.
  NeedDeltas out;
  for (const auto& [key, value] : obj.items()) {
    if (key != skip && value.is_number()) out.emplace_back(key, to_real(value, 0.0));
  }
  return out;
}

// Expects b to still hold its defaults. A key that is missing or of the wrong type leaves its
// field alone, while an empty object or list of the right type does replace the default:
// "zone_cost": {} makes a zone cost nothing.
void read_nested(CreatureBalance& b, const Json& d) {
  if (const Json* v = object_at(d, "need_floors")) {
    // Floors are replaced as a set, not merged. A table that lists only "hunger" leaves health
    // with floor 0, not its default 30.
    b.need_floors.fill(0.0);
    for (const auto& [name, floor] : v->items()) {
      Need need;
      if (floor.is_number() && need_from_name(name, need)) {
        // The bounds are the same 0 to 100 that set_need holds every need to.
        b.need_floors[need_index(need)] = to_real(floor, 0.0, 0.0, 100.0);
      }
    }
  }
  if (const Json* v = list_at(d, "zone_elements")) b.zone_elements = texts_of(*v);
  if (const Json* v = object_at(d, "zone_cost")) {
    b.zone_cost.clear();
    for (const auto& [item, count] : v->items()) {
      // The bounds keep the count within an int, so the cast loses nothing.
      if (count.is_number()) b.zone_cost[item] = static_cast<int>(to_int(count, 0, 0, INT32_HI));
    }
  }
  if (const Json* v = list_at(d, "battle_stage_factor")) {
    // Copied before the clear, because a bad entry falls back to the default at its own position,
    // or to 1.0 past the end. The table's length wins: [0.4, null, 0.8] gives 0.4, 0.6, 0.8 and no
    // fourth factor.
    const std::vector<double> def = b.battle_stage_factor;
    b.battle_stage_factor.clear();
    for (size_t i = 0; i < v->size(); ++i) {
      b.battle_stage_factor.push_back(to_real((*v)[i], i < def.size() ? def[i] : 1.0));
    }
  }
  if (const Json* v = object_at(d, "affinity_strengths")) {
    b.affinity_strengths.clear();
    for (const auto& [element, beaten] : v->items()) {
      if (beaten.is_array()) b.affinity_strengths[element] = texts_of(beaten);
    }
  }
  if (const Json* v = object_at(d, "breeding_compatibility")) {
    for (const auto& [pair, child] : v->items()) {
      // A pair whose child has no text is left out, so a pair found in the map has a non-empty id.
      const std::string id = to_text(child);
      if (!id.empty()) b.breeding_compatibility[pair] = id;
    }
  }
  if (const Json* v = object_at(d, "battle_outcomes")) {
    b.battle_outcomes.clear();
    for (const auto& [outcome, effects] : v->items()) {
      if (!effects.is_object()) continue;
      // Experience sits among the needs in the table but has its own field. {"trust": 3,
      // "experience": 20} becomes one need delta and 20 experience.
      b.battle_outcomes[outcome] = {deltas_of(effects, "experience"),
                                    read_int32(effects, "experience", 0)};
    }
  }
  if (const Json* v = object_at(d, "moves")) {
    for (const auto& [id, record] : v->items()) {
      if (record.is_object()) b.moves[id] = MoveRecord::from_dict(id, record);
    }
  }
  if (const Json* v = object_at(d, "type_chart")) {
    for (const auto& [element, row] : v->items()) {
      if (!row.is_object()) continue;
      b.type_chart[element] = {texts_of(read_list(row, "strong")),
                               texts_of(read_list(row, "weak"))};
    }
  }
  if (const Json* v = object_at(d, "action_effects")) {
    // Clearing first lets a table remove an action: one it does not list is then refused by
    // action_block_reason as unknown.
    b.action_effects.clear();
    for (const auto& [action, effects] : v->items()) {
      if (effects.is_object()) b.action_effects[action] = deltas_of(effects);
    }
  }
}

}  // namespace

double CreatureBalance::floor_of(std::string_view need) const {
  Need n;
  return need_from_name(need, n) ? floor_of(n) : 0.0;
}

CreatureBalance CreatureBalance::from_dict(const Json& d) {
  CreatureBalance b;
// #field turns the member's name into the JSON key, so renaming a member also renames the key that
// tables must use.
#define TOLVARY_REAL(field) b.field = read_real(d, #field, b.field)
#define TOLVARY_INT(field) b.field = read_int32(d, #field, b.field)
// Like TOLVARY_INT, with 0 as the lower bound.
#define TOLVARY_COUNT(field) b.field = read_int32(d, #field, b.field, 0)
  // Both spans are walked hour by hour (an online gap is never capped): a year at most keeps a
  // bad value, with a far-off moment from a save, from stalling the simulation.
  b.offline_cap_hours = read_real(d, "offline_cap_hours", b.offline_cap_hours, 0.0, 8760.0);
  // The upper bound is 31,536,000 seconds, so an online gap takes at most 8760 one-hour steps in
  // CreatureSim::simulate.
  b.offline_threshold_seconds = read_real(d, "offline_threshold_seconds",
                                          b.offline_threshold_seconds, REAL_LO, 8760.0 * 3600.0);
  TOLVARY_REAL(health_risk_threshold);
  TOLVARY_REAL(health_loss_per_hour);
  TOLVARY_REAL(health_regen_per_hour);
  TOLVARY_REAL(sick_below_health);
  TOLVARY_REAL(cure_above_health);
  TOLVARY_REAL(sick_happiness_decay);
  TOLVARY_REAL(flee_after_neglect_hours);
  TOLVARY_REAL(neglect_recovery_per_hour);
  TOLVARY_REAL(remedy_health);
  TOLVARY_COUNT(team_size);
  TOLVARY_REAL(boarding_level);
  TOLVARY_REAL(boarding_level_habitat);
  TOLVARY_REAL(boarding_recovery_per_hour);
  TOLVARY_COUNT(zone_slots);
  TOLVARY_REAL(battle_min_hp_ratio);
  TOLVARY_REAL(rest_health);
  TOLVARY_REAL(incubation_parent_away_speed);
  TOLVARY_REAL(sleep_below_energy);
  TOLVARY_REAL(wake_above_energy);
  TOLVARY_REAL(night_sleep_below_energy);
  TOLVARY_REAL(refuge_rest_multiplier);
  TOLVARY_COUNT(taming_patience);
  TOLVARY_REAL(taming_gain_liked);
  TOLVARY_REAL(taming_gain_neutral);
  TOLVARY_REAL(taming_gain_disliked);
  TOLVARY_INT(taming_dislike_patience_cost);
  TOLVARY_REAL(taming_observe_gain);
  TOLVARY_COUNT(refuge_capacity);
  TOLVARY_REAL(affinity_bonus);
  TOLVARY_INT(battle_stamina_max);
  TOLVARY_INT(battle_stamina_regen);
  TOLVARY_REAL(damage_scale);
  TOLVARY_INT(talent_cost);
  TOLVARY_REAL(talent_power);
  TOLVARY_REAL(protect_reduction);
  TOLVARY_REAL(soothe_base);
  TOLVARY_REAL(calm_lost_on_hit);
  TOLVARY_REAL(bond_bonus_max);
  TOLVARY_COUNT(battle_turn_limit);
  TOLVARY_REAL(level_xp_step);
  // Level 1 is where level_for starts, so the top level cannot lie below it.
  b.level_max = read_int32(d, "level_max", b.level_max, 1);
  TOLVARY_REAL(level_stat_bonus);
  TOLVARY_REAL(level_talent_bonus);
  TOLVARY_REAL(breeding_min_health);
  TOLVARY_REAL(breeding_min_happiness);
  TOLVARY_REAL(breeding_min_trust);
  TOLVARY_REAL(breeding_cooldown_hours);
  TOLVARY_REAL(breeding_happiness_cost);
  TOLVARY_COUNT(breeding_kinship_depth);
  TOLVARY_REAL(battle_min_energy);
  TOLVARY_REAL(pacified_taming_head_start);
  TOLVARY_REAL(type_strong);
  TOLVARY_REAL(type_weak);
  TOLVARY_REAL(type_stab);
  TOLVARY_REAL(type_max);
  TOLVARY_REAL(type_min);
  TOLVARY_REAL(move_power_scale);
  TOLVARY_REAL(burn_damage);
  TOLVARY_REAL(burn_attack);
  TOLVARY_REAL(poison_damage);
  TOLVARY_REAL(stat_step);
  TOLVARY_REAL(stat_min);
  TOLVARY_REAL(stat_max);
  TOLVARY_REAL(action_cooldown_seconds);
  TOLVARY_REAL(interaction_range);
#undef TOLVARY_REAL
#undef TOLVARY_INT
#undef TOLVARY_COUNT
  read_nested(b, d);
  return b;
}

// The two French texts are for the warning: which table failed, and what applies instead.
std::shared_ptr<const CreatureBalance> CreatureBalance::load(const std::string& resources) {
  return load_table_once<CreatureBalance>(resources, "balance/creature_balance.json",
                                          "Table des créatures", "valeurs par défaut");
}

}  // namespace tolvary
