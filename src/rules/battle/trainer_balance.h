// The village trainers: who offers a duel, with which team, what a daily win pays and which
// trainer must be beaten first. Read from resources/balance/trainers.json on first use and
// shared read-only; the code names no trainer id.
#pragma once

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

struct TrainerRecord {
  std::string name;   // display name: the engine's trainer name, "Défier %s", "Bats d'abord %s."
  std::string intro;  // dialogue before the duel
  std::string win;    // dialogue after the player's victory
  std::string lose;   // dialogue after any other outcome
  std::string npc;    // the villager who offers the duel
  std::vector<std::pair<std::string, int>> team;  // [species id, level], in order
  std::string after;                              // trainer to beat first, "" for none
  ItemCounts reward;                              // bag items of the daily reward
  int experience = 0;                // for each participant that did not faint, with the reward
  std::string location = "village";  // where the duel may be started online

  // Tolerant reading; malformed team and reward entries are skipped.
  static TrainerRecord from_dict(const Json& record);
};

struct TrainerBalance {
  std::map<std::string, TrainerRecord, std::less<>> trainers;

  // The record, or nullptr for an unknown id.
  const TrainerRecord* by_id(std::string_view id) const;
  // Id of the first trainer (in id order) offered by that villager, "" when none.
  std::string trainer_of_npc(std::string_view npc) const;

  // Records that are not objects or hold no team entry are left out.
  static TrainerBalance from_dict(const Json& data);
  // Reads <resources>/balance/trainers.json on the first call for that folder and hands the
  // same table to every later call. A missing or unreadable file gives an empty table, with a
  // French warning in the log.
  static std::shared_ptr<const TrainerBalance> load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
