// The player's quests: the active ones with their progress (in acceptance order) and the ids
// already claimed (in claim order). Offers are computed from the table, never stored.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.h"
#include "rules/quests/quest_balance.h"

namespace tolvary {

struct ActiveQuest {
  std::string id;
  int progress = 0;  // 0 up to the goal's count
};

class QuestLog {
 public:
  std::vector<ActiveQuest> active;  // acceptance order
  std::vector<std::string> done;    // claim order

  bool is_active(std::string_view id) const;
  bool is_done(std::string_view id) const;
  // The active quest's progress, or -1 when it is not active.
  int progress_of(std::string_view id) const;
  // Its prerequisite is empty, done, or retired with its own prerequisite met (followed along
  // a chain of retired quests, a cycle meeting nothing).
  bool prerequisite_met(std::string_view id, const QuestBalance& table) const;

  // The giver's next offer (first in the table's order), or "".
  std::string available_for(std::string_view giver, const QuestBalance& table) const;
  // The giver's first active quest that is not retired, or "".
  std::string active_for(std::string_view giver, const QuestBalance& table) const;
  // False for an unknown, active or done quest, or one whose prerequisite is not met.
  bool accept(const std::string& id, const QuestBalance& table);
  // Advances every active quest with that goal type (and that target, when the goal names
  // one); answers the ids that reached their count with this event.
  std::vector<std::string> progress(std::string_view type, std::string_view target,
                                    const QuestBalance& table, int n = 1);
  bool is_complete(std::string_view id, const QuestBalance& table) const;
  // Moves a complete quest to "done" and answers a copy of its reward; {} and no change
  // otherwise.
  ItemCounts claim(const std::string& id, const QuestBalance& table);

  // The save's "quests" object: {"active": {id: progress}, "done": [id, ...]}.
  Json to_dict() const;
  static QuestLog from_dict(const Json& data);
};

}  // namespace tolvary
