/*
 * Runs the household through time: it loads the game, lets simulate_now bring the companion and
 * residents up to the clock, and saves. Passes come from the frame timer, from resuming, from a
 * change of place and from clock jumps. Signals go out during a pass and their listeners may
 * change the household, so the pass works on snapshots and looks again after emitting. Call start
 * before frame: until looping_ is set, the frame, close, pause and resume hooks do nothing.
 */
#include "rules/core/game_state.h"

#include <algorithm>
#include <cmath>

#include "base/file_io.h"
#include "base/hash.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/strings.h"
#include "base/switches.h"
#include "rules/genetics/genetics.h"
#include "rules/world/day_cycle.h"

namespace tolvary {


GameState::GameState(Clock& clock, GameTables t)
    : tables(std::move(t)), save_path(join_path(user_data_dir(), std::string(SAVE_PATH))),
      clock_(clock) {}

// The listener captures this, and the clock is held by reference and may outlive the state.
GameState::~GameState() { clock_.time_jumped.disconnect(jump_listener_); }

std::vector<CreatureState> values_of(const std::vector<CreaturePtr>& creatures) {
  std::vector<CreatureState> out;
  out.reserve(creatures.size());
  for (const auto& c : creatures) {
    // Null entries are dropped, so positions may shift against the input.
    if (c) out.push_back(*c);
  }
  return out;
}

int64_t GameState::today() const {
  // Whole UTC days: 172 800 seconds is day 2. Floor keeps moments before the epoch on the earlier
  // day.
  const double day = std::floor(now_utc() / 86400.0);
  if (!std::isfinite(day)) return 0;
  return static_cast<int64_t>(std::clamp(day, -1e15, 1e15));
}

bool GameState::is_night_now() const {
  return DayCycle::is_night(DayCycle::local_hour(now_utc(), clock_.tz_offset_minutes()));
}

// --- start-up and loop -----------------------------------------------------------------------

void GameState::start(const std::vector<std::string>& switches) {
  const Switches args(switches);
  if (args.has("--test-mode")) {
    test_mode = true;
    save_path = join_path(user_data_dir(), std::string(TEST_SAVE_PATH));
    // Each test run starts without the previous run's save.
    remove_file(save_path);
  }
  if (args.has("--server")) {
    server_mode_ = true;
    persist = false;
    clock_.offset_seconds = 0.0;
    // A server leaves before loading, so it gets no jump listener and no loop.
    return;
  }
  load_game();
  const std::string place = args.value("--start-location=");
  if (!place.empty()) player_location = place;
  if (test_mode && !companion && !args.has("--pick-starter")) {
    std::string starter = args.value("--starter=");
    if (starter.empty()) starter = std::string(TEST_STARTER);
    adopt(starter);
  }
  // Calling start again must not leave two listeners, which would simulate and save twice per
  // jump.
  clock_.time_jumped.disconnect(jump_listener_);
  jump_listener_ = clock_.time_jumped.connect([this](double) {
    // Simulated first, so the save holds the state after the jump.
    simulate_now();
    save_game();
  });
  simulate_now();
  // The jumps come once the listener is connected and the loaded game has caught up, so each one
  // runs its own pass and save.
  apply_switch_jumps(switches);
  looping_ = true;
}

void GameState::apply_switch_jumps(const std::vector<std::string>& switches) {
  for (const auto& s : switches) {
    double value = 0.0;
    if (starts_with(s, "--advance-hours=")) {
      // 16 is the length of "--advance-hours=", as 7 is that of "--hour=" below.
      if (parse_real(std::string_view(s).substr(16), value)) clock_.advance(value * 3600.0);
    } else if (starts_with(s, "--hour=")) {
      if (!parse_real(std::string_view(s).substr(7), value)) continue;
      const double here = DayCycle::local_hour(now_utc(), clock_.tz_offset_minutes());
      double delta = std::fmod(value - here, 24.0);
      // The jump goes forward to the next such hour: at 20:00, asking for 6 gives -14, then 10
      // hours ahead.
      if (delta < 0.0) delta += 24.0;
      clock_.advance(delta * 3600.0);
    }
  }
}

void GameState::frame(double dt) {
  // Written as a negation so that NaN is refused along with zero and negative steps.
  if (!looping_ || !(dt > 0.0) || !std::isfinite(dt)) return;
  tick_acc_ += dt;
  save_acc_ += dt;
  if (tick_acc_ >= TICK_SECONDS) {
    // Reset rather than reduced, so one very long frame causes a single pass, not a burst.
    tick_acc_ = 0.0;
    simulate_now();
  }
  if (save_acc_ >= AUTOSAVE_SECONDS) {
    save_acc_ = 0.0;
    save_game();
  }
}

void GameState::on_close() {
  if (looping_) save_game();
}

void GameState::on_pause() {
  if (looping_) save_game();
}

void GameState::on_resume() {
  if (looping_) simulate_now();
}

// --- lookups ---------------------------------------------------------------------------------

CreaturePtr GameState::find_resident(std::string_view uuid) const {
  if (uuid.empty()) return nullptr;
  for (const auto& r : residents) {
    if (r->creature_uuid == uuid) return r;
  }
  return nullptr;
}

CreaturePtr GameState::find_creature(std::string_view uuid) const {
  if (companion && !uuid.empty() && companion->creature_uuid == uuid) return companion;
  return find_resident(uuid);
}

std::vector<CreaturePtr> GameState::all_creatures() const {
  std::vector<CreaturePtr> out;
  out.reserve(residents.size() + 1);
  if (companion) out.push_back(companion);
  out.insert(out.end(), residents.begin(), residents.end());
  return out;
}

bool GameState::in_team(std::string_view uuid) const {
  return std::find(team.begin(), team.end(), uuid) != team.end();
}

std::vector<CreaturePtr> GameState::team_members() const {
  std::vector<CreaturePtr> out;
  if (companion) out.push_back(companion);
  for (const auto& uuid : team) {
    if (auto r = find_resident(uuid)) out.push_back(r);
  }
  return out;
}

const SpeciesData* GameState::species_of(const CreatureState& creature) const {
  return tables.species ? tables.species->by_id(creature.species_id) : nullptr;
}

// --- the simulation pass ---------------------------------------------------------------------

Json GameState::simulate_now() {
  // This copy keeps the companion alive through the pass even if a listener replaces it.
  const CreaturePtr lead = companion;
  if (!lead) return Json::object();
  const CreatureBalance& bal = *tables.balance;
  const double now = now_utc();
  const bool night = is_night_now();
  const double risk = bal.health_risk_threshold;

  SimulationReport report;
  if (const SpeciesData* sp = species_of(*lead)) {
    const bool was_sick = lead->sick;
    // Taken before the pass so that hunger is told on the crossing alone. With a threshold of 20,
    // going from 25 to 18 emits, and going on from 18 to 15 does not.
    const bool was_fed = lead->need(Need::HUNGER) >= risk;
    report = CreatureSim::simulate(*lead, *sp, bal, now, night, 1.0, 0.0);
    if (was_fed && lead->need(Need::HUNGER) < risk && lead->life_stage != Stage::EGG) creature_hungry.emit(lead);
    if (!was_sick && lead->sick) creature_fell_sick.emit(lead);
  } else {
    // Equal stages keep the stage signal at the end quiet when the species is unknown.
    report.old_stage = report.new_stage = lead->life_stage;
  }

  // Listeners may change the household: walk a snapshot, skip what left meanwhile.
  const std::vector<CreaturePtr> snapshot = residents;
  std::vector<CreaturePtr> fleeing;
  auto still_resident = [this](const CreaturePtr& c) {
    return std::find(residents.begin(), residents.end(), c) != residents.end();
  };
  for (const auto& r : snapshot) {
    if (!still_resident(r)) continue;
    const SpeciesData* sp = species_of(*r);
    if (!sp) continue;
    const bool was_sick = r->sick;
    const bool was_fed = r->need(Need::HUNGER) >= risk;
    const bool member = in_team(r->creature_uuid);
    // Boarding applies to residents outside the team, at a level that depends on whether a zone
    // matches one of their elements.
    double boarding = 0.0;
    if (!member) {
      boarding = habitat_of(*r).empty() ? bal.boarding_level : bal.boarding_level_habitat;
    }
    const SimulationReport rep =
        CreatureSim::simulate(*r, *sp, bal, now, night, _incubation_speed(*r), boarding);
    // Each listener may release the creature: stop telling about one that left.
    if (member && r->life_stage != Stage::EGG && was_fed && r->need(Need::HUNGER) < risk) {
      creature_hungry.emit(r);
    }
    if (!still_resident(r)) continue;
    if (rep.old_stage == Stage::EGG && rep.new_stage != Stage::EGG) {
      quest_event("hatch", r->species_id);
      // The hatching is counted and saved before listeners hear of it, as they may release the
      // creature.
      save_game();
      creature_hatched.emit(r);
      if (!still_resident(r)) continue;
    }
    if (!was_sick && r->sick) creature_fell_sick.emit(r);
    if (!still_resident(r)) continue;
    // Fleeing creatures are gathered here and removed after the loop, once every resident has been
    // simulated.
    if (!member && CreatureSim::should_flee(*r, bal)) fleeing.push_back(r);
  }

  bool any_fled = false;
  for (const auto& r : fleeing) {
    // A listener may have removed this one since it was listed, so it is looked up again.
    const auto it = std::find(residents.begin(), residents.end(), r);
    if (it == residents.end()) continue;
    residents.erase(it);
    lost.push_back({r->nickname, r->species_id, now});
    while (lost.size() > LOST_LOG_MAX) lost.erase(lost.begin());
    any_fled = true;
    creature_fled.emit(r);
  }
  if (any_fled) {
    // The team is pruned before saving so that no uuid of a fled creature is stored.
    prune_team();
    save_game();
    residents_changed.emit();
  }

  if (report.old_stage != report.new_stage) {
    companion_stage_changed.emit(report.old_stage, report.new_stage);
    save_game();
  }
  if (report.elapsed_s > 0.0) companion_changed.emit();
  return report.to_dict();
}

void GameState::set_location(const std::string& place) {
  // The time up to now is settled before the move, so it is simulated with the old place.
  simulate_now();
  player_location = place;
  if (companion) companion->location = place;
  for (const auto& m : team_members()) m->location = place;
  save_game();
  location_changed.emit(place);
}

// --- household rules the pass leans on ---------------------------------------------------------

bool GameState::adopt(const std::string& species_id) {
  const SpeciesData* sp = tables.species ? tables.species->by_id(species_id) : nullptr;
  if (!sp || !(sp->is_starter || sp->first_egg)) {
    log_warning(strf("Espèce de départ inconnue : %s", species_id.c_str()));
    return false;
  }
  auto c = std::make_shared<CreatureState>(CreatureState::create(*sp, "local", now_utc(), true));
  // The seed comes from the creature's uuid, which ties the genome to that creature.
  c->genome = Genetics::random_genome(sp, hash_text(c->creature_uuid));
  c->genome_version = 1;
  c->is_active_companion = true;
  c->location = player_location;
  companion = c;
  species = sp;
  // The kit goes to an empty bag without plots, so adopting again with goods in hand brings no
  // second one.
  if (inventory.items.empty() && inventory.plots.empty()) _give_starter_kit();
  if (std::find(discovered_species.begin(), discovered_species.end(), species_id) ==
      discovered_species.end()) {
    discovered_species.push_back(species_id);
  }
  last_action_utc.clear();
  save_game();
  companion_adopted.emit();
  companion_changed.emit();
  return true;
}

std::string GameState::habitat_of(const CreatureState& creature) const {
  const SpeciesData* sp = species_of(creature);
  if (!sp) return "";
  // The species' own order of elements decides, not the order of the zones: the first element that
  // has a zone wins.
  for (const auto& element : sp->affinities) {
    for (const auto& [slot, built] : zones) {
      if (built == element) return element;
    }
  }
  return "";
}

int GameState::zone_slot_of(std::string_view element) const {
  for (const auto& [slot, built] : zones) {
    if (built != element) continue;
    long long n = -1;
    // A saved slot key outside the refuge (or past int) names no zone.
    if (parse_int(slot, n) && n >= 0 && n < tables.balance->zone_slots) return static_cast<int>(n);
  }
  return -1;
}

void GameState::prune_team() {
  // The companion fills one place without being listed in team, so a team_size of 4 leaves 3
  // uuids. A size of 0 gives a cap of 0 instead of wrapping round.
  const size_t cap = static_cast<size_t>(std::max(0, tables.balance->team_size - 1));
  std::vector<std::string> kept;
  for (const auto& uuid : team) {
    if (kept.size() >= cap) break;
    const auto r = find_resident(uuid);
    // Eggs, departed residents and duplicates go, while the order of the rest is kept.
    if (!r || r->life_stage == Stage::EGG) continue;
    if (std::find(kept.begin(), kept.end(), uuid) != kept.end()) continue;
    kept.push_back(uuid);
  }
  // Listeners hear of a real change only, so pruning can be called freely.
  if (kept != team) {
    team = std::move(kept);
    team_changed.emit();
  }
}

double GameState::_incubation_speed(const CreatureState& creature) const {
  if (creature.life_stage != Stage::EGG) return 1.0;
  const auto away = [this](const std::string& parent) {
    // An unrecorded parent does not count as away. One parent missing slows the egg as much as
    // two.
    return !parent.empty() && !find_resident(parent);
  };
  if (away(creature.parent_a_uuid) || away(creature.parent_b_uuid)) {
    return tables.balance->incubation_parent_away_speed;
  }
  return 1.0;
}

}  // namespace tolvary
