/*
 * Takes a quest through accept, progress and claim, checking each step against the table passed
 * in. The log holds only ids and progress, so goals, rewards and retirement are looked up anew at
 * each call. An active id that the table lacks therefore stays in the log but neither advances nor
 * can be claimed. Claiming puts the id in the done list, which is what opens the quests that
 * follow it.
 */
#include "rules/quests/quest_log.h"

#include <algorithm>
#include <set>

#include "base/strings.h"

namespace tolvary {

namespace {

constexpr int64_t PROGRESS_HI = 1000000;

}  // namespace

bool QuestLog::is_active(std::string_view id) const {
  // A quest just accepted has progress 0 and counts as active; only -1 means absent.
  return progress_of(id) >= 0;
}

bool QuestLog::is_done(std::string_view id) const {
  return std::find(done.begin(), done.end(), id) != done.end();
}

int QuestLog::progress_of(std::string_view id) const {
  for (const auto& a : active) {
    if (a.id == id) return a.progress;
  }
  return -1;
}

bool QuestLog::prerequisite_met(std::string_view id, const QuestBalance& table) const {
  const QuestRecord* q = table.find(id);
  if (!q) return false;
  // Retired quests are passed through; a cycle of them leads nowhere.
  std::set<std::string, std::less<>> seen;
  std::string p = q->after;
  while (true) {
    if (p.empty() || is_done(p)) return true;
    // An id missing from the table is not retired, so it stops here and the find on the next line
    // cannot give null. Example: c follows b, b follows a, and b is retired. The walk passes from
    // b to a, and c opens once a is done. If a and b are retired and follow each other, the second
    // visit to b fails the insert and ends the loop.
    if (!table.is_retired(p) || !seen.insert(p).second) return false;
    p = table.find(p)->after;
  }
}

std::string QuestLog::available_for(std::string_view giver, const QuestBalance& table) const {
  for (const auto& id : table.order) {
    const QuestRecord* q = table.find(id);
    if (!q || q->giver != giver) continue;
    if (is_done(id) || is_active(id) || table.is_retired(id)) continue;
    if (prerequisite_met(id, table)) return id;
  }
  return "";
}

std::string QuestLog::active_for(std::string_view giver, const QuestBalance& table) const {
  for (const auto& a : active) {
    const QuestRecord* q = table.find(a.id);
    if (q && q->giver == giver && !table.is_retired(a.id)) return a.id;
  }
  return "";
}

bool QuestLog::accept(const std::string& id, const QuestBalance& table) {
  if (!table.find(id) || is_active(id) || is_done(id)) return false;
  if (!prerequisite_met(id, table)) return false;
  active.push_back({id, 0});
  return true;
}

std::vector<std::string> QuestLog::progress(std::string_view type, std::string_view target,
                                            const QuestBalance& table, int n) {
  std::vector<std::string> finished;
  if (n <= 0) return finished;
  for (auto& a : active) {
    const QuestRecord* q = table.find(a.id);
    if (!q || q->goal.type != type) continue;
    if (!q->goal.target.empty() && q->goal.target != target) continue;
    // A quest already at its count is skipped, so its id is reported only by the event that
    // completes it.
    if (a.progress >= q->goal.count) continue;
    // The sum is made in 64 bits so a large n cannot overflow. With a count of 5, progress 3 and n
    // 4, min(5, 7) stores 5.
    a.progress = static_cast<int>(std::min<int64_t>(q->goal.count, int64_t{a.progress} + n));
    if (a.progress >= q->goal.count) finished.push_back(a.id);
  }
  return finished;
}

bool QuestLog::is_complete(std::string_view id, const QuestBalance& table) const {
  const QuestRecord* q = table.find(id);
  const int p = progress_of(id);
  return q && p >= 0 && p >= q->goal.count;
}

ItemCounts QuestLog::claim(const std::string& id, const QuestBalance& table) {
  // Passing this test proves that the id is active and in the table, which the lookup of the
  // reward below relies on. A second claim stops here, as the quest is no longer active.
  if (!is_complete(id, table)) return {};
  active.erase(std::remove_if(active.begin(), active.end(),
                              [&](const ActiveQuest& a) { return a.id == id; }),
               active.end());
  done.push_back(id);
  return table.find(id)->reward;
}

Json QuestLog::to_dict() const {
  Json act = Json::object();
  for (const auto& a : active) act[a.id] = a.progress;
  Json fin = Json::array();
  for (const auto& id : done) fin.push_back(id);
  return {{"active", std::move(act)}, {"done", std::move(fin)}};
}

QuestLog QuestLog::from_dict(const Json& d) {
  QuestLog log;
  if (!d.is_object()) return log;
  for (const auto& [id, progress] : read_object(d, "active").items()) {
    if (id.empty()) continue;
    // No table is at hand here, so a loaded progress may exceed the goal's count. That still reads
    // as complete, since is_complete compares with >=.
    log.active.push_back(
        {utf8_cut(id, QUEST_ID_CHARS), static_cast<int>(to_int(progress, 0, 0, PROGRESS_HI))});
  }
  for (const auto& e : read_list(d, "done")) {
    const std::string id = to_text(e, QUEST_ID_CHARS);
    if (!id.empty() && !log.is_done(id)) log.done.push_back(id);
  }
  return log;
}

}  // namespace tolvary
