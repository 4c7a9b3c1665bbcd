// Synchronous signals: listeners run in connection order, at the emit. A listener may
// disconnect itself or others, connect new listeners (they first run at the next emit) or
// emit again during an emit; each emit walks a snapshot of the connections.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tolvary {

using Connection = uint64_t;

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  Signal() = default;
  Signal(const Signal&) = delete;
  Signal& operator=(const Signal&) = delete;

  Connection connect(Slot slot) { return add(std::move(slot), {}, false); }

  // The listener runs only while `owner` lives; it is dropped once the owner is gone.
  template <class T>
  Connection connect(const std::shared_ptr<T>& owner, Slot slot) {
    return add(std::move(slot), std::weak_ptr<const void>(owner), true);
  }
  Connection connect_tracked(std::weak_ptr<const void> owner, Slot slot) {
    return add(std::move(slot), std::move(owner), true);
  }

  // Runs once, then disconnects itself.
  Connection connect_once(Slot slot) {
    auto entry = std::make_shared<Entry>();
    entry->id = ++next_id_;
    entry->once = true;
    entry->slot = std::move(slot);
    entries_.push_back(entry);
    return entry->id;
  }

  void disconnect(Connection id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id == id) {
        (*it)->alive = false;
        entries_.erase(it);
        return;
      }
    }
  }

  void disconnect_all() {
    for (auto& e : entries_) e->alive = false;
    entries_.clear();
  }

  bool is_connected(Connection id) const {
    for (const auto& e : entries_) {
      if (e->id == id) return !(e->tracked && e->owner.expired());
    }
    return false;
  }

  size_t listener_count() const {
    size_t n = 0;
    for (const auto& e : entries_) n += (e->tracked && e->owner.expired()) ? 0 : 1;
    return n;
  }

  void emit(Args... args) {
    const auto snapshot = entries_;
    for (const auto& e : snapshot) {
      if (!e->alive) continue;
      if (e->tracked) {
        const auto lock = e->owner.lock();
        if (!lock) {
          disconnect(e->id);
          continue;
        }
        if (e->once) disconnect(e->id);
        e->slot(args...);
        continue;
      }
      if (e->once) disconnect(e->id);
      e->slot(args...);
    }
  }

 private:
  struct Entry {
    Connection id = 0;
    Slot slot;
    std::weak_ptr<const void> owner;
    bool tracked = false;
    bool once = false;
    bool alive = true;
  };

  Connection add(Slot slot, std::weak_ptr<const void> owner, bool tracked) {
    auto entry = std::make_shared<Entry>();
    entry->id = ++next_id_;
    entry->slot = std::move(slot);
    entry->owner = std::move(owner);
    entry->tracked = tracked;
    entries_.push_back(entry);
    return entry->id;
  }

  std::vector<std::shared_ptr<Entry>> entries_;
  Connection next_id_ = 0;
};

}  // namespace tolvary
