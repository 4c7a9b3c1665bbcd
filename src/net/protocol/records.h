// Records that messages carry. Creature records and saves travel as JSON objects: their own
// readers belong to the rules, so the protocol only makes sure they are objects.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

constexpr int64_t I32_LO = -2147483647 - 1;
constexpr int64_t I32_HI = 2147483647;
constexpr int64_t U32_HI = 4294967295;

// Whole numbers on the wire are read into the signed 32-bit range unless a key says otherwise.
int64_t read_i32(const Json& obj, std::string_view key, int64_t def = 0);
// The object under key (a copy), or {} when missing or of another type.
Json read_record(const Json& obj, std::string_view key);
// The entries of a list that are objects, in order; at most max_entries. A non-list has none.
std::vector<Json> object_entries(const Json& list, size_t max_entries = NO_CUT);
// The object entries of the list under key.
std::vector<Json> read_records(const Json& obj, std::string_view key, size_t max_entries = NO_CUT);

// {item id: count}: entries whose count reads as a whole number above 0.
using ItemCounts = std::map<std::string, int64_t>;
ItemCounts read_item_counts(const Json& obj, std::string_view key);
Json item_counts_json(const ItemCounts& items);

// A side's offered creature as trading players see it; none is sent as {}.
struct CreatureSummary {
  std::string uuid{};
  std::string nickname{};
  std::string species{};  // the species' display name, its id when the catalogue lacks it
  int64_t level = 1;
  int64_t stage = 0;     // life stage number
  std::string traits{};  // the traits line of its genome

  Json to_json() const;
  // None for a non-object, an empty object or one without a uuid.
  static std::optional<CreatureSummary> from_json(const Json& j);
  bool operator==(const CreatureSummary&) const = default;
};
Json summary_json(const std::optional<CreatureSummary>& summary);

// One entry of a pet home's placed decor: the item's bottom centre in room pixels.
struct PlacedDecor {
  std::string id{};
  double x = 0;
  double y = 0;

  Json to_json() const;
  static PlacedDecor from_json(const Json& j);
  bool operator==(const PlacedDecor&) const = default;
};

// At most this many placed entries are read, as the home record does.
constexpr size_t PLACED_MAX = 64;

// The host's home as a guest receives it: its placed decor and the creature records of its
// team members that are not eggs, in team order.
struct VisitPayload {
  std::vector<PlacedDecor> placed{};
  std::vector<Json> pets{};

  Json to_json() const;
  static VisitPayload from_json(const Json& j);
  bool operator==(const VisitPayload&) const = default;
};

}  // namespace tolvary
