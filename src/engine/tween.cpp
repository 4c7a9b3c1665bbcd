/*
 * Plays animations as a list of steps, where the tweeners of one step run together and the next
 * step waits for the slowest. Tween::advance hands the frame's time to each tweener of the current
 * step, which takes off its delay, eases its progress and passes it to apply. A tweener answers -1
 * while it runs and otherwise the time it did not use, which goes on to the next step.
 */
#include "engine/tween.h"

#include <cmath>

#include "engine/scene_tree.h"

namespace tolvary {

double ease_value(double t, Trans trans, Ease ease) {
  t = std::clamp(t, 0.0, 1.0);
  auto in = [trans](double x) {
    switch (trans) {
      case Trans::Linear:
        return x;
      case Trans::Sine:
        return 1.0 - std::cos(x * M_PI / 2.0);
      case Trans::Quad:
        return x * x;
      case Trans::Cubic:
        return x * x * x;
      // Dips below 0 first: x = 0.5 gives about -0.088, so apply must accept values outside 0 to
      // 1.
      case Trans::Back: {
        const double s = 1.70158;
        return x * x * ((s + 1) * x - s);
      }
      case Trans::Bounce: {
        // Mirror of the out-bounce.
        double y = 1.0 - x;
        double out;
        if (y < 1 / 2.75) {
          out = 7.5625 * y * y;
        } else if (y < 2 / 2.75) {
          y -= 1.5 / 2.75;
          out = 7.5625 * y * y + 0.75;
        } else if (y < 2.5 / 2.75) {
          y -= 2.25 / 2.75;
          out = 7.5625 * y * y + 0.9375;
        } else {
          y -= 2.625 / 2.75;
          out = 7.5625 * y * y + 0.984375;
        }
        return 1.0 - out;
      }
    }
    return x;
  };
  switch (ease) {
    case Ease::In:
      return in(t);
    case Ease::Out:
      return 1.0 - in(1.0 - t);
    case Ease::InOut:
      return t < 0.5 ? in(2 * t) / 2 : 1.0 - in(2 - 2 * t) / 2;
  }
  return t;
}

double Tweener::advance(double dt) {
  // Hands the whole time back, so a tweener that ended early does not shorten what its step leaves
  // over.
  if (ended_) return dt;
  elapsed_ += dt;
  if (elapsed_ < delay_) return -1;
  if (!started_) {
    started_ = true;
    begin();
  }
  const double run = elapsed_ - delay_;
  // Without a duration, progress jumps straight to 1, which is how callbacks end at once.
  const double t = duration_ > 0 ? std::min(1.0, run / duration_) : 1.0;
  const bool alive = apply(ease_value(t, trans_, ease_));
  if (!alive || run >= duration_) {
    ended_ = true;
    return alive ? run - duration_ : 0;
  }
  return -1;
}

namespace {
class MethodTweener : public Tweener {
 public:
  MethodTweener(std::function<void(double)> fn, double from, double to, double duration)
      : fn_(std::move(fn)), from_(from), to_(to) {
    duration_ = duration;
  }

 protected:
  bool apply(double eased) override {
    fn_(interpolate(from_, to_, eased));
    return true;
  }

 private:
  std::function<void(double)> fn_;
  double from_, to_;
};

class CallbackTweener : public Tweener {
 public:
  explicit CallbackTweener(std::function<void()> fn) : fn_(std::move(fn)) {}

 protected:
  bool apply(double) override {
    // Emptied before the call, so the function cannot run twice, even if it leads back here.
    if (fn_) std::exchange(fn_, nullptr)();
    return true;
  }

 private:
  std::function<void()> fn_;
};
}  // namespace

Tweener* Tween::add(std::unique_ptr<Tweener> t) {
  // Copies the tween's current defaults; set others on the returned tweener, which the tween owns.
  t->set_trans(trans_)->set_ease(ease_);
  Tweener* raw = t.get();
  // next_parallel_ holds for one tweener; the first one opens a step in any case.
  if (steps_.empty() || !(next_parallel_ || all_parallel_)) steps_.emplace_back();
  steps_.back().push_back(std::move(t));
  next_parallel_ = false;
  return raw;
}

Tweener* Tween::tween_method(std::function<void(double)> fn, double from, double to,
                             double duration) {
  return add(std::make_unique<MethodTweener>(std::move(fn), from, to, duration));
}

Tweener* Tween::tween_interval(double seconds) {
  return add(std::make_unique<MethodTweener>([](double) {}, 0, 0, seconds));
}

Tweener* Tween::tween_callback(std::function<void()> fn) {
  return add(std::make_unique<CallbackTweener>(std::move(fn)));
}

void Tween::advance(double dt) {
  if (!is_running()) return;
  // bound_set_ tells a tween that was never bound from one whose node is gone.
  if (bound_set_ && !bound_) {
    killed_ = true;
    return;
  }
  auto self = shared_from_this();  // a callback may drop the last outside reference
  // Time left over by a step that ends carries into the next one, so stepped times stay exact.
  double budget = dt;
  while (current_ < steps_.size() && !killed_) {
    double leftover = budget;
    bool all_done = true;
    for (auto& t : steps_[current_]) {
      const double left = t->advance(budget);
      if (left < 0) {
        all_done = false;
      } else {
        // The last tweener to end decides: leftovers of 0.04 and 0.07 carry 0.04 on.
        leftover = std::min(leftover, left);
      }
      if (killed_) return;
    }
    if (!all_done) return;
    ++current_;
    // Zero-length steps right after (callbacks) still run in this frame.
    budget = leftover;
  }
  if (current_ >= steps_.size() && !killed_) {
    // Set before the signal, so its handlers already see the tween as finished.
    finished_ = true;
    finished.emit();
  }
}

std::shared_ptr<Tween> create_tween(Node* node) {
  // Callers must expect nullptr for a node that is missing or outside a tree.
  if (!node || !node->tree()) return nullptr;
  auto t = node->tree()->create_tween();
  t->bind_node(node);
  return t;
}

}  // namespace tolvary
