// The pet-home part of a player's game: coins, owned and placed decor, the daily counters,
// the tricks creatures learned and the day of the last visitor adoption. Its dictionary form is
// the save's "home".
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/json.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

// One placed item: where its bottom centre stands in the home picture's pixels.
struct PlacedDecor {
  std::string id;
  double x = 0.0;
  double y = 0.0;
  bool operator==(const PlacedDecor&) const = default;
};

// Trick id -> practice level.
using TrickLevels = std::map<std::string, int64_t, std::less<>>;

struct HomeRecord {
  // Limits of what a saved home may hold; what is beyond them is dropped when read.
  static constexpr size_t MAX_TRICK_CREATURES = 64;
  static constexpr size_t MAX_PLACED_READ = 64;
  static constexpr size_t UUID_CHARS = 64;
  static constexpr size_t TRICK_CHARS = 16;
  static constexpr size_t DECOR_CHARS = 32;
  static constexpr int64_t MAX_TRICK_LEVEL = 99;

  int64_t coins = 0;
  ItemCounts owned;  // decor id -> number owned, placed items included
  std::vector<PlacedDecor> placed;
  int64_t day = 0;     // UTC day of the capped-earnings counter
  int64_t earned = 0;  // capped coins earned on that day
  int64_t gift_day = 0;
  int64_t tips_day = 0;
  int64_t tips = 0;
  std::map<std::string, TrickLevels, std::less<>> tricks;  // creature uuid -> levels
  int64_t adopt_day = 0;

  // The dictionary form. The keys a new home lacks ("gift_day", "tips_day", "tips", "tricks",
  // "adopt_day") are written once they hold something.
  Json to_dict() const;
  // Through read_home: every key optional, every value sanitised.
  static HomeRecord from_dict(const Json& data);
  bool operator==(const HomeRecord&) const = default;
};

// The sanitiser of a saved "home": {} for anything but a non-empty object, else a record with
// all ten keys, numbers clamped as reals before they become whole, texts cut, lists bounded.
// SaveCodec::read_home forwards here.
Json read_home(const Json& value);

}  // namespace tolvary
