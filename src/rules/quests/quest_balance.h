// The quest table: what the villagers ask of the player, in which order, and which goal types
// are retired (battle goals while battles are off). Empty by default; loaded once from
// resources/balance/quests.json and shared read-only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/paths.h"
#include "rules/items/economy_balance.h"

namespace tolvary {

// Quest, goal and giver ids are cut to this many characters when read.
constexpr size_t QUEST_ID_CHARS = 64;

struct QuestGoal {
  std::string type;    // an event type of quest_event
  std::string target;  // the id the event must carry; "" for any
  int count = 1;       // how many events; at least 1
};

struct QuestRecord {
  std::string giver;  // the villager's id
  std::string after;  // prerequisite quest id, "" for none
  QuestGoal goal;
  ItemCounts reward;  // never empty: an empty claim answer means nothing was claimed
  std::string title;
  std::string text;       // the offer and progress text
  std::string done_text;  // once the goal is reached

  // nullopt for a malformed entry: not an object, no goal type, or no item in its reward.
  static std::optional<QuestRecord> from_dict(const Json& data);
  Json to_dict() const;
};

struct QuestBalance {
  std::map<std::string, QuestRecord, std::less<>> quests;
  std::vector<std::string> order;  // quest ids in offer order
  std::vector<std::string> retired_types = {"win", "pacify", "duel"};

  const QuestRecord* find(std::string_view id) const;
  // Whether the quest's goal type is retired; false for an id not in the table.
  bool is_retired(std::string_view id) const;

  // Tolerant reading; malformed quests and order entries naming no quest are skipped with a
  // French warning.
  static QuestBalance from_dict(const Json& data);
  // Reads <resources>/balance/quests.json on the first call for that folder and hands the same
  // table to every later call; a missing or unreadable file gives the empty table, with a
  // warning.
  static std::shared_ptr<const QuestBalance> load(const std::string& resources = resources_dir());
};

}  // namespace tolvary
