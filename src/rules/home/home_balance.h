// The pet-home tuning table: coins, the decor shop and its catalogue, the placement zones,
// tricks, the daily gift and the garden visitors' tips. Every field has its default here;
// resources/balance/home.json may set any of them, and a field it leaves out or gets wrong keeps
// the default. Loaded once, shared read-only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

// A rectangle in the home picture's pixels: left, top, width, height.
struct HomeRect {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;

  // Left and top edges inside, right and bottom edges outside.
  bool contains(double x, double y) const {
    return left <= x && x < left + width && top <= y && y < top + height;
  }
  bool operator==(const HomeRect&) const = default;
};

struct HomeZone {
  std::string name;
  HomeRect rect;
  bool operator==(const HomeZone&) const = default;
};

// One decor item of the shop.
struct DecorRecord {
  std::string name;  // French shop name
  int64_t price = 0;
  // The picture the item is cut from: one of DECOR_SHEETS.
  std::string sheet;
  // Region of that picture, in whole pixels: left, top, width, height.
  std::array<int, 4> rect = {0, 0, 0, 0};
  std::string zone = "any";  // "any" or the name of a zone
  bool flat = false;         // drawn on the floor beneath the creatures
  bool nap = false;          // creatures can nap on it

  bool allows(std::string_view zone_name) const { return zone == "any" || zone == zone_name; }
  Json to_dict() const;
  bool operator==(const DecorRecord&) const = default;
};

struct TrickRecord {
  std::string name;  // the French command shown when the trick is performed
  bool operator==(const TrickRecord&) const = default;
};

struct HomeBalance {
  // The pictures a decor item may be cut from: the world decor sheets and the room picture.
  static constexpr std::array<std::string_view, 4> DECOR_SHEETS = {"pp_props", "pp_nature",
                                                                   "pp_trees", "lc_room"};

  int64_t start_coins = 20;
  ItemCounts start_owned = {{"paquerettes", 2}, {"plante_verte", 1}};
  // Care action -> coins (capped by the daily cap).
  ItemCounts coins_per_care = {{"feed", 2}, {"soothe", 2}, {"clean", 3}, {"play", 3}};
  // A care pays only when the cared need was below this before the action.
  double need_below = 90.0;
  int64_t daily_coin_cap = 60;
  int64_t minigame_coins = 10;
  std::map<std::string, TrickRecord, std::less<>> tricks = {{"saut", {"Saute !"}},
                                                            {"tourne", {"Tourne !"}}};
  // Practice level at which a trick counts as learned: 1..99, the screens divide by it.
  int trick_goal = 5;
  int64_t trick_coins = 10;
  double trick_happiness = 3.0;
  int64_t daily_gift_coins = 15;
  int64_t visitor_coins = 4;
  int visitor_tips_per_day = 3;
  int max_placed = 30;
  // Placement zones, walked in this order.
  std::vector<HomeZone> zones = {{"room", {12, 82, 136, 220}}, {"garden", {168, 62, 144, 240}}};
  // Decor id -> record, in shop order.
  std::vector<std::pair<std::string, DecorRecord>> decor = default_decor();

  // The catalogue entry of that id, or nullptr.
  const DecorRecord* find_decor(std::string_view id) const;
  // The zone where the item may stand at that point (the first zone, in table order, that the
  // item allows and whose rectangle holds the point), or "" (also for an unknown id).
  std::string zone_at(std::string_view id, double x, double y) const;

  // The seventeen items of the shop as shipped.
  static std::vector<std::pair<std::string, DecorRecord>> default_decor();

  // Tolerant reading. A value the screens would divide by (a trick goal of 0, a decor region
  // without width or height) is refused: the default stays and a French warning says why.
  static HomeBalance from_dict(const Json& data);
  // Reads <resources>/balance/home.json on the first call for that folder and hands the same
  // table to every later call; a missing or unreadable file gives the defaults, with a warning.
  static std::shared_ptr<const HomeBalance> load(const std::string& resources = resources_dir());

  bool operator==(const HomeBalance&) const = default;
};

}  // namespace tolvary
