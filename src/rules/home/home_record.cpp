/*
 * Cleans a saved home held as loose JSON and converts it to and from HomeRecord. read_home builds
 * a new object with the known keys only, and from_dict runs its input through it first, which lets
 * it fetch each field by type without checks of its own. to_dict leaves out several fields when
 * they are zero or empty, and read_home fills those in again on the way back.
 */
#include "rules/home/home_record.h"

#include "base/strings.h"

namespace tolvary {

namespace {

constexpr int64_t ZERO = 0;

}  // namespace

Json read_home(const Json& value) {
  if (!value.is_object() || value.empty()) return Json::object();
  Json home = Json::object();
  // Amounts get a lower bound of zero, while the day numbers below are read without one.
  for (const char* key : {"coins", "earned", "tips"}) home[key] = read_int(value, key, 0, ZERO);
  for (const char* key : {"day", "gift_day", "tips_day", "adopt_day"}) {
    home[key] = read_int(value, key, 0);
  }

  Json tricks = Json::object();
  size_t taken = 0;
  for (const auto& [uuid, levels] : read_object(value, "tricks").items()) {
    // Counts every entry seen, skipped ones included, so the cap limits the work done on a huge
    // object and not just the creatures kept.
    if (taken++ >= HomeRecord::MAX_TRICK_CREATURES) break;
    if (!levels.is_object()) continue;
    const std::string key = utf8_cut(uuid, HomeRecord::UUID_CHARS);
    // Two keys that agree on their first 64 characters: the first one read stays.
    if (tricks.contains(key)) continue;
    Json clean = Json::object();
    for (const auto& [trick, level] : levels.items()) {
      const std::string id = utf8_cut(trick, HomeRecord::TRICK_CHARS);
      // The first spelling wins when two trick names become equal after the cut; the decor ids of
      // "owned" follow the same rule.
      if (!clean.contains(id)) clean[id] = to_int(level, 0, 0, HomeRecord::MAX_TRICK_LEVEL);
    }
    tricks[key] = std::move(clean);
  }
  home["tricks"] = std::move(tricks);

  Json owned = Json::object();
  for (const auto& [id, count] : read_object(value, "owned").items()) {
    const std::string key = utf8_cut(id, HomeRecord::DECOR_CHARS);
    if (!owned.contains(key)) owned[key] = to_int(count, 0, ZERO);
  }
  home["owned"] = std::move(owned);

  Json placed = Json::array();
  for (const auto& item : read_list(value, "placed")) {
    // Unlike the tricks cap, this one counts kept items: entries that are not objects do not use
    // it up.
    if (placed.size() >= HomeRecord::MAX_PLACED_READ) break;
    if (!item.is_object()) continue;
    placed.push_back(Json{{"id", read_text(item, "id", "", HomeRecord::DECOR_CHARS)},
                          {"x", read_real(item, "x", 0.0)},
                          {"y", read_real(item, "y", 0.0)}});
  }
  home["placed"] = std::move(placed);
  return home;
}

Json HomeRecord::to_dict() const {
  Json placed_list = Json::array();
  for (const auto& p : placed) placed_list.push_back(Json{{"id", p.id}, {"x", p.x}, {"y", p.y}});
  Json out = {{"coins", coins},
              {"owned", item_counts_json(owned)},
              {"placed", std::move(placed_list)},
              {"day", day},
              {"earned", earned}};
  if (gift_day != 0) out["gift_day"] = gift_day;
  if (tips_day != 0) out["tips_day"] = tips_day;
  if (tips != 0) out["tips"] = tips;
  if (adopt_day != 0) out["adopt_day"] = adopt_day;
  if (!tricks.empty()) {
    Json t = Json::object();
    for (const auto& [uuid, levels] : tricks) {
      Json l = Json::object();
      for (const auto& [trick, level] : levels) l[trick] = level;
      t[uuid] = std::move(l);
    }
    out["tricks"] = std::move(t);
  }
  return out;
}

HomeRecord HomeRecord::from_dict(const Json& data) {
  const Json clean = read_home(data);
  HomeRecord r;
  // Only an empty or non-object input gets here; the lookups below need their keys to exist, so
  // the defaults are returned first.
  if (clean.empty()) return r;
  r.coins = clean["coins"].get<int64_t>();
  r.earned = clean["earned"].get<int64_t>();
  r.tips = clean["tips"].get<int64_t>();
  r.day = clean["day"].get<int64_t>();
  r.gift_day = clean["gift_day"].get<int64_t>();
  r.tips_day = clean["tips_day"].get<int64_t>();
  r.adopt_day = clean["adopt_day"].get<int64_t>();
  for (const auto& [id, n] : clean["owned"].items()) r.owned[id] = n.get<int64_t>();
  for (const auto& p : clean["placed"]) {
    r.placed.push_back({p["id"].get<std::string>(), p["x"].get<double>(), p["y"].get<double>()});
  }
  for (const auto& [uuid, levels] : clean["tricks"].items()) {
    // Creating the entry before the loop keeps a creature whose trick list is empty.
    TrickLevels& into = r.tricks[uuid];
    for (const auto& [trick, level] : levels.items()) into[trick] = level.get<int64_t>();
  }
  return r;
}

}  // namespace tolvary
