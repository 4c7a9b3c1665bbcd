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
#include <optional>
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
#include "rules/home/home_balance.h"
#include "rules/home/home_record.h"
#include "rules/items/inventory.h"
#include "rules/quests/quest_log.h"

namespace tolvary {

using CreaturePtr = std::shared_ptr<CreatureState>;

// Copies of the creatures a list points to, empty places skipped: battles work on values.
std::vector<CreatureState> values_of(const std::vector<CreaturePtr>& creatures);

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
  ~GameState();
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
  // Writes the whole document to save_path (nothing when persist is false); false and a
  // warning when the write failed, the previous file then being untouched.
  bool save_game();
  // Loads save_path, clock offset included: true when a companion was loaded. An unreadable
  // file is set aside under its ".illisible-" name with a warning.
  bool load_game();
  // The server's per-player load: decode and apply, the clock untouched; true only when both
  // succeeded and a companion exists.
  bool load_text(const std::string& text);
  // The text save_game would write now, also when persist is false.
  std::string export_save_text() const;
  // Replaces the game by a downloaded document. The document is checked whole on a scratch
  // game first: on any failure nothing changes, the save file included.
  bool import_save_text(const std::string& text);
  // Merges the server's document: creatures on both sides keep their objects; the clock, the
  // place and the cooldowns stay local.
  bool apply_server_save(const Json& document);
  // Takes the needs, stage, sleep, experience and simulation time of the server's companion.
  bool apply_server_companion(const Json& record);
  // A new game: the save file is deleted and a starter is asked for.
  void reset_game();

  // --- companion, team, refuge and care --------------------------------------------------
  // The longest nickname, in characters (NAME_MAX itself is a POSIX macro).
  static constexpr size_t NAME_MAX_CHARS = 16;
  // The need a care action looks after, for the coin rule ("happiness" for any other action).
  static std::string_view care_need(std::string_view action);

  bool adopt(const std::string& species_id);
  // A care action on the creature with that uuid ("" = the companion); its text goes out
  // through action_result.
  bool perform_action(const std::string& action, const std::string& target_uuid = "");
  bool swap_companion(const std::string& uuid);
  std::string add_to_team(const std::string& uuid);
  std::string remove_from_team(const std::string& uuid);
  std::string set_lead(const std::string& uuid);
  std::string build_zone(int64_t slot, const std::string& element);
  // "2 carotte + 2 citrouille": counts and lower-case item names of a cost.
  std::string _cost_text(const std::map<std::string, int, std::less<>>& cost) const;
  std::string rest_team();
  std::string release(const std::string& uuid);
  std::string use_remedy(const std::string& uuid = "");
  std::string rename(const std::string& uuid, const std::string& name);
  // Element of a built zone among the creature's species' elements, "" when none.
  std::string habitat_of(const CreatureState& creature) const;
  int zone_slot_of(std::string_view element) const;
  // Keeps the team list to non-egg residents, no repeats, at most team_size - 1 entries;
  // emits team_changed when it changed (the caller saves).
  void prune_team();
  // Incubation speed of an egg: slowed while one of its parents is away.
  double _incubation_speed(const CreatureState& creature) const;

  // --- breeding --------------------------------------------------------------------------
  // {"ok", "reason", "egg"}: idempotent per operation id through the breeding log; seed 0 means
  // the hash of the operation id. "egg" is the egg's record (null on a refusal).
  struct BreedResult {
    bool ok = false;
    std::string reason;
    CreaturePtr egg;
    Json to_dict() const;
  };
  BreedResult breed(const std::string& uuid_a, const std::string& uuid_b, const std::string& op_id,
                    uint32_t seed = 0);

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
  // A capacity above 0 reached by the residents (eggs count, the companion does not).
  bool refuge_full() const;
  // Takes a creature in as an adult resident: the given genome when valid, else one seeded by
  // the new uuid; a non-empty origin becomes its birth record. Joins the team when there is
  // room. Sends "tame", saves, emits creature_tamed. None for an unknown species or a full
  // refuge.
  CreaturePtr tame(const std::string& species_id, const Json& genome = Json::object(),
                   const Json& origin = Json::object());
  // Residents of that species.
  int count_tamed(std::string_view species_id) const;
  bool is_discovered(std::string_view species_id) const;
  // True when newly discovered: sends "discover", saves, emits species_discovered.
  bool discover(const std::string& species_id);

  // --- pet home --------------------------------------------------------------------------
  static constexpr double TRICK_PRACTICE_SECONDS = 1.5;
  // None until first needed: _home() then makes a new one.
  std::optional<HomeRecord> home;
  // The home table: tables.home_defs, loaded from tables.resources on first use when none was
  // handed in.
  const HomeBalance& _hdefs();
  HomeRecord new_home();
  HomeRecord& _home();
  int64_t coins();
  // Coins actually added: capped ones within the daily cap. Emits home_changed when any were
  // added; does not save (its callers do).
  int64_t earn_coins(int64_t n, bool capped = true);
  int64_t owned_count(std::string_view decor_id);
  int64_t placed_count(std::string_view decor_id);
  std::string buy_decor(const std::string& decor_id);
  // The zone test uses the point as given; the stored point is snapped to 0.5.
  std::string place_decor(const std::string& decor_id, double x, double y);
  std::string move_decor(int64_t index, double x, double y);
  std::string store_decor(int64_t index);
  int64_t trick_level(std::string_view uuid, std::string_view trick);
  // {"ok", "message", "level", "learned"}; a practice within TRICK_PRACTICE_SECONDS of the
  // creature's last one is refused with an empty message.
  Json practice_trick(const std::string& uuid, const std::string& trick);
  bool gift_available();
  int64_t tips_left();
  // kind "daily" or "visitor": {"ok", "message", "coins"}.
  Json claim_gift(const std::string& kind);
  // Catalogue species with a visitor kit, in catalogue order.
  std::vector<const SpeciesData*> visitor_species() const;
  bool adoption_available();
  // {"ok", "message", "uuid"}: the visitor joins as a baby, once per UTC day.
  Json adopt_visitor(const std::string& species_id);

  // --- minigames -------------------------------------------------------------------------
  const MinigameBalance& _mdefs();
  std::string minigame_block_reason(const std::string& game, const std::string& uuid);
  int64_t minigame_best(const std::string& game) const;
  bool minigame_reward_available(const std::string& game) const;
  // {"ok", "message", "score", "max", "mult", "record", "reward"}, or {"ok": false, "message"}.
  Json finish_minigame(const std::string& game, const std::string& uuid, int64_t score,
                       uint32_t seed, bool duo = false);

  // --- battles and duels -----------------------------------------------------------------
  // Why the creature may not fight, "" when it may.
  std::string fight_block_reason(const CreatureState& creature) const;
  // Team members (companion first) that may fight, in team order.
  std::vector<CreaturePtr> fighters() const;
  // The companion's block, for rules 1 and 2 battles.
  std::string battle_block_reason() const;
  // "" when any team member may fight, for rules 3 battles.
  std::string team_battle_block_reason() const;
  // The end of a battle for its participants (the companion alone when none are given):
  // quest events, need and experience changes, level announcements; then companion_changed
  // and a save. Fainted participants take the "defeat" effects.
  void apply_battle_outcome(const std::string& outcome,
                            const std::vector<std::string>& participants = {},
                            const std::vector<std::string>& fainted = {});
  // Emits creature_leveled when the creature's experience now gives a level above the old one.
  void _announce_levels(const CreaturePtr& creature, int level_before);
  // The trainer table: tables.trainer_defs, loaded from tables.resources on first use.
  const TrainerBalance& _tdefs();
  std::string duel_block_reason(const std::string& trainer_id);
  bool duel_reward_available(const std::string& trainer_id) const;
  // The end of a trainer duel: on the first victory of the UTC day over that trainer, its
  // items, "pieces" (coins outside the daily cap) and experience for those who did not faint;
  // then apply_battle_outcome in every case. Answers what was given ({} when nothing).
  ItemCounts finish_duel(const std::string& trainer_id, const std::string& outcome,
                         const std::vector<std::string>& participants,
                         const std::vector<std::string>& fainted);

 private:
  const SpeciesData* species_of(const CreatureState& creature) const;
  void apply_switch_jumps(const std::vector<std::string>& switches);

  Clock& clock_;
  bool server_mode_ = false;
  bool looping_ = false;
  Connection jump_listener_ = 0;
  double tick_acc_ = 0.0;
  double save_acc_ = 0.0;
};

}  // namespace tolvary
