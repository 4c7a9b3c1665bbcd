// The scene tree's node: a named object owning its children in order.
//
// - Names are unique among siblings: adding "Tree" next to an existing "Tree" renames the
//   newcomer "Tree2", then "Tree3"… (a trailing number is counted on from).
// - Children are owned (std::unique_ptr); everything else holds a Handle, which turns empty
//   once the node is destroyed. Signals connected with `life()` as owner drop their listener
//   when the node goes.
// - `queue_free` removes the node (and its subtree) at the end of the current frame, so a
//   node may free itself or a sibling while the tree walks them.
// - Groups are tags: the tree finds every node of a group in tree order.
// - Metadata: JSON values under text keys.
// - Coroutines started with `start` belong to the node: freeing the node destroys them, so
//   they never resume into a dead node.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/signal.h"
#include "base/task.h"

namespace tolvary {

class Node;
class SceneTree;
struct InputEvent;

// A weak reference to a node: empty (get() == nullptr) once the node is destroyed.
template <class T>
class Handle {
 public:
  Handle() = default;
  Handle(std::weak_ptr<const char> life, T* ptr) : life_(std::move(life)), ptr_(ptr) {}
  template <class U>
  requires std::is_convertible_v<U*, T*> Handle(const Handle<U>& o)
      : life_(o.life_), ptr_(o.ptr_) {}

  T* get() const { return life_.expired() ? nullptr : ptr_; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Handle& o) const { return get() == o.get(); }

 private:
  template <class U>
  friend class Handle;
  std::weak_ptr<const char> life_;
  T* ptr_ = nullptr;
};

class Node {
 public:
  explicit Node(std::string name = "Node");
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  // --- Name and place in the tree ---
  const std::string& name() const { return name_; }
  // Renames; the name is made unique among the siblings.
  void set_name(std::string_view name);
  Node* parent() const { return parent_; }
  SceneTree* tree() const { return tree_; }
  bool is_inside_tree() const { return tree_ != nullptr; }
  // Position among the parent's children (-1 without a parent).
  int index() const;
  // "/root/World/Player" style path from the tree's root (or from the topmost ancestor).
  std::string path() const;

  // --- Children ---
  // Takes ownership; the child's name may get a suffix. Answers the child.
  Node* add_child(std::unique_ptr<Node> child);
  template <class T, class... Args>
  T* make_child(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = owned.get();
    add_child(std::move(owned));
    return raw;
  }
  // Detaches a child at once and hands it back (nullptr when it is not a child).
  std::unique_ptr<Node> remove_child(Node* child);
  // Moves a child to a position among its siblings (clamped; -1 = last).
  void move_child(Node* child, int to_index);
  size_t child_count() const { return children_.size(); }
  Node* child(size_t i) const { return i < children_.size() ? children_[i].get() : nullptr; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // The direct child of that name, or nullptr.
  Node* child_named(std::string_view name) const;
  // First node of that name in this subtree (depth first, children in order), or nullptr.
  Node* find_child(std::string_view name, bool recursive = true) const;
  // Relative path "A/B/C" ("." this node, ".." the parent); "/root/..." from the tree root.
  Node* get_node(std::string_view path) const;
  template <class T>
  T* get_node_as(std::string_view path) const {
    return dynamic_cast<T*>(get_node(path));
  }
  bool is_ancestor_of(const Node* other) const;

  // --- Groups and metadata ---
  void add_to_group(const std::string& group);
  void remove_from_group(const std::string& group);
  bool is_in_group(std::string_view group) const;
  const std::vector<std::string>& groups() const { return groups_; }

  void set_meta(const std::string& key, Json value);
  // The value, or `def` when the key is missing.
  Json get_meta(const std::string& key, Json def = nullptr) const;
  bool has_meta(const std::string& key) const;
  void remove_meta(const std::string& key);

  // --- Lifetime ---
  // Frees this node and its subtree at the end of the frame. Outside a tree a child is freed
  // at once; a node with neither tree nor parent is only marked (its owner frees it).
  void queue_free();
  bool is_queued_for_deletion() const { return queued_for_deletion_; }
  // Runs fn at the end of the current frame, unless this node is gone by then (outside a
  // tree nothing runs).
  void call_deferred(std::function<void()> fn);
  // A weak handle to this node as T (an empty handle when the node is not a T).
  template <class T = Node>
  Handle<T> handle() {
    if constexpr (std::is_same_v<T, Node>) {
      return Handle<T>(life_, this);
    } else {
      T* as = dynamic_cast<T*>(this);
      return as ? Handle<T>(life_, as) : Handle<T>();
    }
  }
  // Owner token for Signal::connect_tracked.
  std::weak_ptr<const void> life() const { return life_; }
  // A coroutine that lives as long as this node.
  void start(Task<void> task);

  // --- Overridables ---
  virtual void enter_tree() {}
  // Once, after the first entry in a tree, children first.
  virtual void ready() {}
  virtual void exit_tree() {}
  virtual void process(double /*dt*/) {}
  virtual void physics_process(double /*dt*/) {}
  // Every event, before the controls see it.
  virtual void input(const InputEvent& /*event*/) {}
  // Events no control used (the stage for keys and touches nobody took).
  virtual void unhandled_input(const InputEvent& /*event*/) {}

  // Emitted just before the node leaves the tree.
  Signal<> tree_exiting;

 protected:
  enum class Notice { EnterTree, ExitTree, Ready };
  // Engine classes react to tree entry and exit here (always call the base).
  virtual void notice(Notice what);
  // Advanced by the tree before `process`: animation clocks and the like.
  virtual void internal_process(double /*dt*/) {}
  // A child moved among its siblings (containers place them in order).
  virtual void children_reordered() {}

 private:
  friend class SceneTree;
  std::string unique_child_name(std::string_view wanted, const Node* except) const;
  void propagate_enter(SceneTree* tree);
  void propagate_ready();
  void propagate_exit();
  void kill_handles();

  std::string name_;
  Node* parent_ = nullptr;
  SceneTree* tree_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  std::unordered_map<std::string, Node*> child_names_;
  std::vector<std::string> groups_;
  Json meta_ = Json::object();
  std::shared_ptr<const char> life_ = std::make_shared<const char>(0);
  std::vector<Task<void>> tasks_;
  bool queued_for_deletion_ = false;
  bool ready_done_ = false;
};

}  // namespace tolvary
