#include "base/task.h"

#include <algorithm>

namespace tolvary {

Scheduler::~Scheduler() {
  // Spawned coroutines go first; their timers and ready entries then hold dead tokens.
  spawned_.clear();
}

void Scheduler::make_ready(std::coroutine_handle<> h, task_detail::WeakLife life) {
  ready_.push_back({h, std::move(life)});
}

uint64_t Scheduler::add_timer(int64_t due_ms, std::coroutine_handle<> h,
                              task_detail::WeakLife life) {
  const uint64_t id = ++next_timer_id_;
  Timer t{due_ms, id, {h, std::move(life)}};
  // Kept sorted by due time, then by id: ties resume in the order they were set.
  auto pos =
      std::upper_bound(timers_.begin(), timers_.end(), t, [](const Timer& a, const Timer& b) {
        return a.due_ms != b.due_ms ? a.due_ms < b.due_ms : a.id < b.id;
      });
  timers_.insert(pos, std::move(t));
  return id;
}

void Scheduler::cancel_timer(uint64_t id) {
  std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

void Scheduler::spawn(Task<void> task) {
  if (!task.done()) spawned_.push_back(std::move(task));
}

size_t Scheduler::waiting_count() const {
  size_t n = 0;
  for (const auto& e : ready_) n += e.life.expired() ? 0 : 1;
  for (const auto& t : timers_) n += t.entry.life.expired() ? 0 : 1;
  return n;
}

void Scheduler::tick(int64_t now_ms) {
  if (now_ms > now_ms_) now_ms_ = now_ms;
  std::vector<Entry> batch;
  batch.swap(ready_);
  size_t due = 0;
  while (due < timers_.size() && timers_[due].due_ms <= now_ms_) ++due;
  for (size_t i = 0; i < due; ++i) batch.push_back(std::move(timers_[i].entry));
  timers_.erase(timers_.begin(), timers_.begin() + static_cast<std::ptrdiff_t>(due));
  for (auto& e : batch) {
    // The token is checked right before each resume: an earlier resume may have destroyed
    // this coroutine's Task.
    if (e.life.expired()) continue;
    e.handle.resume();
  }
  std::erase_if(spawned_, [](const Task<void>& t) { return t.done(); });
}

}  // namespace tolvary
