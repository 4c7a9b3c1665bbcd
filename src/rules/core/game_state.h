// The state of one player's game and the facade of every operation that changes it. The client
// runs one global instance with a start-up and a frame loop; the game server makes one more
// per connected player, which runs neither. No singletons inside: everything an instance
// needs comes in through its clock and its shared tables.
//
// Results follow one convention: a French refusal text ("" when done), a bool, or an ActResult
// dictionary. A refused operation changes nothing beyond the simulation pass it may have run
// first; a successful one saves the whole document and emits its signals.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "rules/core/clock.h"
#include "rules/core/game_tables.h"
#include "rules/creature/creature_sim.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_data.h"
#include "rules/minigame/minigame_balance.h"
#include "rules/items/inventory.h"
#include "rules/quests/quest_log.h"

namespace tolvary {

using CreaturePtr = std::shared_ptr<CreatureState>;

// One creature that fled, oldest first in `lost`.
struct LostEntry {
  std::string nickname;
  std::string species_id;
  double utc = 0.0;
};

class GameState {
 public:
  static constexpr std::string_view SAVE_PATH = "tolvary_save.json";
  static constexpr std::string_view TEST_SAVE_PATH = "tolvary_test_save.json";
  static constexpr size_t LOST_LOG_MAX = 20;
  static constexpr std::string_view TEST_STARTER = "lumeli";
  static constexpr double TICK_SECONDS = 1.0;
  static constexpr double AUTOSAVE_SECONDS = 30.0;

  GameState(Clock& clock, GameTables tables);
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  // --- household and records -------------------------------------------------------------
  CreaturePtr companion;                    // the lead; none until a starter or egg is adopted
  const SpeciesData* species = nullptr;     // the companion's species (owned by the catalogue)
  std::vector<CreaturePtr> residents;       // every other creature, in order of arrival
  std::vector<std::string> team;            // uuids of travelling residents, in team order
  std::vector<LostEntry> lost;              // creatures that fled, at most LOST_LOG_MAX
  std::map<std::string, std::string> zones;  // refuge slot (as text) -> element name
  std::map<std::string, int64_t> duels;      // trainer id -> UTC day of the last rewarded win
  Json minigames = Json{{"best", Json::object()}, {"day", Json::object()}};
  std::vector<std::string> discovered_species;
  Json breeding_log = Json::array();
  std::string player_location = "village";

  GameTables tables;
  bool combat = false;  // every battle entry of the client; no operation sets it
  bool test_mode = false;
  bool persist = true;  // false: saving writes nothing and answers true
  std::string save_path;

  // Moments of the last successful care action (key uuid + "|" + action) and of the last
  // trick practice (key uuid); never saved.
  std::map<std::string, double> last_action_utc;
  std::map<std::string, double> last_trick_utc;

  // --- signals ---------------------------------------------------------------------------
  Signal<> companion_changed;
  Signal<> companion_adopted;
  Signal<> starter_required;
  Signal<Stage, Stage> companion_stage_changed;
  Signal<const std::string&, bool, const std::string&> action_result;
  Signal<const std::string&> location_changed;
  Signal<const std::string&> species_discovered;
  Signal<const CreaturePtr&> creature_tamed;
  Signal<const CreaturePtr&> egg_laid;
  Signal<> inventory_changed;
  Signal<const CreaturePtr&> creature_hatched;
  Signal<> residents_changed;
  Signal<const CreaturePtr&> creature_fell_sick;
  Signal<const CreaturePtr&> creature_fled;
  Signal<const CreaturePtr&> creature_hungry;
  Signal<const CreaturePtr&> creature_released;
  Signal<const std::string&> quest_completed;
  Signal<> quests_changed;
  Signal<> team_changed;
  Signal<const CreaturePtr&, int, const std::vector<std::string>&> creature_leveled;
  Signal<> home_changed;

  // --- clock, start-up and loop ------------------------------------------------------------
  Clock& clock() const { return clock_; }
  double now_utc() const { return clock_.now_utc(); }
  // UTC day number of now: keys every once-a-day rule.
  int64_t today() const;
  // Night for the simulation: the local hour of the machine that runs this game state.
  bool is_night_now() const;

  // The global instance's start-up, with the user switches (arguments after the program's).
  void start(const std::vector<std::string>& switches);
  // One frame of the loop: the 1 s simulation tick and the 30 s autosave.
  void frame(double dt);
  // Close and pause save; resume runs a pass.
  void on_close();
  void on_pause();
  void on_resume();
  bool server_mode() const { return server_mode_; }

  // --- lookups and the simulation pass ----------------------------------------------------
  bool has_companion() const { return companion != nullptr; }
  CreaturePtr find_resident(std::string_view uuid) const;
  CreaturePtr find_creature(std::string_view uuid) const;
  std::vector<CreaturePtr> all_creatures() const;
  bool in_team(std::string_view uuid) const;
  std::vector<CreaturePtr> team_members() const;
  // Simulates the household up to now; answers the companion's report ({} without one).
  Json simulate_now();
  void set_location(const std::string& place);

  // Number of saves requested that succeeded (the autosave counter the debug panel shows).
  int64_t saves_done = 0;

  // --- save document and save exchange ---------------------------------------------------
  bool save_game();
  bool load_game();

  // --- companion, team, refuge and care --------------------------------------------------
  bool adopt(const std::string& species_id);
  // Element of a built zone among the creature's species' elements, "" when none.
  std::string habitat_of(const CreatureState& creature) const;
  int zone_slot_of(std::string_view element) const;
  // Keeps the team list to non-egg residents, no repeats, at most team_size - 1 entries;
  // emits team_changed when it changed (the caller saves).
  void prune_team();
  // Incubation speed of an egg: slowed while one of its parents is away.
  double _incubation_speed(const CreatureState& creature) const;

  // --- breeding --------------------------------------------------------------------------

  // --- bag, garden and cooking -----------------------------------------------------------
  Inventory inventory;
  // The economy table (tables.economy, or the defaults when none was handed in).
  const EconomyBalance& economy() const;
  // Adds the starter kit to the bag and makes sure the garden has its plots.
  void _give_starter_kit();
  // Picks every ripe plot: {crop: count picked}, {} when nothing was ripe.
  ItemCounts harvest_garden();
  bool cook(const std::string& recipe_id);
  // Spends one of the item.
  bool consume(const std::string& item);
  // Sows another crop on a plot: a French refusal or "".
  std::string plant(int plot, const std::string& crop);

  // --- quests ----------------------------------------------------------------------------
  QuestLog quests;
  // The quest table: tables.quest_defs, loaded from tables.resources on first use when none
  // was handed in.
  const QuestBalance& _qdefs();
  // Counts an event for the active quests; emits quests_changed, then quest_completed for
  // each quest it finished. Does not save: the operation that sent it does.
  void quest_event(const std::string& type, const std::string& target = "", int amount = 1);
  bool accept_quest(const std::string& id);
  // The reward added to the bag, or {} when nothing was claimed.
  ItemCounts claim_quest(const std::string& id);

  // --- wild creatures and taming ---------------------------------------------------------

  // --- pet home --------------------------------------------------------------------------

  // --- minigames -------------------------------------------------------------------------
  const MinigameBalance& _mdefs();
  std::string minigame_block_reason(const std::string& game, const std::string& uuid);
  int64_t minigame_best(const std::string& game) const;
  bool minigame_reward_available(const std::string& game) const;
  // {"ok", "message", "score", "max", "mult", "record", "reward"}, or {"ok": false, "message"}.
  Json finish_minigame(const std::string& game, const std::string& uuid, int64_t score,
                       uint32_t seed, bool duo = false);

  // --- battles and duels -----------------------------------------------------------------

 private:
  const SpeciesData* species_of(const CreatureState& creature) const;
  void apply_switch_jumps(const std::vector<std::string>& switches);

  Clock& clock_;
  bool server_mode_ = false;
  bool looping_ = false;
  double tick_acc_ = 0.0;
  double save_acc_ = 0.0;
};

}  // namespace tolvary
