/*
 * Runs the scene frame by frame. Each step lays out controls, dispatches queued input, runs the
 * fixed physics steps, processes nodes, advances timers, tweens and the scheduler, moves the
 * camera, and last flushes deferred calls and deletions. Callbacks may add or free nodes at nearly
 * any point, so the loops work on snapshots of handles and resolve each one just before use.
 * Deletion is queued and carried out at the end of the frame.
 */
#include "engine/scene_tree.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/control.h"
#include "engine/physics.h"
#include "engine/tween.h"

namespace tolvary {

SceneTree::SceneTree(Scheduler* scheduler) {
  if (!scheduler) {
    own_scheduler_ = std::make_unique<Scheduler>();
    scheduler = own_scheduler_.get();
  }
  // A scheduler passed in is borrowed and must outlive the tree; otherwise the tree owns one.
  scheduler_ = scheduler;
  physics_ = std::make_unique<PhysicsWorld>(*this);
  gui_ = std::make_unique<GuiState>();
  root_ = std::make_unique<Node>("root");
  // The root enters last, once the physics world and GUI state that entering nodes may need exist.
  root_->propagate_enter(this);
  root_->propagate_ready();
}

SceneTree::~SceneTree() {
  tweens_.clear();
  timers_.clear();
  // Nodes leave and are freed inside the destructor body, while the physics world and the other
  // members are still alive.
  root_->propagate_exit();
  root_.reset();
}

void SceneTree::walk(Node* from, const std::function<void(Node*)>& fn) const {
  fn(from);
  // Parents come before children. The index and the size read anew each turn let fn append
  // children without breaking the loop.
  for (size_t i = 0; i < from->children_.size(); ++i) walk(from->children_[i].get(), fn);
}

std::vector<Handle<Node>> SceneTree::snapshot() const {
  std::vector<Handle<Node>> out;
  walk(root_.get(), [&](Node* n) { out.push_back(n->handle()); });
  return out;
}

void SceneTree::step(double dt) {
  if (dt < 0) dt = 0;
  ++frame_;
  time_ += dt;
  input_.begin_frame(frame_);
  update_layout(*this);

  std::vector<InputEvent> events;
  // The swap leaves an empty queue, so events pushed during dispatch wait for the next frame.
  events.swap(pending_input_);
  for (const auto& e : events) dispatch_input(e);

  physics_accum_ += dt;
  int steps = 0;
  // Time left over is carried to the next frame: with steps of 1/60 s, a dt of 0.04 runs two and
  // keeps about 0.0067.
  while (physics_accum_ >= PHYSICS_STEP && steps < MAX_PHYSICS_STEPS) {
    physics_accum_ -= PHYSICS_STEP;
    ++steps;
    physics_->begin_step();
    // Taken anew for each step: a node added during a step gets its first physics_process in the
    // next one, and a freed node's handle gives null.
    for (auto& h : snapshot()) {
      Node* n = h.get();
      if (n && !n->queued_for_deletion_) n->physics_process(PHYSICS_STEP);
    }
    physics_->update_areas();
  }
  // When the cap is reached with a whole step still owed, the backlog is dropped; otherwise one
  // slow frame would load the following ones with extra steps.
  if (steps == MAX_PHYSICS_STEPS && physics_accum_ >= PHYSICS_STEP) physics_accum_ = 0;

  for (auto& h : snapshot()) {
    Node* n = h.get();
    if (!n || n->queued_for_deletion_) continue;
    n->internal_process(dt);
    // internal_process may have freed or queued the node, so the handle is resolved again and n is
    // not reused.
    if (Node* again = h.get(); again && !again->queued_for_deletion_) again->process(dt);
  }

  // Timers: a listener may make new timers; those start counting next frame.
  auto timers = timers_;
  for (auto& t : timers) {
    t->time_left -= dt;
    // The tolerance absorbs rounding: 1.0 s less ten frames of 0.1 leaves about 1.4e-16, which
    // would otherwise fire a frame late.
    if (t->time_left <= 1e-9 && !t->fired_) {
      t->fired_ = true;
      t->time_left = 0;
      t->timeout.emit();
    }
  }
  std::erase_if(timers_, [](const std::shared_ptr<SceneTimer>& t) { return t->fired_; });

  auto tweens = tweens_;
  for (auto& tw : tweens) tw->advance(dt);
  std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->is_running(); });

  scheduler_->tick(ticks_msec());

  // Follows after nodes and tweens have moved, so the camera sees this frame's positions.
  if (Camera2D* cam = current_camera()) cam->follow(dt);

  flush_deferred();
  update_layout(*this);
  check_close();
}

void SceneTree::request_close() {
  if (close_pending_) return;
  close_pending_ = true;
  close_requested.emit();
  // Runs after the signal so that a listener can call hold_close first and delay the quit.
  check_close();
}

std::shared_ptr<void> SceneTree::hold_close() {
  auto token = std::make_shared<char>(0);
  // Only a weak reference is kept: the hold ends when the caller drops the last copy of the token,
  // and the check_close at the end of a step notices it.
  close_holds_.push_back(token);
  return token;
}

void SceneTree::check_close() {
  std::erase_if(close_holds_, [](const std::weak_ptr<void>& h) { return h.expired(); });
  if (close_pending_ && close_holds_.empty()) quit_requested_ = true;
}

void SceneTree::set_view_size(Vec2 size) {
  // Whole pixels, at least 1: 799.6 becomes 800 and 0 becomes 1.
  size = {std::max(1.0, std::round(size.x)), std::max(1.0, std::round(size.y))};
  if (size == view_size_) return;
  view_size_ = size;
  gui_->layout_requested = true;
  for (const auto& c : root_->children()) {
    // Controls at the top of a branch are placed against the view: lay them out again.
    walk(c.get(), [](Node* n) {
      auto* ctl = dynamic_cast<Control*>(n);
      if (ctl && !dynamic_cast<Control*>(n->parent())) ctl->queue_layout();
    });
  }
  size_changed.emit();
}

void SceneTree::set_screen(const Screen& screen) {
  screen_ = screen;
  size_changed.emit();
}

void SceneTree::flush_deferred() {
  // Calls queued by deferred calls run in the same flush; a bound keeps a call that queues
  // itself for ever from hanging the frame (the rest waits for the next frame).
  for (int round = 0; round < 16 && !deferred_.empty(); ++round) {
    std::vector<std::function<void()>> calls;
    calls.swap(deferred_);
    for (auto& fn : calls) fn();
  }
  // Deletion follows the deferred calls, so those run in this flush can still use a queued node.
  // The loop repeats because freeing a node may queue others.
  while (!to_free_.empty()) {
    std::vector<Handle<Node>> batch;
    batch.swap(to_free_);
    for (auto& h : batch) {
      Node* n = h.get();
      if (!n) continue;  // already gone with a freed ancestor
      if (n->parent_) {
        n->parent_->remove_child(n);  // the returned owner frees the subtree here
      }
    }
  }
}

void SceneTree::call_deferred(std::function<void()> fn) {
  deferred_.push_back(std::move(fn));
}

void SceneTree::queue_delete(Node* node) {
  if (node == root_.get()) return;
  // Queuing a node twice does no harm: after the first removal the second handle gives null and is
  // skipped.
  to_free_.push_back(node->handle());
}

std::shared_ptr<SceneTimer> SceneTree::create_timer(double seconds) {
  auto t = std::make_shared<SceneTimer>();
  t->time_left = seconds;
  timers_.push_back(t);
  return t;
}

std::shared_ptr<Tween> SceneTree::create_tween() {
  auto t = std::make_shared<Tween>();
  tweens_.push_back(t);
  return t;
}

void SceneTree::add_tween(std::shared_ptr<Tween> tween) {
  if (tween) tweens_.push_back(std::move(tween));
}

std::vector<Node*> SceneTree::nodes_in_group(std::string_view group) const {
  std::vector<Node*> out;
  walk(root_.get(), [&](Node* n) {
    if (!n->queued_for_deletion_ && n->is_in_group(group)) out.push_back(n);
  });
  return out;
}

Node* SceneTree::first_node_in_group(std::string_view group) const {
  auto all = nodes_in_group(group);
  return all.empty() ? nullptr : all.front();
}

void SceneTree::push_input(const InputEvent& event) {
  pending_input_.push_back(event);
}

// Each event passes up to three stages: input on the nodes, the GUI, then unhandled_input,
// stopping as soon as one takes it. Nodes are asked in reverse tree order, so later ones come
// first. The input state is updated beforehand, so handlers that query it see the event applied.
void SceneTree::dispatch_input(const InputEvent& event) {
  input_.apply(event);
  input_handled_ = false;
  auto nodes = snapshot();
  for (auto it = nodes.rbegin(); it != nodes.rend() && !input_handled_; ++it) {
    if (Node* n = it->get(); n && !n->queued_for_deletion_) n->input(event);
  }
  if (input_handled_) return;
  if (gui_dispatch(*this, event)) return;
  for (auto it = nodes.rbegin(); it != nodes.rend() && !input_handled_; ++it) {
    if (Node* n = it->get(); n && !n->queued_for_deletion_) n->unhandled_input(event);
  }
}

Camera2D* SceneTree::current_camera() const {
  // Null once the camera is freed; view_transform then falls back to the identity.
  return camera_.get();
}

void SceneTree::set_current_camera(Camera2D* camera) {
  camera_ = camera ? camera->handle<Camera2D>() : Handle<Camera2D>();
}

Transform2D SceneTree::view_transform() const {
  if (Camera2D* cam = current_camera()) return cam->view_transform();
  return {};
}

Rect2 SceneTree::visible_world_rect() const {
  // The inverse view carries the canvas corners into the world: an 800 x 600 view at scale 2 shows
  // 400 x 300.
  const Transform2D inv = view_transform().affine_inverse();
  const Vec2 a = inv.xform({0, 0});
  const Vec2 b = inv.xform(view_size_);
  return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
}

}  // namespace tolvary
