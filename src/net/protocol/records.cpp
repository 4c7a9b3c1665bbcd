/*
 * Reads loosely typed JSON into bounded records and writes them back. Wrong entries are dropped or
 * replaced by defaults rather than reported, except that a creature summary without a uuid reads
 * as none. The record readers build on the generic helpers placed before them, which do the type
 * checks.
 */
#include "net/protocol/records.h"

#include "net/protocol/limits.h"

namespace tolvary {

namespace {

constexpr size_t NICKNAME_CUT = 64;
constexpr size_t DECOR_ID_CUT = 32;

}  // namespace

int64_t read_wire_int(const Json& obj, std::string_view key, int64_t def) {
  return read_int(obj, key, def, WIRE_INT_LO, WIRE_INT_HI);
}

Json read_wire_record(const Json& obj, std::string_view key) {
  return read_object(obj, key);
}

std::vector<Json> read_wire_records(const Json& obj, std::string_view key, size_t max_entries) {
  return wire_object_entries(read_list(obj, key), max_entries);
}

std::vector<Json> wire_object_entries(const Json& list, size_t max_entries) {
  std::vector<Json> out;
  if (!list.is_array()) return out;
  for (const auto& entry : list) {
    // The cap counts the objects kept, not the entries looked at: with max_entries 2, [1, {}, 5,
    // {}, {}] gives its second and fourth entries.
    if (out.size() >= max_entries) break;
    if (entry.is_object()) out.push_back(entry);
  }
  return out;
}

Json wire_object_without(const Json& obj, std::initializer_list<const char*> keys) {
  if (!obj.is_object()) return Json::object();
  Json out = obj;
  for (const char* key : keys) out.erase(key);
  return out;
}

WireItems read_wire_items(const Json& obj, std::string_view key) {
  WireItems items;
  for (const auto& [id, count] : read_object(obj, key).items()) {
    // Default and lower bound are both 0, so an unreadable or negative count ends up with the
    // zeros and is left out.
    const int64_t n = to_int(count, 0, 0, WIRE_INT_HI);
    if (n > 0) items[id] = n;
  }
  return items;
}

Json wire_items_json(const WireItems& items) {
  Json j = Json::object();
  for (const auto& [id, count] : items) j[id] = count;
  return j;
}

Json CreatureSummary::to_json() const {
  return {{"uuid", uuid},   {"nickname", nickname}, {"species", species},
          {"level", level}, {"stage", stage},       {"traits", traits}};
}

std::optional<CreatureSummary> CreatureSummary::from_json(const Json& j) {
  CreatureSummary s;
  s.uuid = read_text(j, "uuid", "", UUID_CUT);
  // The uuid decides whether there is a creature at all: summary_json writes none as {}, which has
  // no uuid and so reads back as none. The other fields just fall back to defaults.
  if (s.uuid.empty()) return std::nullopt;
  s.nickname = read_text(j, "nickname", "", NICKNAME_CUT);
  s.species = read_text(j, "species");
  s.level = read_wire_int(j, "level", 1);
  s.stage = read_wire_int(j, "stage", 0);
  s.traits = read_text(j, "traits");
  return s;
}

Json summary_json(const std::optional<CreatureSummary>& summary) {
  return summary ? summary->to_json() : Json::object();
}

Json VisitDecor::to_json() const {
  return {{"id", id}, {"x", x}, {"y", y}};
}

VisitDecor VisitDecor::from_json(const Json& j) {
  return {read_text(j, "id", "", DECOR_ID_CUT), read_real(j, "x", 0), read_real(j, "y", 0)};
}

Json VisitPayload::to_json() const {
  Json placed_list = Json::array();
  for (const auto& p : placed) placed_list.push_back(p.to_json());
  Json pet_list = Json::array();
  for (const auto& p : pets) pet_list.push_back(p);
  return {{"placed", placed_list}, {"pets", pet_list}};
}

VisitPayload VisitPayload::from_json(const Json& j) {
  VisitPayload v;
  for (const auto& entry : read_wire_records(j, "placed", VISIT_PLACED_MAX)) {
    // An object without the expected keys still yields an entry, with an empty id and position 0,
    // 0.
    v.placed.push_back(VisitDecor::from_json(entry));
  }
  v.pets = read_wire_records(j, "pets");
  return v;
}

}  // namespace tolvary
