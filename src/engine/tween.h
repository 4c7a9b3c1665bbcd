// Value animations over time. A Tween runs its steps one after another; a step added after
// `parallel()` (or every step after `set_parallel(true)`) runs together with the previous one.
//
//   auto tw = node->create_tween();               // stops when node goes
//   tw->tween_property(sprite, &Node2D::position, Vec2{40, 0}, 0.5)->set_ease(Ease::Out);
//   tw->parallel()->tween_property(sprite, &CanvasItem::modulate, Color{1, 1, 1, 0}, 0.5);
//   tw->tween_interval(0.2);
//   tw->tween_callback([] { ... });
//   tw->finished.connect([] { ... });
//
// Starting values are read when the step starts. A step whose target node is gone is skipped.
// `kill` stops at once (finished is not emitted).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/signal.h"
#include "engine/math.h"
#include "engine/node.h"

namespace tolvary {

enum class Trans { Linear, Sine, Quad, Cubic, Back, Bounce };
enum class Ease { In, Out, InOut };

// t in 0..1 eased.
double ease_value(double t, Trans trans, Ease ease);

inline double interpolate(double a, double b, double t) {
  return a + (b - a) * t;
}
inline Vec2 interpolate(Vec2 a, Vec2 b, double t) {
  return a.lerp(b, t);
}
inline Color interpolate(const Color& a, const Color& b, double t) {
  return a.lerp(b, t);
}

class Tweener {
 public:
  virtual ~Tweener() = default;
  Tweener* set_delay(double seconds) {
    delay_ = seconds;
    return this;
  }
  Tweener* set_trans(Trans t) {
    trans_ = t;
    return this;
  }
  Tweener* set_ease(Ease e) {
    ease_ = e;
    return this;
  }
  // Advances by dt; answers the time left over once it has ended (>= 0), or -1 while running.
  double advance(double dt);
  bool ended() const { return ended_; }

 protected:
  virtual void begin() {}
  // Eased progress 0..1; false when the target is gone.
  virtual bool apply(double /*eased*/) { return true; }
  double duration_ = 0;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;

 private:
  double delay_ = 0;
  double elapsed_ = 0;
  bool started_ = false;
  bool ended_ = false;
};

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  // A tween bound to a node stops (silently) when that node goes.
  void bind_node(Node* node) {
    bound_ = node ? node->handle() : Handle<Node>();
    bound_set_ = node != nullptr;
  }

  // Animates a member of a node (a Node2D's position, a CanvasItem's modulate, …).
  template <class N, class C, class T>
  Tweener* tween_property(N* node, T C::*member, T to, double duration) {
    auto h = node->template handle<N>();
    return tween_value<T>([h, member]() -> T { return h.get() ? h.get()->*member : T{}; },
                          [h, member](const T& v) {
                            if (N* n = h.get()) n->*member = v;
                          },
                          [h] { return static_cast<bool>(h); }, to, duration);
  }
  // Animates any value through a getter and a setter; `alive` says whether the target stays.
  template <class T>
  Tweener* tween_value(std::function<T()> get, std::function<void(const T&)> set,
                       std::function<bool()> alive, T to, double duration) {
    auto t = std::make_unique<ValueTweener<T>>(std::move(get), std::move(set), std::move(alive), to,
                                               duration);
    return add(std::move(t));
  }
  // Calls fn(value) with the value going from `from` to `to`.
  Tweener* tween_method(std::function<void(double)> fn, double from, double to, double duration);
  Tweener* tween_interval(double seconds);
  Tweener* tween_callback(std::function<void()> fn);

  // The next step runs together with the previous one.
  Tween* parallel() {
    next_parallel_ = true;
    return this;
  }
  // Every later step runs together with the previous one.
  Tween* set_parallel(bool on = true) {
    all_parallel_ = on;
    return this;
  }
  // Default easing for steps added afterwards.
  Tween* set_trans(Trans t) {
    trans_ = t;
    return this;
  }
  Tween* set_ease(Ease e) {
    ease_ = e;
    return this;
  }

  void kill() { killed_ = true; }
  bool is_running() const { return !killed_ && !finished_; }
  bool is_valid() const { return !killed_; }
  // Steps the tween (the tree calls this each frame).
  void advance(double dt);

  Signal<> finished;

 private:
  template <class T>
  class ValueTweener : public Tweener {
   public:
    ValueTweener(std::function<T()> get, std::function<void(const T&)> set,
                 std::function<bool()> alive, T to, double duration)
        : get_(std::move(get)), set_(std::move(set)), alive_(std::move(alive)), to_(to) {
      duration_ = duration;
    }

   protected:
    void begin() override {
      if (alive_()) from_ = get_();
    }
    bool apply(double eased) override {
      if (!alive_()) return false;
      set_(interpolate(from_, to_, eased));
      return true;
    }

   private:
    std::function<T()> get_;
    std::function<void(const T&)> set_;
    std::function<bool()> alive_;
    T from_{};
    T to_;
  };

  Tweener* add(std::unique_ptr<Tweener> t);

  std::vector<std::vector<std::unique_ptr<Tweener>>> steps_;
  size_t current_ = 0;
  Handle<Node> bound_;
  bool bound_set_ = false;
  bool next_parallel_ = false;
  bool all_parallel_ = false;
  bool killed_ = false;
  bool finished_ = false;
  Trans trans_ = Trans::Linear;
  Ease ease_ = Ease::InOut;
};

// A tween that runs on the node's tree and stops when the node goes (nullptr outside a tree).
std::shared_ptr<Tween> create_tween(Node* node);

}  // namespace tolvary
