/*
 * Turns the quest JSON into a checked table and answers lookups on it. Each entry passes through
 * QuestRecord::from_dict, which gives a record or nothing, and the accepted ones are stored under
 * their id. The links between quests and the order list are checked only after that loop, because
 * both look ids up in the finished map and a quest may name one that is stored later.
 */
#include "rules/quests/quest_balance.h"

#include <algorithm>

#include "base/log.h"
#include "base/strings.h"
#include "rules/table_file.h"

namespace tolvary {

namespace {

constexpr size_t TEXT_CHARS = 1000;
constexpr int64_t GOAL_COUNT_HI = 1000000;

}  // namespace

std::optional<QuestRecord> QuestRecord::from_dict(const Json& d) {
  if (!d.is_object()) return std::nullopt;
  const Json& goal = read_object(d, "goal");
  QuestRecord q;
  q.goal.type = read_text(goal, "type", "", QUEST_ID_CHARS);
  q.reward = read_item_counts(read_object(d, "reward"));
  if (q.goal.type.empty() || q.reward.empty()) return std::nullopt;
  q.goal.target = read_text(goal, "target", "", QUEST_ID_CHARS);
  // The range 1 to 1000000 fits an int, so the cast loses nothing. With a count of at least 1, a
  // quest accepted at progress 0 is not complete at once.
  q.goal.count = static_cast<int>(read_int(goal, "count", 1, 1, GOAL_COUNT_HI));
  q.giver = read_text(d, "giver", "", QUEST_ID_CHARS);
  q.after = read_text(d, "after", "", QUEST_ID_CHARS);
  q.title = read_text(d, "title", "", TEXT_CHARS);
  q.text = read_text(d, "text", "", TEXT_CHARS);
  q.done_text = read_text(d, "done_text", "", TEXT_CHARS);
  return q;
}

Json QuestRecord::to_dict() const {
  return {{"giver", giver},
          {"after", after},
          {"goal", {{"type", goal.type}, {"target", goal.target}, {"count", goal.count}}},
          {"reward", item_counts_json(reward)},
          {"title", title},
          {"text", text},
          {"done_text", done_text}};
}

const QuestRecord* QuestBalance::find(std::string_view id) const {
  // The map's std::less<> lets a string_view be looked up without building a string. The pointer
  // returned points into this table and is valid only while the table lives.
  const auto it = quests.find(id);
  return it == quests.end() ? nullptr : &it->second;
}

bool QuestBalance::is_retired(std::string_view id) const {
  const QuestRecord* q = find(id);
  return q &&
         std::find(retired_types.begin(), retired_types.end(), q->goal.type) != retired_types.end();
}

QuestBalance QuestBalance::from_dict(const Json& d) {
  QuestBalance b;
  for (const auto& [id, entry] : read_object(d, "quests").items()) {
    std::optional<QuestRecord> q = id.empty() ? std::nullopt : QuestRecord::from_dict(entry);
    if (!q) {
      log_warning(
          strf("Table des quêtes : la quête « %s » n'a pas de but ou de récompense, "
               "ignorée.",
               utf8_cut(id, QUEST_ID_CHARS).c_str()));
      continue;
    }
    b.quests[id] = std::move(*q);
  }
  for (const auto& [id, q] : b.quests) {
    // Such a quest stays in the table, but its prerequisite fails in QuestLog unless the named id
    // is already among the done ones.
    if (!q.after.empty() && !b.find(q.after)) {
      log_warning(strf("Table des quêtes : la quête « %s » suit « %s », qui n'existe pas.",
                       id.c_str(), q.after.c_str()));
    }
  }
  for (const auto& e : read_list(d, "order")) {
    const std::string id = to_text(e, QUEST_ID_CHARS);
    if (!b.find(id)) {
      log_warning(
          strf("Table des quêtes : « %s » dans l'ordre n'est pas une quête, ignorée.", id.c_str()));
      continue;
    }
    // A repeated id keeps its first place: a, b, a gives a, b.
    if (std::find(b.order.begin(), b.order.end(), id) == b.order.end()) b.order.push_back(id);
  }
  if (const Json* v = list_at(d, "retired_types")) {
    // A list in the file replaces the defaults instead of adding to them, so an empty list retires
    // nothing, while a missing key keeps win, pacify and duel.
    b.retired_types.clear();
    for (const auto& e : *v) {
      const std::string type = to_text(e, QUEST_ID_CHARS);
      if (!type.empty()) b.retired_types.push_back(type);
    }
  }
  return b;
}

std::shared_ptr<const QuestBalance> QuestBalance::load(const std::string& resources) {
  return load_table_once<QuestBalance>(resources, "balance/quests.json", "Table des quêtes",
                                       "aucune quête");
}

}  // namespace tolvary
