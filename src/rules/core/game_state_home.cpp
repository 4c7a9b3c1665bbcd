/*
 * Runs the player's home: coins, decor, tricks, gifts and the daily adoption of a visitor, all
 * kept in one HomeRecord that is created on first use. Coins from gifts, tricks and care pass
 * through earn_coins, which credits without saving, so the calling operation saves afterwards.
 * Daily limits compare a stored day number with today(), so no task has to reset them at midnight.
 * Operations check everything first and answer a refusal with a message, sometimes an empty one,
 * before they change the record.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/strings.h"
#include "rules/core/game_state.h"

namespace tolvary {

namespace {

// x + n without passing the largest whole number: a saved home may hold anything up to it.
int64_t add_capped(int64_t x, int64_t n) {
  constexpr int64_t HI = std::numeric_limits<int64_t>::max();
  // Comparing with HI - n avoids the overflow that x + n could cause; n must not be negative. From
  // HI - 1, adding 5 gives HI.
  return x > HI - n ? HI : x + n;
}

// The nearest multiple of 0.5, halves away from zero.
double snap_half(double v) {
  // For example 1.3 doubles to 2.6, rounds to 3 and gives 1.5, while 1.2 gives 1.0.
  return std::round(v * 2.0) / 2.0;
}

Json trick_answer(bool ok, const std::string& message, int64_t level, bool learned) {
  return {{"ok", ok}, {"message", message}, {"level", level}, {"learned", learned}};
}

Json gift_answer(bool ok, const std::string& message, int64_t coins) {
  return {{"ok", ok}, {"message", message}, {"coins", coins}};
}

Json adopt_answer(bool ok, const std::string& message, const std::string& uuid) {
  return {{"ok", ok}, {"message", message}, {"uuid", uuid}};
}

}  // namespace

// Loads the table on the first call and keeps it in tables, so later calls only return it.
const HomeBalance& GameState::_hdefs() {
  if (!tables.home_defs) tables.home_defs = HomeBalance::load(tables.resources);
  return *tables.home_defs;
}

HomeRecord GameState::new_home() {
  const HomeBalance& defs = _hdefs();
  HomeRecord h;
  h.coins = defs.start_coins;
  h.owned = defs.start_owned;
  return h;
}

// Creates a missing home with the starting coins and decor. Creation alone does not save.
HomeRecord& GameState::_home() {
  if (!home) home = new_home();
  return *home;
}

int64_t GameState::coins() {
  return _home().coins;
}

// Credits n coins and returns what was really paid, which can be less when capped is true. With a
// daily cap of 50 and 45 already earned, a capped 10 pays 5. Uncapped coins do not use up the
// day's allowance.
int64_t GameState::earn_coins(int64_t n, bool capped) {
  if (n <= 0) return 0;
  HomeRecord& h = _home();
  const int64_t day = today();
  // Any other day restarts the count, an earlier one too if the clock was put back.
  if (h.day != day) {
    h.day = day;
    h.earned = 0;
  }
  if (capped) {
    // The inner limit at 0 covers an earned total already above the cap, which would otherwise
    // make n negative.
    n = std::min(n, std::max<int64_t>(_hdefs().daily_coin_cap - h.earned, 0));
    h.earned = add_capped(h.earned, n);
  }
  if (n == 0) return 0;
  h.coins = add_capped(h.coins, n);
  home_changed.emit();
  return n;
}

int64_t GameState::owned_count(std::string_view decor_id) {
  const HomeRecord& h = _home();
  const auto it = h.owned.find(decor_id);
  return it == h.owned.end() ? 0 : it->second;
}

int64_t GameState::placed_count(std::string_view decor_id) {
  const auto& placed = _home().placed;
  return std::count_if(placed.begin(), placed.end(),
                       [&](const PlacedDecor& p) { return p.id == decor_id; });
}

std::string GameState::buy_decor(const std::string& decor_id) {
  const DecorRecord* item = _hdefs().find_decor(decor_id);
  if (!item) return "Objet inconnu.";
  HomeRecord& h = _home();
  if (h.coins < item->price) {
    return strf("Il te manque %lld pièces.", static_cast<long long>(item->price - h.coins));
  }
  h.coins -= item->price;
  // A first purchase starts from the 0 that operator[] inserts.
  h.owned[decor_id] = add_capped(h.owned[decor_id], 1);
  save_game();
  home_changed.emit();
  return "";
}

std::string GameState::place_decor(const std::string& decor_id, double x, double y) {
  const HomeBalance& defs = _hdefs();
  // Placing does not lower the owned count; what is left to place is owned minus placed. With 2
  // owned and 2 placed, a third is refused.
  if (owned_count(decor_id) <= placed_count(decor_id)) return "Tu n'en as plus à poser.";
  HomeRecord& h = _home();
  if (h.placed.size() >= static_cast<size_t>(defs.max_placed)) {
    return strf("Ta maison est déjà bien remplie (%d objets).", defs.max_placed);
  }
  if (defs.zone_at(decor_id, x, y).empty()) return "Ça ne se pose pas ici.";
  h.placed.push_back({decor_id, snap_half(x), snap_half(y)});
  save_game();
  home_changed.emit();
  return "";
}

std::string GameState::move_decor(int64_t index, double x, double y) {
  HomeRecord& h = _home();
  if (index < 0 || static_cast<uint64_t>(index) >= h.placed.size()) return "Objet introuvable.";
  PlacedDecor& entry = h.placed[static_cast<size_t>(index)];
  if (_hdefs().zone_at(entry.id, x, y).empty()) return "Ça ne se pose pas ici.";
  entry.x = snap_half(x);
  entry.y = snap_half(y);
  save_game();
  home_changed.emit();
  return "";
}

// Takes the object out of placed while it stays owned, so it can be placed again. Later entries
// move down by one: after storing index 1 of [a, b, c], c is at index 1, and indexes noted earlier
// no longer fit.
std::string GameState::store_decor(int64_t index) {
  HomeRecord& h = _home();
  if (index < 0 || static_cast<uint64_t>(index) >= h.placed.size()) return "Objet introuvable.";
  h.placed.erase(h.placed.begin() + index);
  save_game();
  home_changed.emit();
  return "";
}

// Searches with find rather than operator[], so asking for a level adds no empty entry to the
// record.
int64_t GameState::trick_level(std::string_view uuid, std::string_view trick) {
  const auto& tricks = _home().tricks;
  const auto by_creature = tricks.find(uuid);
  if (by_creature == tricks.end()) return 0;
  const auto it = by_creature->second.find(trick);
  return it == by_creature->second.end() ? 0 : it->second;
}

// Practises a trick once and raises its level by one up to the goal. Once the goal is reached,
// practice still gives happiness but no more coins.
Json GameState::practice_trick(const std::string& uuid, const std::string& trick) {
  const HomeBalance& defs = _hdefs();
  const CreaturePtr before = find_creature(uuid);
  if (!before || defs.tricks.find(trick) == defs.tricks.end()) {
    return trick_answer(false, "Tour inconnu.", 0, false);
  }
  const int64_t old_level = trick_level(uuid, trick);
  if (before->life_stage == Stage::EGG) {
    return trick_answer(false, "Un œuf ne fait pas de tours.", old_level, false);
  }
  double now = now_utc();
  if (const auto last = last_trick_utc.find(uuid); last != last_trick_utc.end()) {
    // A clock put back does not lock the creature out until it catches up again.
    const double since = now - last->second;
    // The pause is per creature, whatever the trick, and is refused with an empty message and the
    // unchanged level.
    if (since >= 0.0 && since < TRICK_PRACTICE_SECONDS) {
      return trick_answer(false, "", old_level, false);
    }
  }

  simulate_now();
  // The pass may have let the creature flee.
  const CreaturePtr c = find_creature(uuid);
  if (!c) return trick_answer(false, "Créature introuvable.", old_level, false);
  now = now_utc();
  last_trick_utc[uuid] = now;
  c->set_need("happiness", c->need(Need::HAPPINESS) + defs.trick_happiness);

  const int64_t goal = defs.trick_goal;
  const int64_t level = std::min(add_capped(old_level, 1), goal);
  _home().tricks[uuid][trick] = level;
  // True only on the step that reaches the goal: with a goal of 5, going from 4 to 5 is learned,
  // while 5 stays 5 and pays nothing again.
  const bool learned = old_level < goal && level == goal;
  if (learned) earn_coins(defs.trick_coins, false);
  save_game();
  companion_changed.emit();
  home_changed.emit();
  return trick_answer(true, "", level, learned);
}

bool GameState::gift_available() {
  return _home().gift_day != today();
}

int64_t GameState::tips_left() {
  const HomeRecord& h = _home();
  const int64_t per_day = _hdefs().visitor_tips_per_day;
  // A count from another day means no tips taken today; it is only read as such here, and
  // claim_gift resets it.
  if (h.tips_day != today()) return per_day;
  return std::max<int64_t>(per_day - h.tips, 0);
}

// Pays the daily gift or one visitor tip. The claim is recorded before the coins are credited, and
// one save covers both.
Json GameState::claim_gift(const std::string& kind) {
  const HomeBalance& defs = _hdefs();
  int64_t amount = 0;
  if (kind == "daily") {
    if (!gift_available()) return gift_answer(false, "Le prochain cadeau arrive demain.", 0);
    _home().gift_day = today();
    amount = defs.daily_gift_coins;
  } else if (kind == "visitor") {
    if (tips_left() == 0) return gift_answer(false, "", 0);
    HomeRecord& h = _home();
    // Without this reset, the new tip would be added to another day's count.
    if (h.tips_day != today()) {
      h.tips_day = today();
      h.tips = 0;
    }
    h.tips += 1;
    amount = defs.visitor_coins;
  } else {
    return gift_answer(false, "Cadeau inconnu.", 0);
  }
  earn_coins(amount, false);
  save_game();
  return gift_answer(true, "", amount);
}

// The pointers refer to entries of tables.species, so they hold only as long as that table is left
// as it is.
std::vector<const SpeciesData*> GameState::visitor_species() const {
  std::vector<const SpeciesData*> out;
  if (!tables.species) return out;
  for (const auto& sp : tables.species->ALL) {
    if (!sp.vost_kit.empty()) out.push_back(&sp);
  }
  return out;
}

bool GameState::adoption_available() {
  return _home().adopt_day != today();
}

Json GameState::adopt_visitor(const std::string& species_id) {
  const std::vector<const SpeciesData*> visitors = visitor_species();
  const auto it = std::find_if(visitors.begin(), visitors.end(),
                               [&](const SpeciesData* sp) { return sp->species_id == species_id; });
  if (it == visitors.end()) return adopt_answer(false, "Ce visiteur ne peut pas être adopté.", "");
  if (!adoption_available()) {
    return adopt_answer(false, "Tu as déjà adopté un visiteur aujourd'hui. Reviens demain !", "");
  }
  // tame creates the creature; the fields set below then turn it into a newborn baby named after
  // its species.
  const CreaturePtr c = tame(species_id, Json::object(), Json{{"kind", "visiteur"}});
  if (!c) return adopt_answer(false, "Adoption impossible.", "");

  const SpeciesData& sp = **it;
  const double now = now_utc();
  c->life_stage = Stage::BABY;
  c->birth_utc = now;
  // Dated back by the full incubation, as if the egg had just hatched: 24 hours puts the laying at
  // now - 86400.
  c->egg_laid_utc = now - sp.incubation_hours * 3600.0;
  c->evolution_history = {{stage_index(Stage::BABY), now}};
  c->nickname = sp.display_name;

  // Marked only after tame succeeded, so a failed adoption does not use up the day.
  _home().adopt_day = today();
  save_game();
  residents_changed.emit();
  team_changed.emit();
  home_changed.emit();
  return adopt_answer(true, "", c->creature_uuid);
}

}  // namespace tolvary
