// The rules that move one creature through time and apply one care action to it: growth by
// wall-clock age, hourly needs, sleep, sickness, neglect and flight, boarding care, the
// remedy, the level curve and the care refusals. Stateless; the caller passes the moment and
// whether it is night.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "base/json.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"

namespace tolvary {

// The needs that always fall with time.
inline constexpr std::array<Need, 3> DECAYING = {Need::HUNGER, Need::HYGIENE, Need::HAPPINESS};

// What one simulation did.
struct SimulationReport {
  double elapsed_s = 0.0;      // seconds since the last simulation, 0 when none passed
  double applied_hours = 0.0;  // hours of need changes applied
  bool offline = false;
  Stage old_stage = Stage::EGG;
  Stage new_stage = Stage::EGG;

  // {"elapsed_s", "applied_hours", "offline", "old_stage", "new_stage"}
  Json to_dict() const;
};

class CreatureSim {
 public:
  // Stage for the creature's age at that moment.
  static Stage stage_at(const CreatureState& creature, const SpeciesData& species, double now_utc);
  // Moment that stage begins for this creature.
  static double stage_start_utc(const CreatureState& creature, const SpeciesData& species,
                                Stage stage);
  // Brings the creature up to now_utc. boarding: the boarding level (0 = not boarded);
  // incubation_speed below 1 slows an egg whose parent is away.
  static SimulationReport simulate(CreatureState& creature, const SpeciesData& species,
                                   const CreatureBalance& balance, double now_utc,
                                   bool is_night = false, double incubation_speed = 1.0,
                                   double boarding = 0.0);
  static bool should_flee(const CreatureState& creature, const CreatureBalance& balance);
  // Refusal text, "" when done.
  static std::string apply_remedy(CreatureState& creature, const CreatureBalance& balance);
  static int level_for(int64_t experience, const CreatureBalance& balance);
  // Refusal text, "" when the action may be done.
  static std::string action_block_reason(const CreatureState& creature, std::string_view action,
                                         const CreatureBalance& balance);
  // Refusal text, "" when done; scale multiplies the positive effects (below 0 it counts as 0).
  static std::string apply_action(CreatureState& creature, std::string_view action,
                                  const CreatureBalance& balance, double scale = 1.0);

  // Energy under which "play" is refused; a constant of that rule, not a tuning field.
  static constexpr double PLAY_MIN_ENERGY = 15.0;
};

}  // namespace tolvary
