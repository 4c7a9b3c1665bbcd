// Records that messages carry. Creature records and saves travel as JSON objects: their own
// readers belong to the rules, so the protocol only makes sure they are objects.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace tolvary {

constexpr int64_t WIRE_INT_LO = -2147483647 - 1;
constexpr int64_t WIRE_INT_HI = 2147483647;
constexpr int64_t WIRE_U32_HI = 4294967295;

// Whole numbers on the wire are read into the signed 32-bit range unless a key says otherwise.
int64_t read_wire_int(const Json& obj, std::string_view key, int64_t def = 0);
// The object under key (a copy), or {} when missing or of another type.
Json read_wire_record(const Json& obj, std::string_view key);
// The entries of a list that are objects, in order; at most max_entries. A non-list has none.
std::vector<Json> wire_object_entries(const Json& list, size_t max_entries = NO_CUT);
// The object entries of the list under key.
std::vector<Json> read_wire_records(const Json& obj, std::string_view key,
                                    size_t max_entries = NO_CUT);

// A copy of an object without the given keys ({} for a non-object): the free keys of a
// message beside its fixed ones.
Json wire_object_without(const Json& obj, std::initializer_list<const char*> keys);

// {item id: count}: entries whose count reads as a whole number above 0.
using WireItems = std::map<std::string, int64_t>;
WireItems read_wire_items(const Json& obj, std::string_view key);
Json wire_items_json(const WireItems& items);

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
struct VisitDecor {
  std::string id{};
  double x = 0;
  double y = 0;

  Json to_json() const;
  static VisitDecor from_json(const Json& j);
  bool operator==(const VisitDecor&) const = default;
};

// At most this many placed entries are read, as the home record does.
constexpr size_t VISIT_PLACED_MAX = 64;

// The host's home as a guest receives it: its placed decor and the creature records of its
// team members that are not eggs, in team order.
struct VisitPayload {
  std::vector<VisitDecor> placed{};
  std::vector<Json> pets{};

  Json to_json() const;
  static VisitPayload from_json(const Json& j);
  bool operator==(const VisitPayload&) const = default;
};

}  // namespace tolvary
