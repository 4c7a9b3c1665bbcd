// The frame loop and the tree of nodes it drives.
//
// One `step(dt)` is one frame, in this order:
//   1. queued input events are dispatched (nodes' `input`, then the controls under a pointer,
//      then `unhandled_input`);
//   2. fixed physics steps of 1/60 s for the time accumulated (at most MAX_PHYSICS_STEPS per
//      frame; time beyond that is dropped so a slow frame never snowballs): every node's
//      `physics_process`, then trigger areas are updated;
//   3. every node's animation clocks, then `process(dt)`, in tree order;
//   4. one-shot timers, tweens and coroutines (the scheduler sees the tick clock);
//   5. the camera follows its target;
//   6. deferred calls, then deferred frees;
//   7. the interface layout pass (it also runs before input, for controls built between
//      frames).
// Tests build a tree, feed intents with `push_input`, step with a fixed dt and read state
// or pixels; drawing is separate (`Display::render`).
#pragma once

#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/task.h"
#include "engine/input.h"
#include "engine/math.h"
#include "engine/node.h"

namespace tolvary {

class Camera2D;
class PhysicsWorld;
class Tween;
struct GuiState;

// A one-shot timer made by SceneTree::create_timer; `timeout` fires once.
class SceneTimer {
 public:
  double time_left = 0;
  Signal<> timeout;
  bool fired() const { return fired_; }

 private:
  friend class SceneTree;
  bool fired_ = false;
};

class SceneTree {
 public:
  static constexpr double PHYSICS_STEP = 1.0 / 60.0;
  static constexpr int MAX_PHYSICS_STEPS = 8;
  // The portrait canvas a tree starts with.
  static constexpr Vec2 DEFAULT_VIEW_SIZE{720, 1280};

  // The device around the view: the window in its own pixels, the part of it kept clear of
  // notches and system bars (window pixels; empty means the whole window) and whether the
  // platform is a phone or tablet. A desktop has no insets.
  struct Screen {
    Vec2 window_size;  // 0 x 0: the same as the view
    Rect2 safe_area;
    bool mobile = false;
  };

  // The scheduler may be handed in (a server loop shares its own); else the tree owns one.
  explicit SceneTree(Scheduler* scheduler = nullptr);
  ~SceneTree();
  SceneTree(const SceneTree&) = delete;
  SceneTree& operator=(const SceneTree&) = delete;

  // The root node, named "root".
  Node* root() const { return root_.get(); }

  void step(double dt);
  // Frames stepped so far.
  uint64_t frame() const { return frame_; }
  // Milliseconds of stepped time (the loop's tick clock).
  // (A hair of tolerance keeps sums of 1/60 s from landing a millisecond short.)
  int64_t ticks_msec() const { return static_cast<int64_t>(std::floor(time_ * 1000.0 + 1e-6)); }
  double time() const { return time_; }

  // Runs fn at the end of the frame (after this frame's process and timers).
  void call_deferred(std::function<void()> fn);
  std::shared_ptr<SceneTimer> create_timer(double seconds);
  // A tween owned by the tree (it runs until it ends or is killed).
  std::shared_ptr<Tween> create_tween();
  // Tweens bound to a node stop when the node goes.
  void add_tween(std::shared_ptr<Tween> tween);

  // Every node of the group, in tree order.
  std::vector<Node*> nodes_in_group(std::string_view group) const;
  Node* first_node_in_group(std::string_view group) const;

  // The logical canvas everything is laid out and drawn on, in canvas pixels. The window
  // letterboxes it or, when it expands, the display sets a larger one; tests set any size.
  Vec2 view_size() const { return view_size_; }
  void set_view_size(Vec2 size);
  const Screen& screen() const { return screen_; }
  void set_screen(const Screen& screen);
  // The view size or the screen changed (after the change).
  Signal<> size_changed;

  Scheduler& scheduler() { return *scheduler_; }
  Input& input() { return input_; }
  PhysicsWorld& physics() { return *physics_; }

  // Queues an event for the next frame (tests feed synthetic intents the same way).
  void push_input(const InputEvent& event);
  // Stops the event being dispatched from reaching later receivers.
  void set_input_as_handled() { input_handled_ = true; }
  bool is_input_handled() const { return input_handled_; }

  // The camera that frames the world layer (the last one made current), or nullptr.
  Camera2D* current_camera() const;
  void set_current_camera(Camera2D* camera);
  // The world rectangle the camera shows on the canvas.
  Rect2 visible_world_rect() const;
  // Canvas -> world transform of the default layer (the camera's view).
  Transform2D view_transform() const;

  // Focus, hover, held touches and layout state of the controls (control.h).
  GuiState& gui() { return *gui_; }

  // The window asks to close, the application goes to the background, comes back, or its
  // window gets the focus: the game saves, uploads or reconnects on these.
  Signal<> close_requested;
  Signal<> app_paused;
  Signal<> app_resumed;
  Signal<> focus_gained;

  void quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  // A close that waits: emits close_requested once; listeners that must finish first (a last
  // upload, then the save) take a hold, and the tree quits at the end of the first frame in
  // which no hold is left (at once when nobody took one).
  void request_close();
  bool close_pending() const { return close_pending_; }
  // Keeps the tree running after a close request until the returned token is dropped.
  std::shared_ptr<void> hold_close();

 private:
  friend class Node;
  void queue_delete(Node* node);
  void dispatch_input(const InputEvent& event);
  void flush_deferred();
  void walk(Node* from, const std::function<void(Node*)>& fn) const;
  std::vector<Handle<Node>> snapshot() const;

  std::unique_ptr<Scheduler> own_scheduler_;
  Scheduler* scheduler_ = nullptr;
  std::unique_ptr<PhysicsWorld> physics_;
  Input input_;
  std::unique_ptr<Node> root_;
  std::vector<InputEvent> pending_input_;
  std::vector<std::function<void()>> deferred_;
  std::vector<Handle<Node>> to_free_;
  std::vector<std::shared_ptr<SceneTimer>> timers_;
  std::vector<std::shared_ptr<Tween>> tweens_;
  Handle<Camera2D> camera_;
  std::unique_ptr<GuiState> gui_;
  Vec2 view_size_ = DEFAULT_VIEW_SIZE;
  Screen screen_;
  uint64_t frame_ = 0;
  double time_ = 0;
  double physics_accum_ = 0;
  bool input_handled_ = false;
  bool quit_requested_ = false;
  bool close_pending_ = false;
  std::vector<std::weak_ptr<void>> close_holds_;
  void check_close();
};

}  // namespace tolvary
