// Cooperative waiting on the one frame loop: C++20 coroutines resumed by a Scheduler.
//
//   Task<int> ask(Scheduler& s, Pending<int> answer) {
//     co_await s.sleep_ms(100);          // a timer
//     co_await s.next_tick();            // the next frame
//     auto v = co_await answer.wait_for(8000);  // an answer or its time-out
//     co_return v.value_or(-1);
//   }
//
// A Task starts at once and runs until its first wait. The Task object owns the coroutine:
// destroying it destroys the coroutine, and nothing ever resumes it afterwards (the scheduler
// holds only weak tokens). Resumption always happens inside Scheduler::tick, never inside
// the call that completes an answer, so a listener never re-enters the code that resolved it.
// After every co_await, re-check what you hold (weak handles): the world moved meanwhile.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tolvary {

class Scheduler;

namespace task_detail {

// Alive while the coroutine frame exists; the scheduler keeps weak copies.
using LifeToken = std::shared_ptr<const char>;
using WeakLife = std::weak_ptr<const char>;

struct PromiseBase {
  LifeToken life = std::make_shared<const char>(0);
  std::coroutine_handle<> continuation;

  std::suspend_never initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() { std::terminate(); }
};

template <class T>
struct Promise;

}  // namespace task_detail

template <class T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = task_detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  // Destroys the coroutine wherever it waits; it never runs again.
  void reset() {
    if (handle_) std::exchange(handle_, {}).destroy();
  }

  // The answer of a finished Task<T> (T must not be void); empty while running.
  template <class U = T>
  std::optional<U> result() const requires(!std::is_void_v<U>) {
    if (!handle_ || !handle_.done()) return std::nullopt;
    return handle_.promise().value;
  }

  // Awaiting a task from another task: the caller resumes when the callee ends.
  auto operator co_await() const& noexcept {
    struct Awaiter {
      Handle callee;
      bool await_ready() const noexcept { return !callee || callee.done(); }
      void await_suspend(std::coroutine_handle<> caller) noexcept {
        callee.promise().continuation = caller;
      }
      T await_resume() {
        if constexpr (!std::is_void_v<T>) return std::move(*callee.promise().value);
      }
    };
    return Awaiter{handle_};
  }

 private:
  Handle handle_;
};

namespace task_detail {

template <class T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() {
    return Task<T>(std::coroutine_handle<Promise>::from_promise(*this));
  }
  template <class U>
  void return_value(U&& v) {
    value.emplace(std::forward<U>(v));
  }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() {
    return Task<void>(std::coroutine_handle<Promise>::from_promise(*this));
  }
  void return_void() {}
};

}  // namespace task_detail

// Holds timers and ready coroutines; the frame loop (or the server's loop) drives it with
// tick(now_ms). Never resumes a coroutine whose Task was destroyed.
class Scheduler {
 public:
  Scheduler() = default;
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // Resumes, in order: coroutines made ready before this call, then timers due at now_ms
  // (earliest first, ties in the order they were set). Coroutines made ready during the
  // tick run at the next tick.
  void tick(int64_t now_ms);
  int64_t now_ms() const { return now_ms_; }

  // Keeps a task alive until it ends (fire and forget); dropped tasks are pruned at tick.
  void spawn(Task<void> task);
  size_t spawned_count() const { return spawned_.size(); }
  // Pending timers and ready entries whose coroutine still exists.
  size_t waiting_count() const;

  struct SleepAwaiter {
    Scheduler* scheduler;
    int64_t due_ms;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      scheduler->add_timer(due_ms, h, h.promise().life);
    }
    void await_resume() const noexcept {}
  };
  // Resumes at the first tick at or after now + ms (a negative wait counts as 0).
  SleepAwaiter sleep_ms(int64_t ms) { return {this, now_ms_ + (ms > 0 ? ms : 0)}; }

  struct TickAwaiter {
    Scheduler* scheduler;
    bool await_ready() const noexcept { return false; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      scheduler->make_ready(h, h.promise().life);
    }
    void await_resume() const noexcept {}
  };
  // Resumes at the next tick.
  TickAwaiter next_tick() { return {this}; }

  // Internal plumbing for awaiters.
  void make_ready(std::coroutine_handle<> h, task_detail::WeakLife life);
  uint64_t add_timer(int64_t due_ms, std::coroutine_handle<> h, task_detail::WeakLife life);
  void cancel_timer(uint64_t id);

 private:
  struct Entry {
    std::coroutine_handle<> handle;
    task_detail::WeakLife life;
  };
  struct Timer {
    int64_t due_ms;
    uint64_t id;
    Entry entry;
  };
  int64_t now_ms_ = 0;
  uint64_t next_timer_id_ = 0;
  std::vector<Entry> ready_;
  std::vector<Timer> timers_;
  std::vector<Task<void>> spawned_;
};

// A later answer (it must not outlive its scheduler): whoever holds a copy may resolve it once (the
// loop, a network layer); every coroutine awaiting it resumes at the next tick with the value.
template <class T>
class Pending {
 public:
  explicit Pending(Scheduler& scheduler) : state_(std::make_shared<State>()) {
    state_->scheduler = &scheduler;
  }

  bool is_resolved() const { return state_->value.has_value(); }
  const std::optional<T>& value() const { return state_->value; }

  // The first answer wins; later ones are ignored (answers false).
  bool resolve(T value) {
    if (state_->value) return false;
    state_->value.emplace(std::move(value));
    auto waiters = std::move(state_->waiters);
    state_->waiters.clear();
    for (auto& w : waiters) {
      if (w.timer_id) state_->scheduler->cancel_timer(w.timer_id);
      state_->scheduler->make_ready(w.handle, w.life);
    }
    return true;
  }

  struct Awaiter {
    std::shared_ptr<typename Pending::State> state;
    int64_t timeout_ms;  // < 0: no time-out
    std::coroutine_handle<> self{};
    bool await_ready() const noexcept { return state->value.has_value(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> h) {
      self = h;
      Waiter w{h, h.promise().life, 0};
      if (timeout_ms >= 0) {
        w.timer_id = state->scheduler->add_timer(state->scheduler->now_ms() + timeout_ms, h,
                                                 h.promise().life);
      }
      state->waiters.push_back(w);
    }
    std::optional<T> await_resume() {
      // Resumed by the time-out: forget this waiter so a late answer does not resume it.
      if (!state->value) {
        std::erase_if(state->waiters, [this](const Waiter& w) { return w.handle == self; });
      }
      return state->value;
    }
  };
  // Waits for the answer; an empty optional when ms pass first.
  Awaiter wait_for(int64_t ms) { return {state_, ms < 0 ? 0 : ms}; }
  // Waits for the answer with no time-out.
  auto operator co_await() {
    struct Plain : Awaiter {
      T await_resume() { return *this->state->value; }
    };
    return Plain{{state_, -1}};
  }

 private:
  struct Waiter {
    std::coroutine_handle<> handle;
    task_detail::WeakLife life;
    uint64_t timer_id;
  };
  struct State {
    Scheduler* scheduler = nullptr;
    std::optional<T> value;
    std::vector<Waiter> waiters;
  };
  std::shared_ptr<State> state_;
};

}  // namespace tolvary
