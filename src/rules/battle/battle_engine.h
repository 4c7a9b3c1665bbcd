// The seeded, turn-based rules object of one battle: the player's creature (or team) against a
// wild creature, a village trainer's team or another player's team. Each turn's actions become
// French event lines and, at the end, a result. Client and game server run the same engine on
// the same seed with the same actions and must produce the same lines, so every random number
// comes from the engine's one generator, drawn in a fixed order.
//
// Rules 1: five basic actions. Rules 2: moves, types, statuses, stat changes and a weighted
// computer choice. Rules 3: rules 2 with a party, switches and knock-out replacements; trainer
// duels and lockstep player duels.
//
// Battle action strings: "attack", "protect", "talent", "soothe", "retreat", "move:<id>",
// "switch:<party index>", or "" for a player-duel side that waits.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/rng.h"
#include "rules/battle/fighter.h"
#include "rules/creature/creature_balance.h"
#include "rules/creature/creature_state.h"
#include "rules/creature/species_catalog.h"

namespace tolvary {

// Attack types against which a species is weak (multiplier above 1.01) or that it resists
// (below 0.99), in the order the type chart is kept.
struct Weaknesses {
  std::vector<std::string> weak;
  std::vector<std::string> resist;
};

class BattleEngine {
 public:
  static constexpr int RULES_LATEST = 3;
  static constexpr std::array<std::string_view, 5> ACTIONS = {"attack", "protect", "talent",
                                                              "soothe", "retreat"};
  // Button labels, in the order of ACTIONS.
  static constexpr std::array<std::string_view, 5> ACTION_NAMES = {"Attaque", "Protection",
                                                                   "Talent", "Apaiser", "Retraite"};
  // Turn-order priority of the basic actions; every other action has 0.
  static constexpr std::array<std::pair<std::string_view, int>, 2> PRIORITY = {
      {{"retreat", 2}, {"protect", 1}}};
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> STATUS_NAMES = {
      {{"burn", "brûlé"}, {"poison", "empoisonné"}, {"stun", "engourdi"}}};

  // --- fighters and tables ----------------------------------------------------------------
  static Fighter make_fighter(const SpeciesData& species, Stage stage, double trust,
                              const CreatureBalance& balance, const std::string& name = "",
                              int level = 1);
  // The species' moves whose level is reached, in species order.
  static std::vector<std::string> moves_known(const SpeciesData& species, int level);
  static double type_multiplier(const CreatureBalance& balance, const std::string& attack_type,
                                const std::vector<std::string>& target_types);
  static Weaknesses weaknesses(const CreatureBalance& balance, const SpeciesData& species);
  // The status word shown in lines ("brûlé"…), "" for an unknown status.
  static std::string_view status_name(std::string_view status);
  static int priority_of(std::string_view action);

  // --- factories: no engine (nullptr) when a fighter cannot be built --------------------------
  // The creature alone against a wild fighter of its own stage and level. Rules are clamped
  // to 1..3, and rules 3 becomes 2: without a team there is no party to switch.
  static std::unique_ptr<BattleEngine> against_wild(const CreatureState& creature,
                                                    const SpeciesData& wild,
                                                    const SpeciesCatalog& catalog,
                                                    std::shared_ptr<const CreatureBalance> balance,
                                                    uint32_t seed, int rules = 1);
  // Team fighters, in order; creatures of an unknown species are left out. Health below
  // battle_min_hp_ratio still enters with that share of max hp.
  static std::vector<Fighter> team_fighters(const std::vector<CreatureState>& creatures,
                                            const SpeciesCatalog& catalog,
                                            const CreatureBalance& balance);
  static std::unique_ptr<BattleEngine> against_wild_team(
      const std::vector<CreatureState>& team, const SpeciesData& wild,
      const SpeciesCatalog& catalog, std::shared_ptr<const CreatureBalance> balance, uint32_t seed);
  // trainer_team: [species id, level] entries; entries of an unknown species are left out.
  static std::unique_ptr<BattleEngine> against_trainer(
      const std::vector<CreatureState>& team,
      const std::vector<std::pair<std::string, int>>& trainer_team, const std::string& trainer_name,
      const SpeciesCatalog& catalog, std::shared_ptr<const CreatureBalance> balance, uint32_t seed);
  static std::unique_ptr<BattleEngine> against_player(
      const std::vector<CreatureState>& team_a, const std::vector<CreatureState>& team_b,
      const std::string& name_a, const std::string& name_b, const SpeciesCatalog& catalog,
      std::shared_ptr<const CreatureBalance> balance, uint32_t seed);

  BattleEngine(std::shared_ptr<const CreatureBalance> balance, uint32_t seed, int rules);

  // --- fields -------------------------------------------------------------------------------
  // "" while running; "victory", "defeat", "pacified", "fled", "enemy_fled" or "draw".
  std::string result;
  int turn = 1;
  std::shared_ptr<const CreatureBalance> balance;
  Rng rng;
  std::vector<std::string> history;
  int rules = 1;

  // Teams and duels (rules 3). The active fighters live in `party` / `enemy_party` when those
  // are not empty, so player() is always party[active].
  std::vector<Fighter> party;
  int active = 0;
  bool pending_switch = false;
  std::vector<int> participated;  // party indices ever active, in order
  std::vector<int> knocked_out;   // party indices that fell, in order
  std::vector<Fighter> enemy_party;
  int enemy_active = 0;
  std::string trainer_name;  // trainer, or side b's player; non-empty in every duel
  bool pvp = false;
  std::string player_name;  // side a's player in a player duel
  bool enemy_pending_switch = false;
  bool flipped = false;

  // The active fighters.
  Fighter& player() { return party.empty() ? solo_player_ : party[active]; }
  const Fighter& player() const { return party.empty() ? solo_player_ : party[active]; }
  Fighter& enemy() { return enemy_party.empty() ? solo_enemy_ : enemy_party[enemy_active]; }
  const Fighter& enemy() const {
    return enemy_party.empty() ? solo_enemy_ : enemy_party[enemy_active];
  }

  // --- queries and turns --------------------------------------------------------------------
  bool is_over() const { return !result.empty(); }
  bool is_duel() const { return !trainer_name.empty(); }
  bool is_valid_action(std::string_view action) const;
  // The move's record, or nullptr when the table has none.
  const MoveRecord* move(std::string_view id) const;
  // Party indices whose fighter stands, in party order.
  std::vector<int> alive_indices(bool exclude_active = true) const;
  std::vector<std::string> participant_uuids() const;
  std::vector<std::string> fainted_uuids() const;

  // The turn's new event lines; none when over or the action is not valid.
  std::vector<std::string> play_turn(std::string_view action);
  // The computer's choice, one draw each.
  std::string choose_ai_action();
  std::string choose_ai_action_v2();

  // Player duels; sides are 0 (a, the inviting player) and 1 (b) in the canonical orientation.
  bool needs_action(int side) const;
  bool valid_for(int side, std::string_view action);
  void swap_sides();
  // Both actions, in the canonical orientation; trusts them (callers check valid_for).
  std::vector<std::string> play_pvp(std::string_view action_a, std::string_view action_b);
  // play_pvp from whichever side this engine shows.
  std::vector<std::string> play_pvp_view(std::string_view action_a, std::string_view action_b);

  // --- turn parts (internal by habit) -------------------------------------------------------
  std::vector<std::string> _play_turn_v1(std::string_view action);
  std::vector<std::string> _play_turn_v2(std::string_view action);
  std::vector<std::string> _play_turn_v3(std::string_view action);
  std::string _switch_to(int index);
  std::string _pvp_switch(int side, int index);
  std::vector<std::string> _pvp_after_turn();
  std::string _check_enemy_knockout();
  std::string _check_knockout();

 private:
  // Which side acts: the player's fighter or the enemy.
  enum class Side { PLAYER, ENEMY };
  Fighter& fighter(Side side) { return side == Side::PLAYER ? player() : enemy(); }
  static Side other(Side side) { return side == Side::PLAYER ? Side::ENEMY : Side::PLAYER; }

  // The rules 2 mapping of "attack" and "talent" onto the fighter's moves.
  std::string resolve_action(const Fighter& f, std::string_view action) const;
  int action_priority(std::string_view action) const;
  // Whether the enemy (side b in a player duel) acts first: priority, speed, then one draw.
  bool enemy_first(std::string_view player_action, std::string_view enemy_action);
  void basic_action(Side side, std::string_view action, std::vector<std::string>& lines);
  void hit_v1(Side side, double power, bool with_affinity, const std::string& hit_name,
              std::vector<std::string>& lines);
  void act_v2(Side side, std::string_view action, std::vector<std::string>& lines);
  void move_hit(Side side, const MoveRecord& m, std::vector<std::string>& lines);
  // Applies a status effect; answers its line, "" when it did not take.
  std::string apply_status(Fighter& target, std::string_view effect);
  void status_damage(Side side, std::vector<std::string>& lines);
  // Lowers the target's hp and calm; answers the amount.
  int take_damage(Fighter& target, double damage);
  void knock_out_line(Side attacker, Fighter& target, std::string& line);
  void regen_stamina(Fighter& f) const;
  void end_of_turn(std::vector<std::string>& lines, bool test_limit);
  static int parse_switch(std::string_view action);

  Fighter solo_player_;
  Fighter solo_enemy_;
};

}  // namespace tolvary
