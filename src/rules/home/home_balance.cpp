/*
 * Builds the home tuning table from JSON and answers lookups on its decor catalogue. from_dict
 * starts from a default-built HomeBalance and replaces fields one at a time, so a key that is
 * absent leaves its default in place. Zones are settled before the decor, because read_decor
 * checks each item's zone against them. Bad zones and items are dropped one by one with a warning,
 * and a list left with nothing usable gives way to the default one. find_decor and zone_at then
 * walk the vectors in table order.
 */
#include "rules/home/home_balance.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/strings.h"
#include "rules/table_file.h"

namespace tolvary {

namespace {

constexpr int64_t COINS_HI = 1000000000;
constexpr int64_t PLACED_HI = 1000;
constexpr int64_t RECT_HI = 4096;
constexpr size_t HOME_ID_CHARS = 32;
constexpr size_t NAME_CHARS = 64;

// Care action / decor id -> whole number of at least 0; ids as text, anything else skipped.
ItemCounts read_counts(const Json& obj) {
  ItemCounts out;
  for (const auto& [id, n] : obj.items()) {
    if (id.empty() || !(n.is_number() || n.is_string())) continue;
    // Ids are cut before they are stored, so two that agree on their first 32 characters share one
    // entry and the later one read overwrites the earlier.
    out[utf8_cut(id, HOME_ID_CHARS)] = to_int(n, 0, 0, COINS_HI);
  }
  return out;
}

// Four numbers, or nullopt.
std::optional<std::array<double, 4>> read_rect(const Json& v) {
  if (!v.is_array() || v.size() != 4) return std::nullopt;
  std::array<double, 4> r{};
  // All or nothing: a single entry that is not a number refuses the whole rectangle.
  for (size_t i = 0; i < 4; ++i) {
    if (!v[i].is_number()) return std::nullopt;
    r[i] = to_real(v[i], 0.0, -RECT_HI, RECT_HI);
  }
  return r;
}

std::vector<HomeZone> read_zones(const Json& list) {
  std::vector<HomeZone> out;
  for (const auto& e : list) {
    const std::string name = read_text(e, "name", "", HOME_ID_CHARS);
    // An entry that is not an object is given the empty list, so it fails the size test in
    // read_rect and ends in the same warning as a missing rectangle.
    const auto rect = read_rect(e.is_object() ? read_list(e, "rect") : empty_list());
    // "any" is refused as a zone name because decor items use that word to mean every zone.
    if (name.empty() || !rect || name == "any") {
      log_warning("Table de la maison : une zone sans nom ou sans rectangle est ignorée.");
      continue;
    }
    out.push_back({name, {(*rect)[0], (*rect)[1], (*rect)[2], (*rect)[3]}});
  }
  return out;
}

bool known_zone(const std::vector<HomeZone>& zones, std::string_view name) {
  return name == "any" ||
         std::any_of(zones.begin(), zones.end(), [&](const HomeZone& z) { return z.name == name; });
}

// One catalogue entry; nullopt (with a warning) when it cannot be shown or placed.
std::optional<DecorRecord> read_decor(const std::string& id, const Json& e,
                                      const std::vector<HomeZone>& zones) {
  // Fields are read first, then the sheet, the region and the zone are checked in that order; the
  // first failure decides which warning is logged. A missing name falls back to the id and a
  // missing zone to "any".
  DecorRecord r;
  r.name = read_text(e, "name", id, NAME_CHARS);
  r.price = read_int(e, "price", 0, 0, COINS_HI);
  r.sheet = read_text(e, "sheet", "", HOME_ID_CHARS);
  r.zone = read_text(e, "zone", "any", HOME_ID_CHARS);
  r.flat = read_bool(e, "flat", false);
  r.nap = read_bool(e, "nap", false);
  const auto& sheets = HomeBalance::DECOR_SHEETS;
  if (std::find(sheets.begin(), sheets.end(), r.sheet) == sheets.end()) {
    log_warning(
        strf("Table de la maison : l'objet « %s » vient d'une image inconnue (« %s »), "
             "ignoré.",
             id.c_str(), r.sheet.c_str()));
    return std::nullopt;
  }
  const auto rect = read_rect(read_list(e, "rect"));
  if (!rect) {
    log_warning(strf("Table de la maison : l'objet « %s » n'a pas de région, ignoré.", id.c_str()));
    return std::nullopt;
  }
  // Rounding comes before the size test, so a width of 0.4 becomes 0 and is refused; testing the
  // raw number would let a region of zero width through. A left edge of -0.4 rounds to 0 and is
  // accepted.
  for (size_t i = 0; i < 4; ++i) r.rect[i] = static_cast<int>(std::round((*rect)[i]));
  // Left and top may be 0, but width and height must be at least 1 pixel.
  if (r.rect[0] < 0 || r.rect[1] < 0 || r.rect[2] <= 0 || r.rect[3] <= 0) {
    log_warning(
        strf("Table de la maison : la région de l'objet « %s » doit être dans l'image "
             "et avoir une largeur et une hauteur, ignoré.",
             id.c_str()));
    return std::nullopt;
  }
  if (!known_zone(zones, r.zone)) {
    log_warning(
        strf("Table de la maison : l'objet « %s » vise une zone inconnue (« %s »), "
             "ignoré.",
             id.c_str(), r.zone.c_str()));
    return std::nullopt;
  }
  return r;
}

}  // namespace

// The id is not written, since it lives beside the record as the first half of the catalogue pair.
Json DecorRecord::to_dict() const {
  return {{"name", name}, {"price", price}, {"sheet", sheet}, {"rect", rect},
          {"zone", zone}, {"flat", flat},   {"nap", nap}};
}

// Columns follow the field order of DecorRecord: name, price, sheet, region, zone, flat, nap.
// These rows do not pass through read_decor, so a new one must keep its rules by hand: a sheet
// from DECOR_SHEETS, a region with a width and a height, and "any" or a real zone name. Row order
// is the shop order.
std::vector<std::pair<std::string, DecorRecord>> HomeBalance::default_decor() {
  // clang-format off
  return {
      {"plante_verte",   {"Plante verte",    15, "pp_props",  {96, 213, 16, 30},  "any",    false, false}},
      {"plante_claire",  {"Plante tendre",   15, "pp_props",  {128, 213, 16, 30}, "any",    false, false}},
      {"plante_rose",    {"Plante rose",     20, "pp_props",  {32, 293, 16, 30},  "any",    false, false}},
      {"plante_lilas",   {"Plante lilas",    20, "pp_props",  {64, 293, 16, 30},  "any",    false, false}},
      {"coussin",        {"Coussin",         40, "lc_room",   {111, 82, 42, 21},  "room",   true,  true}},
      {"paquerettes",    {"Pâquerettes",      5, "pp_nature", {240, 144, 16, 16}, "garden", false, false}},
      {"fleur_jaune",    {"Fleur jaune",      5, "pp_nature", {192, 160, 16, 16}, "garden", false, false}},
      {"marguerite",     {"Marguerite",       5, "pp_nature", {192, 128, 16, 16}, "garden", false, false}},
      {"buisson",        {"Buisson",         10, "pp_nature", {114, 179, 12, 13}, "garden", false, false}},
      {"buisson_baies",  {"Buisson à baies", 12, "pp_nature", {114, 195, 12, 13}, "garden", false, false}},
      {"rocher",         {"Rocher",           8, "pp_nature", {81, 131, 14, 13},  "garden", false, false}},
      {"souche",         {"Souche",           8, "pp_trees",  {591, 29, 18, 11},  "garden", false, false}},
      {"banc_bois",      {"Banc en bois",    30, "pp_props",  {97, 11, 47, 37},   "garden", false, false}},
      {"banc_pierre",    {"Banc en pierre",  35, "pp_props",  {241, 11, 47, 37},  "garden", false, false}},
      {"lanterne",       {"Lanterne",        25, "pp_props",  {370, 3, 12, 45},   "garden", false, false}},
      {"cerisier",       {"Cerisier",        60, "pp_trees",  {200, 0, 31, 43},   "garden", false, false}},
      {"fontaine",       {"Fontaine",        80, "pp_props",  {176, 278, 48, 60}, "garden", false, false}},
  };
  // clang-format on
}

// A linear search, because the catalogue is a vector that keeps shop order. The pointer leads into
// this table and is valid only while the table lives and its decor is unchanged.
const DecorRecord* HomeBalance::find_decor(std::string_view id) const {
  for (const auto& [key, record] : decor) {
    if (key == id) return &record;
  }
  return nullptr;
}

std::string HomeBalance::zone_at(std::string_view id, double x, double y) const {
  const DecorRecord* item = find_decor(id);
  if (!item) return "";
  // With the default zones, "paquerettes" at (200, 100) skips the room, which it does not allow,
  // and gives "garden". "plante_verte" at (12, 82) gives "room", as the left and top edges count
  // as inside. At x = 160, between the two rectangles, the answer is "" for every item.
  for (const auto& z : zones) {
    if (item->allows(z.name) && z.rect.contains(x, y)) return z.name;
  }
  return "";
}

HomeBalance HomeBalance::from_dict(const Json& d) {
  HomeBalance b;
  b.start_coins = read_int(d, "start_coins", b.start_coins, 0, COINS_HI);
  // An object given here replaces the whole default map and is not merged into it: {"rocher": 1}
  // removes the two default plants, and {} means nothing is owned at the start. coins_per_care
  // works the same way.
  if (const Json* v = object_at(d, "start_owned")) b.start_owned = read_counts(*v);
  if (const Json* v = object_at(d, "coins_per_care")) b.coins_per_care = read_counts(*v);
  b.need_below = read_real(d, "need_below", b.need_below, 0.0, 100.0);
  b.daily_coin_cap = read_int(d, "daily_coin_cap", b.daily_coin_cap, 0, COINS_HI);
  b.minigame_coins = read_int(d, "minigame_coins", b.minigame_coins, 0, COINS_HI);
  // Also replaced as a whole, but without a fallback for an empty result: {} leaves no tricks at
  // all. A record without a name uses its full id as the command.
  if (const Json* v = object_at(d, "tricks")) {
    std::map<std::string, TrickRecord, std::less<>> tricks;
    for (const auto& [id, record] : v->items()) {
      if (id.empty() || !record.is_object()) continue;
      tricks[utf8_cut(id, 16)] = {read_text(record, "name", id, NAME_CHARS)};
    }
    b.tricks = std::move(tricks);
  }
  if (const Json* v = find_key(d, "trick_goal")) {
    // The lower bound is not 1, so a goal of 0 reaches the test below and is refused with a
    // warning instead of being quietly raised. A goal of 0 keeps the default 5, 7 is taken as it
    // is and 150 becomes 99.
    const int64_t goal = to_int(*v, 0, INT_LO, INT_HI);
    if (goal < 1) {
      log_warning(
          strf("Table de la maison : « trick_goal » doit valoir au moins 1, %d par "
               "défaut.",
               b.trick_goal));
    } else {
      // Saved levels are kept up to 99: a higher goal could never be reached after a load.
      b.trick_goal = static_cast<int>(std::min<int64_t>(goal, 99));
    }
  }
  b.trick_coins = read_int(d, "trick_coins", b.trick_coins, 0, COINS_HI);
  b.trick_happiness = read_real(d, "trick_happiness", b.trick_happiness, 0.0, 100.0);
  b.daily_gift_coins = read_int(d, "daily_gift_coins", b.daily_gift_coins, 0, COINS_HI);
  b.visitor_coins = read_int(d, "visitor_coins", b.visitor_coins, 0, COINS_HI);
  b.visitor_tips_per_day =
      static_cast<int>(read_int(d, "visitor_tips_per_day", b.visitor_tips_per_day, 0, 1000));
  b.max_placed = static_cast<int>(read_int(d, "max_placed", b.max_placed, 0, PLACED_HI));
  // Must stay ahead of the decor block, which checks items against b.zones. A file that renames
  // "garden" therefore has to name the new zone in its decor items too, or they are dropped.
  if (const Json* v = list_at(d, "zones")) {
    std::vector<HomeZone> zones = read_zones(*v);
    if (zones.empty()) {
      log_warning(
          "Table de la maison : « zones » ne donne aucune zone, les zones par défaut "
          "restent.");
    } else {
      b.zones = std::move(zones);
    }
  }
  if (const Json* v = list_at(d, "decor")) {
    // Collected apart from b.decor, so the defaults stay whole until at least one item has been
    // accepted. A list that yields items replaces the catalogue; it does not add to it.
    std::vector<std::pair<std::string, DecorRecord>> decor;
    for (const auto& e : *v) {
      const std::string id = read_text(e, "id", "", HOME_ID_CHARS);
      if (id.empty()) {
        log_warning("Table de la maison : un objet sans « id » est ignoré.");
        continue;
      }
      // Only accepted items are searched, so the first valid entry of an id wins; when the first
      // one was refused by read_decor, a later entry with the same id can still take its place.
      const bool seen = std::any_of(decor.begin(), decor.end(),
                                    [&](const auto& entry) { return entry.first == id; });
      if (seen) {
        log_warning(strf("Table de la maison : l'objet « %s » est en double, ignoré.", id.c_str()));
        continue;
      }
      if (auto r = read_decor(id, e, b.zones)) decor.emplace_back(id, std::move(*r));
    }
    if (decor.empty()) {
      log_warning(
          "Table de la maison : « decor » ne donne aucun objet, le catalogue par défaut "
          "reste.");
    } else {
      b.decor = std::move(decor);
    }
  }
  return b;
}

// The table is shared between callers, and the const in the pointer type keeps one holder from
// changing it for the others.
std::shared_ptr<const HomeBalance> HomeBalance::load(const std::string& resources) {
  return load_table_once<HomeBalance>(resources, "balance/home.json", "Table de la maison",
                                      "valeurs par défaut");
}

}  // namespace tolvary
