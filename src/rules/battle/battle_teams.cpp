// Rules 3: parties, switches and knock-out replacements; trainer duels; lockstep player duels.
// Nothing here draws beyond what the rules 2 turn parts draw: replacements, switches and
// knock-out handling are free of draws, so every copy of an engine stays in step.
#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "base/strings.h"
#include "rules/battle/battle_engine.h"
#include "rules/creature/creature_sim.h"

namespace tolvary {

namespace {

bool contains(const std::vector<int>& list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

bool any_standing(const std::vector<Fighter>& fighters) {
  return std::any_of(fighters.begin(), fighters.end(), [](const Fighter& f) { return f.hp > 0; });
}

// The first creature whose species the catalogue knows: the one the wild fighter is matched to.
const CreatureState* first_known(const std::vector<CreatureState>& team,
                                 const SpeciesCatalog& catalog) {
  for (const auto& c : team) {
    if (catalog.by_id(c.species_id)) return &c;
  }
  return nullptr;
}

}  // namespace

// --- factories --------------------------------------------------------------------------------

std::vector<Fighter> BattleEngine::team_fighters(const std::vector<CreatureState>& creatures,
                                                 const SpeciesCatalog& catalog,
                                                 const CreatureBalance& balance) {
  std::vector<Fighter> out;
  for (const auto& c : creatures) {
    const SpeciesData* sp = catalog.by_id(c.species_id);
    // Unknown species are dropped, so a fighter's index can be lower than its creature's place in
    // the list. With the second of three unknown, the third creature becomes fighter 1; the uuid
    // set below links it back.
    if (!sp) continue;
    const int level = CreatureSim::level_for(c.experience, balance);
    Fighter f = make_fighter(*sp, c.life_stage, c.need(Need::TRUST), balance, c.nickname, level);
    f.uuid = c.creature_uuid;
    // An unset (NaN) health counts as 0 and is then raised to the minimum share below.
    const double health = std::isnan(c.need(Need::HEALTH)) ? 0.0 : c.need(Need::HEALTH) / 100.0;
    // With 80 max hp, a health of 25 gives 0.25 and 20 hp. With a minimum ratio of 0.1, a health
    // of 0 gives 8 hp. The cap comes last, so a ratio above 1 in the table still cannot overfill
    // the fighter.
    const double share = std::min(std::max(health, balance.battle_min_hp_ratio), 1.0);
    const double hp = std::round(f.max_hp * share);
    // The lower bound of 1 lets even an exhausted creature start standing. NaN is caught first
    // because converting it to int is undefined.
    f.hp =
        std::isnan(hp) ? 1 : static_cast<int>(std::clamp(hp, 1.0, static_cast<double>(f.max_hp)));
    out.push_back(std::move(f));
  }
  return out;
}

std::unique_ptr<BattleEngine> BattleEngine::against_wild(
    const CreatureState& creature, const SpeciesData& wild, const SpeciesCatalog& catalog,
    std::shared_ptr<const CreatureBalance> balance, uint32_t seed, int rules) {
  const SpeciesData* sp = catalog.by_id(creature.species_id);
  if (!sp) return nullptr;
  // Rules 3 needs a party; a lone creature plays the newest rules it can.
  const int r = std::min(std::clamp(rules, 1, RULES_LATEST), 2);
  // The balance pointer is moved into the engine here, so everything after reads it through
  // e->balance; the parameter is empty from now on.
  auto e = std::make_unique<BattleEngine>(std::move(balance), seed, r);
  const CreatureBalance& b = *e->balance;
  const int level = CreatureSim::level_for(creature.experience, b);
  e->solo_player_ =
      make_fighter(*sp, creature.life_stage, creature.need(Need::TRUST), b, creature.nickname, level);
  // The wild fighter takes the creature's stage and level, so the two differ by species and bond:
  // its trust of 0 gives it no bond.
  e->solo_enemy_ = make_fighter(wild, creature.life_stage, 0.0, b, wild.display_name, level);
  return e;
}

std::unique_ptr<BattleEngine> BattleEngine::against_wild_team(
    const std::vector<CreatureState>& team, const SpeciesData& wild, const SpeciesCatalog& catalog,
    std::shared_ptr<const CreatureBalance> balance, uint32_t seed) {
  auto e = std::make_unique<BattleEngine>(std::move(balance), seed, RULES_LATEST);
  const CreatureBalance& b = *e->balance;
  e->party = team_fighters(team, catalog, b);
  const CreatureState* lead = first_known(team, catalog);
  // first_known and team_fighters skip the same creatures, so lead and party[0] come from the same
  // one. That is why the wild fighter can take its stage from lead and its level from party[0].
  if (e->party.empty() || !lead) return nullptr;
  e->solo_enemy_ =
      make_fighter(wild, lead->life_stage, 0.0, b, wild.display_name, e->party[0].level);
  // Fighter 0 opens the battle without passing through _switch_to, so it has to be entered by
  // hand.
  e->participated = {0};
  return e;
}

std::unique_ptr<BattleEngine> BattleEngine::against_trainer(
    const std::vector<CreatureState>& team,
    const std::vector<std::pair<std::string, int>>& trainer_team, const std::string& trainer_name,
    const SpeciesCatalog& catalog, std::shared_ptr<const CreatureBalance> balance, uint32_t seed) {
  const SpeciesData* first = nullptr;
  for (const auto& [id, level] : trainer_team) {
    // The assignment inside the condition is intended: the loop stops at the first entry the
    // catalogue knows and leaves first null when there is none.
    if ((first = catalog.by_id(id))) break;
  }
  if (!first) return nullptr;
  // The wild battle supplies the party, the rules version and the failure cases. The trainer's
  // first known species fills solo_enemy_, and enemy_party is added on top.
  auto e = against_wild_team(team, *first, catalog, std::move(balance), seed);
  if (!e) return nullptr;
  e->trainer_name = trainer_name.empty() ? "?" : trainer_name;
  for (const auto& [id, level] : trainer_team) {
    const SpeciesData* sp = catalog.by_id(id);
    if (!sp) continue;
    // Levels come from the trainer's table and the stage is fixed to adult, so neither follows the
    // player's team as a wild fighter does.
    e->enemy_party.push_back(
        make_fighter(*sp, Stage::ADULT, 0.0, *e->balance, sp->display_name, level));
  }
  e->enemy_active = 0;
  return e;
}

std::unique_ptr<BattleEngine> BattleEngine::against_player(
    const std::vector<CreatureState>& team_a, const std::vector<CreatureState>& team_b,
    const std::string& name_a, const std::string& name_b, const SpeciesCatalog& catalog,
    std::shared_ptr<const CreatureBalance> balance, uint32_t seed) {
  auto e = std::make_unique<BattleEngine>(std::move(balance), seed, RULES_LATEST);
  const CreatureBalance& b = *e->balance;
  e->party = team_fighters(team_a, catalog, b);
  e->enemy_party = team_fighters(team_b, catalog, b);
  if (e->party.empty() || e->enemy_party.empty()) return nullptr;
  e->player_name = name_a.empty() ? "?" : name_a;
  e->trainer_name = name_b.empty() ? "?" : name_b;
  // Same names on both sides would make the lines ambiguous: each takes its player's name.
  std::set<std::string> names_a;
  std::set<std::string> names_b;
  // Both name sets are collected before any renaming. If each loop compared live names, renaming
  // the first side would hide the clash from the second. With a "Kip" on both sides and players A
  // and B, the result is "Kip (A)" and "Kip (B)".
  for (const auto& f : e->party) names_a.insert(f.name);
  for (const auto& f : e->enemy_party) names_b.insert(f.name);
  for (auto& f : e->party) {
    if (names_b.count(f.name)) f.name += strf(" (%s)", e->player_name.c_str());
  }
  for (auto& f : e->enemy_party) {
    if (names_a.count(f.name)) f.name += strf(" (%s)", e->trainer_name.c_str());
  }
  e->pvp = true;
  e->participated = {0};
  return e;
}

// --- rules 3 against the computer -------------------------------------------------------------

std::string BattleEngine::_switch_to(int index) {
  // Name and standing are copied first because player() gives another fighter once active changes.
  const std::string old_name = player().name;
  const bool old_standing = player().hp > 0;
  active = index;
  if (!contains(participated, index)) participated.push_back(index);
  // A guard raised before this fighter last left the field must not still hold when it comes back.
  player().protecting = false;
  if (old_standing) return strf("%s revient. Va, %s !", old_name.c_str(), player().name.c_str());
  return strf("Va, %s !", player().name.c_str());
}

std::string BattleEngine::_check_enemy_knockout() {
  // Steps in when a knock-out has already set "victory" in a trainer duel. While the trainer has a
  // standing creature, that result is withdrawn; otherwise it stays and the duel is over.
  if (!is_duel() || pvp || enemy().hp > 0 || result != "victory") return "";
  for (size_t i = 0; i < enemy_party.size(); ++i) {
    if (enemy_party[i].hp <= 0) continue;
    // The lowest standing index goes in. It is set before the line is built, so that enemy() names
    // the newcomer.
    enemy_active = static_cast<int>(i);
    result.clear();
    return strf("%s envoie %s !", trainer_name.c_str(), enemy().name.c_str());
  }
  return "";
}

std::string BattleEngine::_check_knockout() {
  if (party.empty() || player().hp > 0) return "";
  // Recorded before the result is looked at, so the last creature to fall is listed too, and once
  // per index.
  if (!contains(knocked_out, active)) knocked_out.push_back(active);
  // "defeat" is taken back while alive_indices(true) still finds someone; with nobody left it
  // stands.
  if (result != "defeat" || alive_indices(true).empty()) return "";
  result.clear();
  // The battle goes on, but the next call of _play_turn_v3 is spent on the replacement.
  pending_switch = true;
  return strf("%s est K.O. ! Choisis qui prend la relève.", player().name.c_str());
}

std::vector<std::string> BattleEngine::_play_turn_v3(std::string_view action) {
  // A player duel moves only through play_pvp: no side is the computer's.
  if (pvp || is_over() || !is_valid_action(action)) return {};
  // Replacing a fallen creature costs no turn: the enemy does not act, no status hurts and
  // end_of_turn is not called. _switch_to does not check its index, so the action must have passed
  // is_valid_action above.
  if (pending_switch) {
    pending_switch = false;
    const std::string line = _switch_to(parse_switch(action));
    history.push_back(line);
    return {line};
  }
  std::vector<std::string> lines;
  const int target = parse_switch(action);
  // A negative target means the action is no switch and goes to the rules 2 turn. A voluntary
  // switch uses up the player's action: the newcomer takes the enemy's move, then the status
  // damage.
  if (target >= 0) {
    lines.push_back(_switch_to(target));
    enemy().protecting = false;
    const std::string theirs = resolve_action(enemy(), choose_ai_action_v2());
    act_v2(Side::ENEMY, theirs, lines);
    // Each tick can end the battle, so the second is skipped once the first has decided it.
    if (!is_over()) status_damage(Side::PLAYER, lines);
    if (!is_over()) status_damage(Side::ENEMY, lines);
    end_of_turn(lines, false);
    history.insert(history.end(), lines.begin(), lines.end());
  } else {
    lines = _play_turn_v2(action);
  }
  // A braced list is evaluated left to right, so the trainer's replacement is announced before the
  // player's knock-out. Both checks run whatever the first returns. The loop takes copies because
  // list elements are const and could not be moved from.
  for (std::string line : {_check_enemy_knockout(), _check_knockout()}) {
    if (line.empty()) continue;
    history.push_back(line);
    lines.push_back(std::move(line));
  }
  return lines;
}

// --- player duels -----------------------------------------------------------------------------

std::string BattleEngine::_pvp_switch(int side, int index) {
  std::vector<Fighter>& team = side == 0 ? party : enemy_party;
  // A reference, so assigning to it below changes active or enemy_active itself.
  int& current = side == 0 ? active : enemy_active;
  // The actions are trusted, but a bad index must not reach past the party.
  if (index < 0 || index >= static_cast<int>(team.size()) || index == current ||
      team[index].hp <= 0) {
    return "";
  }
  const std::string& who = side == 0 ? player_name : trainer_name;
  const std::string old_name = team[current].name;
  const bool old_standing = team[current].hp > 0;
  current = index;
  // Participation is kept for side a alone.
  if (side == 0 && !contains(participated, index)) participated.push_back(index);
  team[current].protecting = false;
  if (old_standing) {
    return strf("%s rappelle %s et envoie %s !", who.c_str(), old_name.c_str(),
                team[current].name.c_str());
  }
  return strf("%s envoie %s !", who.c_str(), team[current].name.c_str());
}

std::vector<std::string> BattleEngine::_pvp_after_turn() {
  const bool a_left = any_standing(party);
  const bool b_left = any_standing(enemy_party);
  // The double knock-out is tested first; otherwise the next test would hand side a the win.
  if (!a_left && !b_left) {
    result = "draw";
    return {"Les deux équipes sont épuisées : égalité !"};
  }
  if (!b_left) {
    result = "victory";
    return {strf("%s remporte le duel !", player_name.c_str())};
  }
  if (!a_left) {
    result = "defeat";
    return {strf("%s remporte le duel !", trainer_name.c_str())};
  }
  // play_pvp has already raised the counter, so with a limit of 50 this trips when it reads 51.
  // Coming after the knock-out tests, it lets a win on the last turn count.
  if (turn > balance->battle_turn_limit) {
    result = "draw";
    return {"Le temps est écoulé : égalité !"};
  }
  std::vector<std::string> lines;
  // Both flags can be set by the same turn, and the next play_pvp call then takes a replacement
  // from each side.
  if (player().hp <= 0) {
    pending_switch = true;
    lines.push_back(strf("%s est K.O. ! %s choisit qui prend la relève.", player().name.c_str(),
                         player_name.c_str()));
  }
  if (enemy().hp <= 0) {
    enemy_pending_switch = true;
    lines.push_back(strf("%s est K.O. ! %s choisit qui prend la relève.", enemy().name.c_str(),
                         trainer_name.c_str()));
  }
  return lines;
}

std::vector<std::string> BattleEngine::play_pvp(std::string_view action_a,
                                                std::string_view action_b) {
  if (is_over()) return {};
  std::vector<std::string> lines;
  if (pending_switch || enemy_pending_switch) {
    // Replacements only: no draw, no new turn.
    if (pending_switch) {
      // A refused replacement leaves this side pending while the other side's accepted one stands.
      // The action of a side that is not pending is ignored in this round.
      std::string line = _pvp_switch(0, parse_switch(action_a));
      if (!line.empty()) {
        pending_switch = false;
        lines.push_back(std::move(line));
      }
    }
    if (enemy_pending_switch) {
      std::string line = _pvp_switch(1, parse_switch(action_b));
      if (!line.empty()) {
        enemy_pending_switch = false;
        lines.push_back(std::move(line));
      }
    }
    history.insert(history.end(), lines.begin(), lines.end());
    return lines;
  }
  // Protection covers a single turn, so both guards drop before anything new is chosen.
  player().protecting = false;
  enemy().protecting = false;
  const bool a_switches = starts_with(action_a, "switch:");
  const bool b_switches = starts_with(action_b, "switch:");
  // Switches come before any move, side a first, so an attack lands on the creature that has just
  // come in.
  for (const auto& [side, switches, action] :
       {std::tuple{0, a_switches, action_a}, std::tuple{1, b_switches, action_b}}) {
    if (!switches) continue;
    std::string line = _pvp_switch(side, parse_switch(action));
    if (!line.empty()) lines.push_back(std::move(line));
  }
  std::vector<std::pair<Side, std::string>> order;
  if (!a_switches && !b_switches) {
    // Both actions are resolved, side a first, before enemy_first compares them. Keep this
    // sequence the same on every copy of the engine.
    std::string mine = resolve_action(player(), action_a);
    std::string theirs = resolve_action(enemy(), action_b);
    if (enemy_first(mine, theirs)) {
      order = {{Side::ENEMY, std::move(theirs)}, {Side::PLAYER, std::move(mine)}};
    } else {
      order = {{Side::PLAYER, std::move(mine)}, {Side::ENEMY, std::move(theirs)}};
    }
  } else if (!a_switches) {
    // When one side switched, the other acts alone. When both did, order stays empty and only
    // status damage and stamina follow.
    order = {{Side::PLAYER, resolve_action(player(), action_a)}};
  } else if (!b_switches) {
    order = {{Side::ENEMY, resolve_action(enemy(), action_b)}};
  }
  for (const auto& [side, action] : order) {
    // A fighter felled by the first move loses its own, and a fallen target is not hit again.
    if (fighter(side).hp <= 0 || fighter(other(side)).hp <= 0) continue;
    act_v2(side, action, lines);
    result.clear();  // a fallen fighter is settled after the turn, never by the hit
  }
  status_damage(Side::PLAYER, lines);
  // Cleared after each tick so that _pvp_after_turn alone decides the duel, with the reserves
  // counted.
  result.clear();
  status_damage(Side::ENEMY, lines);
  result.clear();
  regen_stamina(player());
  regen_stamina(enemy());
  ++turn;
  for (auto& line : _pvp_after_turn()) lines.push_back(std::move(line));
  history.insert(history.end(), lines.begin(), lines.end());
  return lines;
}

bool BattleEngine::needs_action(int side) const {
  // A side other than a (0) or b (1) never plays.
  if (is_over() || (side != 0 && side != 1)) return false;
  // Sides here are fixed as a and b, while the fields follow the current view. When flipped, side
  // a's flag sits in enemy_pending_switch.
  const bool a_pending = flipped ? enemy_pending_switch : pending_switch;
  const bool b_pending = flipped ? pending_switch : enemy_pending_switch;
  const bool own = side == 0 ? a_pending : b_pending;
  // While one side owes a replacement the other has to wait; with none pending, both must act.
  return own || (!a_pending && !b_pending);
}

bool BattleEngine::valid_for(int side, std::string_view action) {
  if (side != 0 && side != 1) return false;
  // The engine is turned until the asked side holds the player fields. Side 1 needs that when
  // unflipped, side 0 when flipped; in the other two cases the view already fits.
  const bool turn_round = (side == 1) != flipped;
  if (turn_round) swap_sides();
  const bool ok = is_valid_action(action);
  // A second swap undoes the first completely, result and flipped included, so the question leaves
  // the battle as it was.
  if (turn_round) swap_sides();
  return ok;
}

void BattleEngine::swap_sides() {
  std::swap(solo_player_, solo_enemy_);
  std::swap(party, enemy_party);
  std::swap(active, enemy_active);
  std::swap(pending_switch, enemy_pending_switch);
  std::swap(player_name, trainer_name);
  // The result is told from the player's seat, so it is mirrored too; "draw" and an empty result
  // read the same from both. participated and knocked_out are not exchanged.
  if (result == "victory") {
    result = "defeat";
  } else if (result == "defeat") {
    result = "victory";
  }
  flipped = !flipped;
}

std::vector<std::string> BattleEngine::play_pvp_view(std::string_view action_a,
                                                     std::string_view action_b) {
  // Remembered because swap_sides changes flipped itself. The turn is played in the a and b layout
  // whatever the view, so that two copies showing opposite sides resolve it in the same order; the
  // actions are passed as a and b too.
  const bool was_flipped = flipped;
  if (was_flipped) swap_sides();
  std::vector<std::string> lines = play_pvp(action_a, action_b);
  if (was_flipped) swap_sides();
  return lines;
}

}  // namespace tolvary
