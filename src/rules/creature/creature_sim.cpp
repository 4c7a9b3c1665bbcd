/*
 * Moves one creature forward in time and applies care to it, changing the CreatureState it is
 * given and keeping nothing itself. simulate measures the gap since last_simulated_utc, runs the
 * needs in steps of an hour at most through needs_step or boarding_step, settles sleep, then works
 * out the stage from the creature's age. Flight is only reported by should_flee, which reads the
 * neglect hours those steps build up. Care actions pass through action_block_reason before
 * apply_action changes a need.
 */
#include "rules/creature/creature_sim.h"

#include <algorithm>
#include <cmath>

#include "base/strings.h"

namespace tolvary {

namespace {

constexpr double HOUR_S = 3600.0;

constexpr Need HUNGER = Need::HUNGER;
constexpr Need ENERGY = Need::ENERGY;
constexpr Need HYGIENE = Need::HYGIENE;
constexpr Need HAPPINESS = Need::HAPPINESS;
constexpr Need HEALTH = Need::HEALTH;

// What an hour of needs reads from the tables, looked up once per simulation.
struct HourRates {
  // Stays at zero for a boarded creature, since boarding_step never reads it.
  std::array<double, NEED_COUNT> decay{};
  // Borrowed from the balance, which must outlive this struct.
  const std::array<double, NEED_COUNT>& floors;
};

// A need at or below its floor neither falls nor rises; one above it falls no lower than it.
void fall_to_floor(CreatureState& c, const HourRates& r, Need need, double amount) {
  // With floor 10 and amount 5, a need at 12 stops at 10 and one at 8 stays at 8.
  const double value = c.need(need);
  const double floor = r.floors[need_index(need)];
  if (value <= floor) return;
  c.set_need(need, std::max(floor, value - amount));
}

void needs_step(CreatureState& c, const SpeciesData& s, const CreatureBalance& b,
                const HourRates& r, double h, bool resting) {
  // Judged before this step's decay, so a creature whose hunger drops under the threshold during
  // the step still regains health in it and starts losing health in the next.
  const bool at_risk =
      c.need(HUNGER) < b.health_risk_threshold || c.need(HYGIENE) < b.health_risk_threshold;
  for (const Need need : DECAYING) fall_to_floor(c, r, need, r.decay[need_index(need)] * h);
  // Rest replaces the energy loss instead of offsetting it.
  if (resting) {
    const double mult = c.location == "refuge" ? b.refuge_rest_multiplier : 1.0;
    c.set_need(ENERGY, c.need(ENERGY) + s.energy_recovery_per_hour * h * mult);
  } else {
    fall_to_floor(c, r, ENERGY, r.decay[need_index(ENERGY)] * h);
  }
  if (at_risk) {
    fall_to_floor(c, r, HEALTH, b.health_loss_per_hour * h);
  } else {
    c.set_need(HEALTH, c.need(HEALTH) + b.health_regen_per_hour * h);
  }
  // Two thresholds keep the state from flickering. With the defaults a creature falls sick under
  // 40 and stays sick until its health is back at 75; in between, the flag keeps its value.
  if (c.need(HEALTH) < b.sick_below_health) {
    c.sick = true;
  } else if (c.sick && c.need(HEALTH) >= b.cure_above_health) {
    c.sick = false;
  }
  if (c.sick) fall_to_floor(c, r, HAPPINESS, b.sick_happiness_decay * h);
  // Hunger is read after the decay here. Neglect grows by the hours spent both sick and hungry and
  // otherwise fades, at 2 per hour by default, so 10 hours of neglect take 5 hours to clear.
  if (c.sick && c.need(HUNGER) < b.health_risk_threshold) {
    c.neglect_hours += h;
  } else {
    c.neglect_hours = std::max(0.0, c.neglect_hours - b.neglect_recovery_per_hour * h);
  }
}

// The refuge's care: the needs below the level climb towards it; nothing decays. Answers
// whether every boarded need has reached the level, after which further steps change nothing.
bool boarding_step(CreatureState& c, const CreatureBalance& b, double h, double level) {
  // Trust is left out: boarding does not raise it.
  static constexpr Need BOARDED[] = {HUNGER, HYGIENE, HAPPINESS, ENERGY, HEALTH};
  bool settled = true;
  for (const Need need : BOARDED) {
    const double value = c.need(need);
    if (value < level) {
      // Care never lowers a need. At level 70 and 12 per hour, 65 becomes 70 after an hour and 90
      // stays 90.
      c.set_need(need, std::min(level, value + b.boarding_recovery_per_hour * h));
      settled = settled && !(c.need(need) < level);
    }
  }
  // Health climbs no further than the level. With a cure threshold of 75, a level of 70 leaves a
  // sick creature at 70 still sick, while a level of 95 cures it.
  if (c.need(HEALTH) >= b.cure_above_health) c.sick = false;
  c.neglect_hours = 0.0;
  return settled;
}

// A sleeper is never woken at night by this rule. By default it falls asleep at 15 energy or less
// by day and 75 or less at night, and wakes by day from 90.
void sleep_rule(CreatureState& c, const CreatureBalance& b, bool is_night) {
  if (c.is_sleeping) {
    if (!is_night && c.need(ENERGY) >= b.wake_above_energy) c.is_sleeping = false;
  } else if (c.need(ENERGY) <= (is_night ? b.night_sleep_below_energy : b.sleep_below_energy)) {
    c.is_sleeping = true;
  }
}

}  // namespace

Json SimulationReport::to_dict() const {
  return Json{{"elapsed_s", elapsed_s},
              {"applied_hours", applied_hours},
              {"offline", offline},
              {"old_stage", stage_index(old_stage)},
              {"new_stage", stage_index(new_stage)}};
}

// The age is negative until birth_utc, which is what makes an egg. Each limit belongs to the later
// stage: an age equal to baby_end_hours is already JUVENILE.
Stage CreatureSim::stage_at(const CreatureState& creature, const SpeciesData& species,
                            double now_utc) {
  const double age = creature.age_hours(now_utc);
  if (age < 0) return Stage::EGG;
  if (age < species.baby_end_hours) return Stage::BABY;
  if (age < species.juvenile_end_hours) return Stage::JUVENILE;
  if (age < species.adolescent_end_hours) return Stage::ADOLESCENT;
  return Stage::ADULT;
}

double CreatureSim::stage_start_utc(const CreatureState& creature, const SpeciesData& species,
                                    Stage stage) {
  switch (stage) {
    case Stage::EGG:
      return creature.egg_laid_utc;
    case Stage::BABY:
      return creature.birth_utc;
    case Stage::JUVENILE:
      return creature.birth_utc + species.baby_end_hours * HOUR_S;
    case Stage::ADOLESCENT:
      return creature.birth_utc + species.juvenile_end_hours * HOUR_S;
    case Stage::ADULT:
      break;
  }
  return creature.birth_utc + species.adolescent_end_hours * HOUR_S;
}

// The order matters: an egg's birth is moved before the stage is worked out, and the needs run
// under the stage the creature had at the start. An egg that hatches in this gap therefore loses
// nothing for it.
SimulationReport CreatureSim::simulate(CreatureState& creature, const SpeciesData& species,
                                       const CreatureBalance& balance, double now_utc,
                                       bool is_night, double incubation_speed, double boarding) {
  SimulationReport report;
  report.old_stage = report.new_stage = creature.life_stage;
  // When no time has passed, or the clock went back, the early return leaves last_simulated_utc as
  // it was.
  const double elapsed = now_utc - creature.last_simulated_utc;
  // `!(elapsed > 0)` also stops a NaN moment.
  if (!(elapsed > 0)) return report;

  const bool offline = elapsed > balance.offline_threshold_seconds;
  // After 72 hours away with a 24-hour cap, 24 hours of needs apply while elapsed_s still reports
  // all 72. Age is not capped.
  const double span = offline ? std::min(elapsed, balance.offline_cap_hours * HOUR_S) : elapsed;
  const double hours = span / HOUR_S;
  report.elapsed_s = elapsed;
  report.applied_hours = hours;
  report.offline = offline;

  const bool egg = creature.life_stage == Stage::EGG;
  if (egg && incubation_speed < 1.0) {
    // Uses the whole gap, not the capped span. At speed 0.5, 3600 seconds push the birth back by
    // 1800, so the egg gains half an hour.
    creature.birth_utc += elapsed * (1.0 - std::clamp(incubation_speed, 0.0, 1.0));
  }
  if (!egg) {
    HourRates rates{{}, balance.need_floors};
    if (!(boarding > 0)) rates.decay = species.decay_by_need();
    // 2.5 hours run as 1, 1 and 0.5, so risk, sickness and neglect are judged again at each step.
    for (double left = hours; left > 0;) {
      const double h = std::min(1.0, left);
      if (boarding > 0) {
        if (boarding_step(creature, balance, h, boarding)) break;
      } else {
        // Time offline counts as rest throughout. Online, the sleep flag from before the gap holds
        // for all its steps, as sleep_rule runs only afterwards.
        needs_step(creature, species, balance, rates, h, offline || creature.is_sleeping);
      }
      left -= h;
    }
    if (offline) {
      creature.is_sleeping = false;
    } else {
      sleep_rule(creature, balance, is_night);
    }
  }

  const Stage now_stage = stage_at(creature, species, now_utc);
  if (now_stage != creature.life_stage) {
    // A long gap can cross several stages; each gets its own entry, dated when it began and not
    // when it was noticed.
    for (int st = stage_index(creature.life_stage) + 1; st <= stage_index(now_stage); ++st) {
      const auto reached = static_cast<Stage>(st);
      creature.evolution_history.push_back({st, stage_start_utc(creature, species, reached)});
    }
    creature.life_stage = now_stage;
    // Growing up wakes a sleeper, unless its energy is low enough to send it to sleep by day.
    if (now_stage != Stage::EGG && creature.is_sleeping &&
        creature.need(ENERGY) > balance.sleep_below_energy) {
      creature.is_sleeping = false;
    }
  }
  report.new_stage = now_stage;
  // Hours beyond the offline cap are dropped here, not kept for the next call.
  creature.last_simulated_utc = now_utc;
  return report;
}

bool CreatureSim::should_flee(const CreatureState& creature, const CreatureBalance& balance) {
  return creature.life_stage != Stage::EGG &&
         creature.neglect_hours >= balance.flee_after_neglect_hours;
}

std::string CreatureSim::apply_remedy(CreatureState& creature, const CreatureBalance& balance) {
  if (creature.life_stage == Stage::EGG) return "Un œuf n'a pas besoin de remède.";
  // A sick creature is treated even at full health.
  if (!creature.sick && creature.need(HEALTH) >= 100.0) {
    return strf("%s est en pleine forme.", creature.nickname.c_str());
  }
  creature.set_need(HEALTH, creature.need(HEALTH) + balance.remedy_health);
  creature.sick = false;
  creature.neglect_hours = 0.0;
  return "";
}

int CreatureSim::level_for(int64_t experience, const CreatureBalance& balance) {
  const double xp = static_cast<double>(std::max<int64_t>(experience, 0));
  // With a step of 15, levels 2, 3 and 4 begin at 15, 60 and 135 experience.
  const double raw = 1.0 + std::floor(std::sqrt(xp / balance.level_xp_step));
  // At least 1, because std::clamp needs its lower bound not to exceed the upper.
  const double top = static_cast<double>(std::max(1, balance.level_max));
  // Clamped as a real first: a zero or negative step gives NaN or infinities here.
  if (std::isnan(raw)) return 1;
  return static_cast<int>(std::clamp(raw, 1.0, top));
}

std::string CreatureSim::action_block_reason(const CreatureState& creature, std::string_view action,
                                             const CreatureBalance& balance) {
  // Checked first; apply_action relies on this when it uses the result of find without testing it.
  if (balance.action_effects.find(action) == balance.action_effects.end()) {
    return "Action inconnue.";
  }
  const char* name = creature.nickname.c_str();
  if (creature.life_stage == Stage::EGG) return strf("%s est encore dans son œuf.", name);
  if (action == "play" && creature.is_sleeping) {
    return strf("%s dort. Laisse-le se reposer.", name);
  }
  if (action == "play" && creature.need(ENERGY) < PLAY_MIN_ENERGY) {
    return strf("%s est trop fatigué pour jouer.", name);
  }
  return "";
}

std::string CreatureSim::apply_action(CreatureState& creature, std::string_view action,
                                      const CreatureBalance& balance, double scale) {
  std::string refusal = action_block_reason(creature, action, balance);
  if (!refusal.empty()) return refusal;
  // A scale below 0 (a bad minigame table) would turn care into harm past the floors.
  const double gain = std::max(0.0, scale);
  // Scale touches gains only: "play" at 0.5 gives 10 happiness instead of 20 but still costs 10
  // energy.
  for (const auto& [need, delta] : balance.action_effects.find(action)->second) {
    const double value = creature.get_need(need);
    if (delta > 0) {
      creature.set_need(need, value + delta * gain);
    } else if (delta < 0) {
      // A negative effect never leaves a need under its floor, even one already below it.
      creature.set_need(need, std::max(value + delta, balance.floor_of(need)));
    }
  }
  if (action == "feed") creature.is_sleeping = false;
  return "";
}

}  // namespace tolvary
