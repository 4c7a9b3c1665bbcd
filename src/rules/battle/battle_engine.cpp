// Rules 1 and 2: actions, hits, moves, statuses, stamina, turn order and the computer's choice.
// The draw order of a turn is part of the contract between client and server: the computer's
// choice, the order draw (only on a full tie), then per action the accuracy draw, the damage
// spread, the status draw, the soothe spread and the retreat draw.
#include "rules/battle/battle_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.h"

namespace tolvary {

namespace {

constexpr std::string_view MOVE_PREFIX = "move:";
constexpr std::string_view SWITCH_PREFIX = "switch:";

// Stamina after a change, in 64 bits first: a tuning table may hold any 32-bit cost or regain.
int changed_stamina(int stamina, int64_t change) {
  // The sum cannot overflow in 64 bits, and a result outside the int range stops at its end.
  // Callers widen a cost before negating it, so the lowest int can be negated too: stamina 0 with
  // a cost of -2147483648 gives 2147483648, stored as 2147483647.
  return static_cast<int>(std::clamp<int64_t>(int64_t{stamina} + change,
                                              std::numeric_limits<int>::min(),
                                              std::numeric_limits<int>::max()));
}

bool is_base_action(std::string_view action) {
  return std::find(BattleEngine::ACTIONS.begin(), BattleEngine::ACTIONS.end(), action) !=
         BattleEngine::ACTIONS.end();
}

}  // namespace

// A null table is replaced by a default-built one, so the other methods dereference balance
// without a test. Rules outside the range are pulled in: 0 becomes 1, and 9 becomes 3.
BattleEngine::BattleEngine(std::shared_ptr<const CreatureBalance> b, uint32_t seed, int r)
    : balance(b ? std::move(b) : std::make_shared<const CreatureBalance>()),
      rng(seed),
      rules(std::clamp(r, 1, RULES_LATEST)) {}

// The pointer leads into the shared table and is not owned by the caller; it must not be kept once
// balance is replaced.
const MoveRecord* BattleEngine::move(std::string_view id) const {
  const auto it = balance->moves.find(id);
  return it == balance->moves.end() ? nullptr : &it->second;
}

// Answers -1 for whatever is not a well-formed switch. The cap of six digits keeps the number at
// 999999 or less, so the sum below cannot overflow. Leading zeros pass: "switch:007" gives 7.
// Whether the index exists in the party is left to is_valid_action.
int BattleEngine::parse_switch(std::string_view action) {
  if (!starts_with(action, SWITCH_PREFIX)) return -1;
  const std::string_view digits = action.substr(SWITCH_PREFIX.size());
  // Plain digits only: no sign, no spaces, nothing a party could be that long.
  if (digits.empty() || digits.size() > 6) return -1;
  int n = 0;
  for (const char ch : digits) {
    if (ch < '0' || ch > '9') return -1;
    n = n * 10 + (ch - '0');
  }
  return n;
}

// Looks at the party only: in a battle without one the list is empty, even though player() still
// stands.
std::vector<int> BattleEngine::alive_indices(bool exclude_active) const {
  std::vector<int> out;
  for (size_t i = 0; i < party.size(); ++i) {
    if (party[i].hp <= 0) continue;
    if (exclude_active && static_cast<int>(i) == active) continue;
    out.push_back(static_cast<int>(i));
  }
  return out;
}

std::vector<std::string> BattleEngine::participant_uuids() const {
  std::vector<std::string> out;
  // Indices that no longer fit the party are skipped rather than read.
  for (int i : participated) {
    if (i >= 0 && i < static_cast<int>(party.size())) out.push_back(party[i].uuid);
  }
  return out;
}

std::vector<std::string> BattleEngine::fainted_uuids() const {
  std::vector<std::string> out;
  for (int i : knocked_out) {
    if (i >= 0 && i < static_cast<int>(party.size())) out.push_back(party[i].uuid);
  }
  return out;
}

// Only answers whether the action may be chosen; it draws nothing and changes nothing. Rules 3 are
// tested first because a pending replacement narrows the choice. Under rules 1 and 2 a switch
// string matches no branch and ends in false.
bool BattleEngine::is_valid_action(std::string_view action) const {
  if (rules >= 3) {
    // Only the other player has to replace a fighter, so this side may only wait with "". When
    // both sides must replace, this line is passed over and a switch is required below.
    if (pvp && !pending_switch && enemy_pending_switch) return action.empty();
    if (starts_with(action, SWITCH_PREFIX)) {
      const int i = parse_switch(action);
      const auto alive = alive_indices(true);
      // A malformed switch parses to -1, which is never in the list, so it is refused here like a
      // fallen, active or absent party member.
      return std::find(alive.begin(), alive.end(), i) != alive.end();
    }
    // With the active fighter to be replaced, everything but a switch is refused.
    if (pending_switch) return false;
  }
  if (is_duel() && (action == "retreat" || action == "soothe")) return false;
  if (is_base_action(action)) return true;
  if (rules >= 2 && starts_with(action, MOVE_PREFIX)) {
    const std::string id(action.substr(MOVE_PREFIX.size()));
    const auto& known = player().moves;
    // Knowing the move is enough: stamina is not tested here. A move that costs too much is a
    // valid action, and act_v2 then spends the turn on a "too tired" line.
    return std::find(known.begin(), known.end(), id) != known.end();
  }
  return false;
}

std::vector<std::string> BattleEngine::play_turn(std::string_view action) {
  if (rules >= 3) return _play_turn_v3(action);
  if (rules == 2) return _play_turn_v2(action);
  return _play_turn_v1(action);
}

// --- the computer's choices -------------------------------------------------------------------

std::string BattleEngine::choose_ai_action() {
  const Fighter& e = enemy();
  // Drawn before any branch, so the generator moves by exactly one step whatever is chosen.
  const double r = rng.randf();
  const bool can_talent = e.stamina >= balance->talent_cost;
  // Below a quarter of its health: 10 % retreat, 25 % protect, and the rest talent or attack,
  // depending on stamina.
  if (e.hp_ratio() < 0.25) {
    if (r < 0.1) return "retreat";
    if (r < 0.35) return "protect";
    return can_talent ? "talent" : "attack";
  }
  // The same draw serves every test below. With enough stamina, a draw of 0.5 gives the talent and
  // 0.7 an attack; without it, 0.5 gives protect if calm is above 60, else an attack.
  if (can_talent && r < 0.6) return "talent";
  if (e.calm > 60.0 && r < 0.6) return "protect";
  if (r > 0.95) return "protect";
  return "attack";
}

// Gives each usable option a weight, then picks one with a single draw in proportion to the
// weights. Options are tried in the order they were added, so both ends must hold the fighter's
// moves in the same order to reach the same choice.
std::string BattleEngine::choose_ai_action_v2() {
  const Fighter& e = enemy();
  const Fighter& p = player();
  const CreatureBalance& b = *balance;
  std::vector<std::pair<std::string, double>> options;
  for (const auto& id : e.moves) {
    const MoveRecord* m = move(id);
    if (!m || m->cost > e.stamina) continue;
    double w = 0.0;
    if (m->kind == "damage") {
      // Expected strength in rough form: power 40 against a multiplier of 1.5, with a same-type
      // bonus of 1.2, weighs 72. Stat changes and defence play no part.
      w = m->power * type_multiplier(b, m->type, p.types);
      if (e.has_type(m->type)) w *= b.type_stab;
    } else if (m->kind == "heal") {
      w = e.hp_ratio() < 0.4 ? 90.0 : 0.0;
    } else if (m->kind == "status") {
      w = p.status.empty() && !p.stunned && !p.stun_guard ? 45.0 : 0.0;
    } else if (m->kind == "buff") {
      w = e.atk_mod < 1.5 && e.def_mod < 1.5 ? 35.0 : 0.0;
    } else if (m->kind == "debuff") {
      // Looks at the attack modifier whatever the debuff lowers: both ends must agree.
      w = p.atk_mod > b.stat_min ? 35.0 : 0.0;
    }
    // Zero, negative and NaN weights are left out, so the total is a sum of positive numbers.
    if (w > 0.0) options.emplace_back(std::string(MOVE_PREFIX) + id, w);
  }
  if (e.hp_ratio() < 0.25 && !is_duel()) options.emplace_back("retreat", 12.0);
  // Added without condition, so the list is never empty and the back() below has an element to
  // read.
  options.emplace_back("protect", e.calm > 60.0 ? 30.0 : 8.0);
  double total = 0.0;
  for (const auto& o : options) total += o.second;
  // With a move at 72 and protect at 8 the total is 80. A draw of 0.5 gives 40, and 40 - 72 is
  // below zero: the move. A draw of 0.95 gives 76, which leaves 4 after the move and -4 after
  // protect: protect.
  double r = rng.randf() * total;
  for (const auto& o : options) {
    r -= o.second;
    if (r <= 0.0) return o.first;
  }
  // Reached when floating-point rounding leaves a remainder just above zero after the last option.
  return options.back().first;
}

// --- turn order -------------------------------------------------------------------------------

std::string BattleEngine::resolve_action(const Fighter& f, std::string_view action) const {
  if (action == "attack") {
    return f.moves.empty() ? std::string(action) : std::string(MOVE_PREFIX) + f.moves[0];
  }
  // The talent stands for the strongest damage move the fighter can pay for, by raw power, with
  // types ignored.
  if (action == "talent") {
    if (f.moves.empty()) return std::string(action);
    const MoveRecord* best = nullptr;
    std::string best_id;
    for (const auto& id : f.moves) {
      const MoveRecord* m = move(id);
      if (!m || m->kind != "damage" || m->cost > f.stamina) continue;
      // Strictly greater, so the earlier of two equal moves is kept: powers 40, 60, 60 give the
      // second move.
      if (!best || m->power > best->power) {
        best = m;
        best_id = id;
      }
    }
    // With no affordable damage move the first move is used, even if its cost is too high; act_v2
    // deals with that.
    return std::string(MOVE_PREFIX) + (best ? best_id : f.moves[0]);
  }
  return std::string(action);
}

// Under rules 2 and up a move brings its own priority, so "attack" and "talent" must go through
// resolve_action first, or they would be looked up as basic actions. An unknown move counts as 0.
int BattleEngine::action_priority(std::string_view action) const {
  if (rules >= 2 && starts_with(action, MOVE_PREFIX)) {
    const MoveRecord* m = move(action.substr(MOVE_PREFIX.size()));
    return m ? m->priority : 0;
  }
  return priority_of(action);
}

// Priority outranks speed: a slow fighter's retreat (2) comes before a fast one's protect (1). The
// generator is touched only in the last line; a draw taken earlier would shift every later roll of
// the turn.
bool BattleEngine::enemy_first(std::string_view player_action, std::string_view enemy_action) {
  const int pp = action_priority(player_action);
  const int ep = action_priority(enemy_action);
  if (pp != ep) return ep > pp;
  const double ps = player().spd;
  const double es = enemy().spd;
  if (ps != es) return es > ps;
  return rng.randf() < 0.5;
}

void BattleEngine::regen_stamina(Fighter& f) const {
  // Only the upper end is capped here; the lower one is just the int limit.
  f.stamina = std::min(balance->battle_stamina_max,
                       changed_stamina(f.stamina, balance->battle_stamina_regen));
}

// Both sides regain stamina even when the battle has just ended. The counter starts at 1, so with
// a limit of 30 the draw comes at the end of the 30th turn, when it reaches 31. The is_over test
// keeps a win on that last turn from being overwritten.
void BattleEngine::end_of_turn(std::vector<std::string>& lines, bool test_limit) {
  regen_stamina(player());
  regen_stamina(enemy());
  ++turn;
  if (test_limit && !is_over() && turn > balance->battle_turn_limit) {
    result = "draw";
    lines.push_back(strf("%s se lasse et s'éloigne.", enemy().name.c_str()));
  }
}

// --- turns ------------------------------------------------------------------------------------

std::vector<std::string> BattleEngine::_play_turn_v1(std::string_view action) {
  // Tested before the first draw: a refused action leaves the generator, the turn counter and the
  // history as they were.
  if (is_over() || !is_valid_action(action)) return {};
  const std::string enemy_action = choose_ai_action();
  // Protection lasts from a fighter's own action to the next turn. It is cleared before either
  // side acts, so a hit that lands before the target's protect is not reduced.
  player().protecting = false;
  enemy().protecting = false;
  std::vector<std::string> lines;
  const bool enemy_leads = enemy_first(action, enemy_action);
  const std::pair<Side, std::string> order[2] = {
      {enemy_leads ? Side::ENEMY : Side::PLAYER, enemy_leads ? enemy_action : std::string(action)},
      {enemy_leads ? Side::PLAYER : Side::ENEMY, enemy_leads ? std::string(action) : enemy_action}};
  for (const auto& [side, act] : order) {
    // The first action may end the battle; the second is then dropped, along with its draws.
    if (!is_over()) basic_action(side, act, lines);
  }
  end_of_turn(lines, true);
  history.insert(history.end(), lines.begin(), lines.end());
  return lines;
}

std::vector<std::string> BattleEngine::_play_turn_v2(std::string_view action) {
  if (is_over() || !is_valid_action(action)) return {};
  const std::string enemy_choice = choose_ai_action_v2();
  // Both actions are resolved before the order is settled, since the order needs the priority of
  // the actual moves. The move behind "talent" is thus fixed by the stamina held at the start of
  // the turn.
  const std::string mine = resolve_action(player(), action);
  const std::string theirs = resolve_action(enemy(), enemy_choice);
  player().protecting = false;
  enemy().protecting = false;
  std::vector<std::string> lines;
  const bool enemy_leads = enemy_first(mine, theirs);
  const std::pair<Side, std::string> order[2] = {
      {enemy_leads ? Side::ENEMY : Side::PLAYER, enemy_leads ? theirs : mine},
      {enemy_leads ? Side::PLAYER : Side::ENEMY, enemy_leads ? mine : theirs}};
  for (const auto& [side, act] : order) {
    if (!is_over()) act_v2(side, act, lines);
  }
  // Burn and poison act after both actions, the player's side first. If both fighters would fall
  // here, the player's falls, the result is "defeat" and the enemy takes no damage.
  if (!is_over()) status_damage(Side::PLAYER, lines);
  if (!is_over()) status_damage(Side::ENEMY, lines);
  end_of_turn(lines, true);
  history.insert(history.end(), lines.begin(), lines.end());
  return lines;
}

// --- actions ----------------------------------------------------------------------------------

void BattleEngine::basic_action(Side side, std::string_view action,
                                std::vector<std::string>& lines) {
  Fighter& actor = fighter(side);
  Fighter& target = fighter(other(side));
  const CreatureBalance& b = *balance;
  if (action == "attack") {
    hit_v1(side, 1.0, false, "attaque", lines);
  } else if (action == "talent") {
    const std::string& talent = actor.species.talent_name;
    // The turn is lost but no stamina is taken and nothing is drawn.
    if (actor.stamina < b.talent_cost) {
      lines.push_back(strf("%s est trop fatigué pour %s.", actor.name.c_str(), talent.c_str()));
      return;
    }
    actor.stamina = changed_stamina(actor.stamina, -int64_t{b.talent_cost});
    // Level 1 has the plain talent power and each further level adds one bonus share: with a bonus
    // of 0.05, level 5 multiplies it by 1 + 0.05 * 4 = 1.2.
    hit_v1(side, b.talent_power * (1.0 + b.level_talent_bonus * (actor.level - 1)), true, talent,
           lines);
  } else if (action == "protect") {
    actor.protecting = true;
    // These 10 points come on top of the regain at the end of the turn, under the same cap.
    actor.stamina = std::min(b.battle_stamina_max, changed_stamina(actor.stamina, 10));
    lines.push_back(strf("%s se protège.", actor.name.c_str()));
  } else if (action == "soothe") {
    // With a base of 20, a bond of 0.5 and a maximum bonus of 0.4, the middle value is 20 * 1.2 =
    // 24, and the spread makes it 21.6 to 26.4.
    const double gain =
        b.soothe_base * (1.0 + actor.bond * b.bond_bonus_max) * rng.randf_range(0.9, 1.1);
    target.calm = std::min(100.0, target.calm + gain);
    lines.push_back(strf("%s apaise %s (calme %d %%).", actor.name.c_str(), target.name.c_str(),
                         static_cast<int>(std::round(std::clamp(target.calm, -1e9, 1e9)))));
    if (target.calm >= 100.0) {
      result = side == Side::PLAYER ? "pacified" : "defeat";
      lines.push_back(strf("%s se calme et ne veut plus se battre.", target.name.c_str()));
    }
  } else if (action == "retreat") {
    // Even speeds give 0.5, and each point of difference shifts it by 0.05: 4 points faster gives
    // 0.7. The bounds are met at 9 points faster (0.95) and 6 points slower (0.2).
    const double chance = std::clamp(0.5 + (actor.spd - target.spd) * 0.05, 0.2, 0.95);
    if (rng.randf() < chance) {
      result = side == Side::PLAYER ? "fled" : "enemy_fled";
      lines.push_back(strf("%s se retire du combat.", actor.name.c_str()));
    } else {
      lines.push_back(strf("%s n'arrive pas à se retirer !", actor.name.c_str()));
    }
  }
}

int BattleEngine::take_damage(Fighter& target, double damage) {
  // Clamped as a real first: a broken table can give NaN or infinities here.
  double rounded = std::round(damage);
  // Written as a negated test so that NaN, which fails every comparison, also becomes 1. Each hit
  // therefore costs at least one point.
  if (!(rounded >= 1.0)) rounded = 1.0;
  const int amount = static_cast<int>(std::min(rounded, 1e9));
  // Health stops at 0 but the full amount is returned for the line: a hit of 12 on 5 hp leaves 0
  // and reports 12.
  target.hp = std::max(0, target.hp - amount);
  target.calm = std::max(0.0, target.calm - balance->calm_lost_on_hit);
  return amount;
}

// Must run after take_damage. It adds to the hit's own line, so blow and knock-out stay one event,
// and it sets the result from the attacker's side.
void BattleEngine::knock_out_line(Side attacker, Fighter& target, std::string& line) {
  if (target.hp > 0) return;
  line += strf(" %s est épuisé.", target.name.c_str());
  result = attacker == Side::PLAYER ? "victory" : "defeat";
}

void BattleEngine::hit_v1(Side side, double power, bool with_affinity, const std::string& hit_name,
                          std::vector<std::string>& lines) {
  Fighter& actor = fighter(side);
  Fighter& target = fighter(other(side));
  const CreatureBalance& b = *balance;
  // Defence divides the damage along a curve: 0 lets everything through, 12 halves it, 36 leaves a
  // quarter. Attack 20 with power 1 and scale 1 against defence 12 gives 10.
  double damage = actor.atk * power * 12.0 / (12.0 + target.def) * b.damage_scale;
  std::string notes;
  if (with_affinity) {
    const auto strong = b.affinity_strengths.find(actor.species.talent_affinity);
    if (strong != b.affinity_strengths.end() &&
        std::find(strong->second.begin(), strong->second.end(), target.affinity()) !=
            strong->second.end()) {
      damage *= b.affinity_bonus;
      notes += " C'est très efficace !";
    }
  }
  if (side == Side::PLAYER) damage *= 1.0 + actor.bond * b.bond_bonus_max;
  // Drawn for a protected target too, so protection does not change the number of draws.
  damage *= rng.randf_range(0.9, 1.1);
  if (target.protecting) {
    damage *= 1.0 - b.protect_reduction;
    notes += " (protégé)";
  }
  const int amount = take_damage(target, damage);
  std::string line = strf("%s utilise %s : %d dégâts.%s", actor.name.c_str(), hit_name.c_str(),
                          amount, notes.c_str());
  knock_out_line(side, target, line);
  lines.push_back(std::move(line));
}

void BattleEngine::act_v2(Side side, std::string_view action, std::vector<std::string>& lines) {
  Fighter& actor = fighter(side);
  Fighter& target = fighter(other(side));
  const CreatureBalance& b = *balance;
  // A stunned fighter loses this one action, without any draw, and is then guarded against a new
  // stun until its next action begins. Without the guard a faster opponent could stun it again
  // every turn.
  if (actor.stunned) {
    lines.push_back(strf("%s est engourdi et ne peut pas agir.", actor.name.c_str()));
    actor.stunned = false;
    actor.stun_guard = true;
    return;
  }
  actor.stun_guard = false;
  // Protect, soothe and retreat arrive here, as do "attack" and "talent" of a fighter without
  // moves.
  if (!starts_with(action, MOVE_PREFIX)) {
    basic_action(side, action, lines);
    return;
  }
  const MoveRecord* found = move(action.substr(MOVE_PREFIX.size()));
  // An unknown move uses up the action without a line, a cost or a draw.
  if (!found) return;
  const MoveRecord& m = *found;
  const std::string name = m.name.empty() ? "?" : m.name;
  if (m.cost > actor.stamina) {
    lines.push_back(strf("%s est trop fatigué pour %s.", actor.name.c_str(), name.c_str()));
    return;
  }
  // Paid before the accuracy draw, so a miss costs as much as a hit.
  actor.stamina = changed_stamina(actor.stamina, -int64_t{m.cost});
  // Taken for every kind of move, heals and buffs included. With an accuracy of 0.9, a draw of
  // 0.93 misses and 0.9 itself still succeeds.
  if (rng.randf() > m.accuracy) {
    lines.push_back(strf("%s utilise %s… mais rate !", actor.name.c_str(), name.c_str()));
    return;
  }
  if (m.kind == "damage") {
    move_hit(side, m, lines);
    // The extra draw is taken only if the target still stands and the move carries one of these
    // effects. It does not depend on whether the target can take the status, which apply_status
    // decides afterwards.
    if (!is_over() && (m.effect == "burn" || m.effect == "poison" || m.effect == "stun")) {
      if (rng.randf() < m.chance) {
        std::string took = apply_status(target, m.effect);
        if (!took.empty()) lines.push_back(std::move(took));
      }
    }
  } else if (m.kind == "heal") {
    // The line shows the move's amount, not the health gained: at 95 of 100 hp, a 25 % heal prints
    // +25 and stops at 100. The sum is made in 64 bits, so it cannot overflow.
    const int amount =
        std::max(1, static_cast<int>(std::clamp(std::round(actor.max_hp * m.amount), -1e9, 1e9)));
    actor.hp = static_cast<int>(std::min<int64_t>(actor.max_hp, int64_t{actor.hp} + amount));
    std::string line = strf("%s utilise %s : +%d PV.", actor.name.c_str(), name.c_str(), amount);
    // Cures burn or poison; a stun is kept in its own flag and stays. The name is read before the
    // status is cleared.
    if (m.effect == "cure" && !actor.status.empty()) {
      line += strf(" %s n'est plus %s.", actor.name.c_str(),
                   std::string(status_name(actor.status)).c_str());
      actor.status.clear();
    }
    lines.push_back(std::move(line));
  } else if (m.kind == "buff") {
    if (m.effect == "atk") {
      // Steps multiply up to the ceiling: with a step of 1.5 and a maximum of 2, the modifier goes
      // 1, 1.5, 2.
      actor.atk_mod = std::min(b.stat_max, actor.atk_mod * b.stat_step);
      lines.push_back(
          strf("%s utilise %s : son attaque augmente.", actor.name.c_str(), name.c_str()));
    } else {
      actor.def_mod = std::min(b.stat_max, actor.def_mod * b.stat_step);
      lines.push_back(
          strf("%s utilise %s : sa défense augmente.", actor.name.c_str(), name.c_str()));
    }
    // A buff may also heal. Unlike a heal move it has no minimum of one point, and the line does
    // not mention it.
    const double heal = std::clamp(std::round(actor.max_hp * m.amount), -1e9, 1e9);
    if (heal > 0.0) {
      actor.hp = static_cast<int>(
          std::min<int64_t>(actor.max_hp, int64_t{actor.hp} + static_cast<int64_t>(heal)));
    }
  } else if (m.kind == "debuff") {
    if (m.effect == "def") {
      // Divides by the same step a buff multiplies by, so one of each cancel out unless a bound
      // was reached in between.
      target.def_mod = std::max(b.stat_min, target.def_mod / b.stat_step);
      lines.push_back(strf("%s utilise %s : la défense de %s baisse.", actor.name.c_str(),
                           name.c_str(), target.name.c_str()));
    } else {
      target.atk_mod = std::max(b.stat_min, target.atk_mod / b.stat_step);
      lines.push_back(strf("%s utilise %s : l'attaque de %s baisse.", actor.name.c_str(),
                           name.c_str(), target.name.c_str()));
    }
  } else if (m.kind == "status") {
    lines.push_back(strf("%s utilise %s.", actor.name.c_str(), name.c_str()));
    std::string took;
    // Drawn even if the target already has a status, so the generator's position does not depend
    // on it.
    if (rng.randf() < m.chance) took = apply_status(target, m.effect);
    lines.push_back(took.empty() ? "Ça n'a aucun effet." : std::move(took));
  }
}

void BattleEngine::move_hit(Side side, const MoveRecord& m, std::vector<std::string>& lines) {
  Fighter& actor = fighter(side);
  Fighter& target = fighter(other(side));
  const CreatureBalance& b = *balance;
  const double power = m.power * b.move_power_scale;
  double attack = actor.atk * actor.atk_mod;
  // Burn weakens moves only; hit_v1 does not look at the status.
  if (actor.status == "burn") attack *= b.burn_attack;
  double damage = attack * power * 12.0 / (12.0 + target.def * target.def_mod) * b.damage_scale;
  if (actor.has_type(m.type)) damage *= b.type_stab;
  const double mult = type_multiplier(b, m.type, target.types);
  damage *= mult;
  std::string notes;
  // The band around 1 keeps a product of multipliers that is off by a rounding error from being
  // announced as strong or weak. The same-type bonus is not announced.
  if (mult > 1.01) {
    notes += " C'est très efficace !";
  } else if (mult < 0.99) {
    notes += " Ce n'est pas très efficace…";
  }
  // In a player duel both fighters belong to players, so the bond counts for either side;
  // otherwise only for the player's.
  if (side == Side::PLAYER || pvp) damage *= 1.0 + actor.bond * b.bond_bonus_max;
  damage *= rng.randf_range(0.9, 1.1);
  if (target.protecting) {
    damage *= 1.0 - b.protect_reduction;
    notes += " (protégé)";
  }
  const int amount = take_damage(target, damage);
  const std::string name = m.name.empty() ? "?" : m.name;
  std::string line =
      strf("%s utilise %s : %d dégâts.%s", actor.name.c_str(), name.c_str(), amount, notes.c_str());
  knock_out_line(side, target, line);
  lines.push_back(std::move(line));
}

std::string BattleEngine::apply_status(Fighter& target, std::string_view effect) {
  if (effect == "stun") {
    // Stun is held apart from the status word, so a fighter can be both burnt and stunned.
    if (target.stunned || target.stun_guard) return "";
    target.stunned = true;
    return strf("%s est engourdi !", target.name.c_str());
  }
  if (effect == "burn" || effect == "poison") {
    // Burn and poison share one slot and the first one stays: a burnt fighter cannot be poisoned
    // until it is cured.
    if (!target.status.empty()) return "";
    target.status = std::string(effect);
    return strf("%s est %s !", target.name.c_str(), std::string(status_name(effect)).c_str());
  }
  return "";
}

// Works on health directly: protection does not reduce this damage and calm is not lowered, unlike
// in take_damage.
void BattleEngine::status_damage(Side side, std::vector<std::string>& lines) {
  Fighter& f = fighter(side);
  if (f.status.empty() || f.hp <= 0) return;
  const double share = f.status == "burn" ? balance->burn_damage : balance->poison_damage;
  double rounded = std::round(f.max_hp * share);
  // At least one point, NaN included: 10 hp at a share of 0.04 is 0.4, which rounds to 0 and
  // becomes 1.
  if (!(rounded >= 1.0)) rounded = 1.0;
  const int amount = static_cast<int>(std::min(rounded, 1e9));
  f.hp = std::max(0, f.hp - amount);
  std::string line = strf("%s souffre (%s) : %d dégâts.", f.name.c_str(),
                          std::string(status_name(f.status)).c_str(), amount);
  if (f.hp <= 0) {
    line += strf(" %s est épuisé.", f.name.c_str());
    // The side here is the one that suffers, so the results are the reverse of knock_out_line,
    // which is given the attacker.
    result = side == Side::PLAYER ? "defeat" : "victory";
  }
  lines.push_back(std::move(line));
}

}  // namespace tolvary
