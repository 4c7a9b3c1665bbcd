/*
 * Builds a MoveRecord from one JSON entry, handing the fields' in-class values to the readers as
 * fallbacks.
 */
#include "rules/creature/move_record.h"

#include <limits>

namespace tolvary {

MoveRecord MoveRecord::from_dict(const std::string& id, const Json& record) {
  constexpr int64_t lo = std::numeric_limits<int32_t>::min();
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  MoveRecord m;
  m.name = read_text(record, "name", id);
  // Covers an entry whose name is present but empty, which the fallback above does not catch.
  if (m.name.empty()) m.name = id;
  m.kind = read_text(record, "kind", m.kind);
  m.cost = static_cast<int>(read_int(record, "cost", m.cost, lo, hi));
  m.power = read_real(record, "power", m.power);
  m.accuracy = read_real(record, "accuracy", m.accuracy);
  m.type = read_text(record, "type", m.type);
  if (m.type.empty()) m.type = "Normal";
  m.effect = read_text(record, "effect", m.effect);
  // Needs kind to be read already: without a "chance" key a "status" move gets 1.0 and a "damage"
  // move 0.0.
  m.chance = read_real(record, "chance", m.kind == "status" ? 1.0 : 0.0);
  m.amount = read_real(record, "amount", m.kind == "heal" ? 0.25 : 0.0);
  m.priority = static_cast<int>(read_int(record, "priority", m.priority, lo, hi));
  return m;
}

}  // namespace tolvary
