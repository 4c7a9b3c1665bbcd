// Companion, team, refuge and care operations of the game state.
#include <algorithm>

#include "base/log.h"
#include "base/strings.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {
constexpr const char* NOT_FOUND = "Créature introuvable.";
}  // namespace

// Names the need whose level perform_action reads before the care, to decide whether the care
// earns coins.
std::string_view GameState::care_need(std::string_view action) {
  if (action == "feed") return "hunger";
  if (action == "clean") return "hygiene";
  return "happiness";  // "soothe", "play" and any other action
}

// Cares for one creature, the companion when target_uuid is empty. An unknown target returns false
// silently; later refusals also emit action_result with a message.
bool GameState::perform_action(const std::string& action, const std::string& target_uuid) {
  CreaturePtr target = target_uuid.empty() ? companion : find_creature(target_uuid);
  if (!target) return false;
  simulate_now();
  // The pass may have let a boarder flee: act only on a creature still in the household.
  target = find_creature(target->creature_uuid);
  if (!target) {
    action_result.emit(action, false, NOT_FOUND);
    return false;
  }
  const CreatureBalance& bal = *tables.balance;
  const double now = now_utc();
  // The delay is counted per creature and per action, so feeding does not hold up cleaning, nor
  // the care of another creature.
  const std::string key = target->creature_uuid + "|" + action;
  const auto last = last_action_utc.find(key);
  if (last != last_action_utc.end() && now - last->second < bal.action_cooldown_seconds) {
    action_result.emit(action, false, "Un instant…");
    return false;
  }
  // Read before apply_action changes the creature, since the coins below depend on how much the
  // care was needed.
  const double before = target->get_need(care_need(action));
  const std::string refusal = CreatureSim::apply_action(*target, action, bal);
  if (!refusal.empty()) {
    action_result.emit(action, false, refusal);
    return false;
  }
  // Stamped only once the action went through, so a refused one starts no delay.
  last_action_utc[key] = now;
  const HomeBalance& home_defs = _hdefs();
  // Care pays only when it was needed: with need_below at 50, feeding at 40 pays and feeding at 50
  // does not. An action absent from coins_per_care passes 0, which earn_coins ignores. The true
  // makes the coins count towards the daily cap.
  if (before < home_defs.need_below) {
    const auto pay = home_defs.coins_per_care.find(action);
    earn_coins(pay == home_defs.coins_per_care.end() ? 0 : pay->second, true);
  }
  if (action == "feed") quest_event("feed");
  const char* name = target->nickname.c_str();
  std::string text;
  if (action == "feed") text = strf("%s se régale !", name);
  else if (action == "play") text = strf("%s s'amuse avec toi !", name);
  else if (action == "clean") text = strf("%s est tout propre.", name);
  else if (action == "soothe") text = strf("%s respire calmement.", name);
  action_result.emit(action, true, text);
  companion_changed.emit();
  save_game();
  return true;
}

// Exchanges the companion with a resident that is not an egg. One leaves the residents as the
// other joins, so their number stays the same and needs no check against the refuge's capacity.
bool GameState::swap_companion(const std::string& uuid) {
  CreaturePtr chosen = find_resident(uuid);
  if (!chosen || !companion || chosen->life_stage == Stage::EGG) return false;
  simulate_now();
  // Looked up again because the simulation may have removed it; the erase below needs an element
  // that is really in residents.
  chosen = find_resident(uuid);
  if (!chosen || !companion) return false;
  const CreaturePtr old = companion;
  old->is_active_companion = false;
  old->is_sleeping = false;
  old->location = "refuge";
  residents.erase(std::find(residents.begin(), residents.end(), chosen));
  residents.push_back(old);
  chosen->is_active_companion = true;
  chosen->location = player_location;
  companion = chosen;
  species = tables.species->by_id(chosen->species_id);
  // The team list holds residents only, so the new companion leaves it.
  team.erase(std::remove(team.begin(), team.end(), chosen->creature_uuid), team.end());
  save_game();
  companion_adopted.emit();
  companion_changed.emit();
  return true;
}

// Returns an empty string on success, otherwise the message for the player; the other
// string-returning operations here follow the same rule.
std::string GameState::add_to_team(const std::string& uuid) {
  CreaturePtr c = find_resident(uuid);
  if (!c) return NOT_FOUND;
  if (c->life_stage == Stage::EGG) return "Un œuf reste au refuge.";
  if (in_team(uuid)) return strf("%s est déjà dans ton équipe.", c->nickname.c_str());
  const int size = tables.balance->team_size;
  if (static_cast<int>(team_members().size()) >= size) {
    return strf("Ton équipe est complète (%d) : retires-en une d'abord.", size);
  }
  simulate_now();
  // The creature may have fled during the simulation, and its uuid must not enter the team then.
  c = find_resident(uuid);
  if (!c) return NOT_FOUND;
  team.push_back(uuid);
  c->location = player_location;
  save_game();
  team_changed.emit();
  companion_changed.emit();
  return "";
}

std::string GameState::remove_from_team(const std::string& uuid) {
  if (companion && companion->creature_uuid == uuid) {
    return "Le chef d'équipe reste avec toi : choisis d'abord un autre chef.";
  }
  if (!in_team(uuid)) return "Cette créature n'est pas dans ton équipe.";
  simulate_now();
  team.erase(std::remove(team.begin(), team.end(), uuid), team.end());
  // The uuid has left the list either way; only a creature still in the refuge has a location to
  // update.
  if (const CreaturePtr c = find_resident(uuid)) c->location = "refuge";
  save_game();
  team_changed.emit();
  companion_changed.emit();
  return "";
}

// Makes a team member the companion and gives its place in the list to the old one. With A leading
// [B, C, D], choosing C notes index 1, swap_companion leaves [B, D], and the insert gives [B, A,
// D].
std::string GameState::set_lead(const std::string& uuid) {
  const auto pos = std::find(team.begin(), team.end(), uuid);
  if (pos == team.end()) return "Choisis un membre de ton équipe.";
  // Noted before swap_companion erases the uuid. The list may also shrink during the simulation,
  // hence the limit to team.size() at the insert.
  const size_t index = static_cast<size_t>(pos - team.begin());
  const CreaturePtr old = companion;
  if (!swap_companion(uuid) || !old) return "Impossible pour le moment.";
  // The old lead takes the new lead's place in the list, at the player's side.
  team.insert(team.begin() + static_cast<std::ptrdiff_t>(std::min(index, team.size())),
              old->creature_uuid);
  // swap_companion has sent the old lead to the refuge and saved that state, so the location is
  // set again and a second save follows.
  old->location = player_location;
  save_game();
  team_changed.emit();
  return "";
}

// Joins the costs in key order, such as "3 bois + 2 pierre". An item the economy table does not
// know appears under its raw id.
std::string GameState::_cost_text(const std::map<std::string, int, std::less<>>& cost) const {
  std::string out;
  for (const auto& [item, count] : cost) {
    std::string name = item;
    if (tables.economy) {
      const auto it = tables.economy->items.find(item);
      if (it != tables.economy->items.end()) name = utf8_lower(it->second.name);
    }
    if (!out.empty()) out += " + ";
    out += strf("%d %s", count, name.c_str());
  }
  return out;
}

// Builds a zone on a slot, or replaces one of another element at the full price. The same element
// again is refused before anything is paid.
std::string GameState::build_zone(int64_t slot, const std::string& element) {
  const CreatureBalance& bal = *tables.balance;
  if (slot < 0 || slot >= bal.zone_slots) return "Terrain inconnu.";
  if (std::find(bal.zone_elements.begin(), bal.zone_elements.end(), element) ==
      bal.zone_elements.end()) {
    return "Élément inconnu.";
  }
  const std::string key = std::to_string(slot);
  const auto built = zones.find(key);
  if (built != zones.end() && built->second == element) {
    return strf("C'est déjà une zone %s.", element.c_str());
  }
  ItemCounts cost;
  for (const auto& [item, count] : bal.zone_cost) cost[item] = count;
  // The whole cost is checked before the first removal, so a shortage takes nothing.
  if (!inventory.has_all(cost)) {
    return strf("Il faut %s pour aménager une zone.", _cost_text(bal.zone_cost).c_str());
  }
  for (const auto& [item, count] : cost) inventory.remove(item, count);
  zones[key] = element;
  save_game();
  inventory_changed.emit();
  residents_changed.emit();
  return "";
}

std::string GameState::rest_team() {
  if (team_members().empty()) return "Aucune créature dans l'équipe.";
  simulate_now();
  const double rest_health = tables.balance->rest_health;
  // The members are listed afresh after the simulation, so a creature that fled is not touched.
  for (const auto& m : team_members()) {
    if (m->life_stage == Stage::EGG) continue;
    m->set_need("energy", 100.0);
    // Rest only raises health: with rest_health at 60, 45 becomes 60 and 80 stays 80.
    if (m->need(Need::HEALTH) < rest_health) m->set_need("health", rest_health);
    m->is_sleeping = false;
  }
  save_game();
  companion_changed.emit();
  return "";
}

std::string GameState::release(const std::string& uuid) {
  if (companion && companion->creature_uuid == uuid) {
    return "Ton compagnon ne peut pas être relâché : prends-en un autre d'abord.";
  }
  const CreaturePtr c = find_resident(uuid);
  if (!c) return NOT_FOUND;
  if (c->life_stage == Stage::EGG) return "Un œuf ne peut pas être relâché.";
  if (in_team(uuid)) {
    team.erase(std::remove(team.begin(), team.end(), uuid), team.end());
    team_changed.emit();
  }
  // The local pointer c keeps the creature alive after this erase, for the creature_released
  // signal.
  residents.erase(std::find(residents.begin(), residents.end(), c));
  save_game();
  creature_released.emit(c);
  residents_changed.emit();
  return "";
}

std::string GameState::use_remedy(const std::string& uuid) {
  const bool lead = uuid.empty() || (companion && companion->creature_uuid == uuid);
  CreaturePtr c = lead ? companion : find_resident(uuid);
  if (!c) return NOT_FOUND;
  if (inventory.count("remede") <= 0) {
    return "Il te faut un remède (cuisine : 2 herbes médicinales).";
  }
  // The uuid argument may be empty for the companion, so the creature's own uuid is kept for the
  // lookup after the simulation.
  const std::string target = c->creature_uuid;
  simulate_now();
  c = find_creature(target);
  if (!c) return NOT_FOUND;
  // Read before the remedy can change it; the "cure" quest advances only if the creature was sick.
  const bool was_sick = c->sick;
  const std::string refusal = CreatureSim::apply_remedy(*c, *tables.balance);
  // A refusal leaves before the removal, so the player keeps the remedy.
  if (!refusal.empty()) return refusal;
  inventory.remove("remede", 1);
  if (was_sick) quest_event("cure");
  save_game();
  inventory_changed.emit();
  companion_changed.emit();
  return "";
}

std::string GameState::rename(const std::string& uuid, const std::string& name) {
  const CreaturePtr c = find_creature(uuid);
  if (!c) return NOT_FOUND;
  // Control characters first, then the surrounding white space: "\n Nom" keeps only "Nom".
  std::string clean;
  for (const char ch : name) {
    // The cast matters for accented letters: their UTF-8 bytes are above 127, and would be
    // negative, hence dropped, where char is signed.
    if (static_cast<unsigned char>(ch) >= 32) clean.push_back(ch);
  }
  clean = trim(utf8_sanitize(clean));
  const size_t length = utf8_length(clean);
  // Measured after cleaning, so a name made only of spaces has length 0 and is refused.
  if (length == 0 || length > NAME_MAX_CHARS) {
    return strf("Choisis un nom de 1 à %d lettres.", static_cast<int>(NAME_MAX_CHARS));
  }
  c->nickname = clean;
  save_game();
  companion_changed.emit();
  residents_changed.emit();
  return "";
}

}  // namespace tolvary
