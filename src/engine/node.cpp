/*
 * Keeps named nodes in a tree where each parent owns its children, and takes subtrees into and out
 * of a SceneTree. children_ holds order and ownership while child_names_ finds the same children
 * by name, so adding, removing and renaming must update both. Entry runs from parent to child and
 * readiness from child to parent. Handles and deferred calls depend on life_, which is reset first
 * when a node dies.
 */
#include "engine/node.h"

#include <algorithm>
#include <cctype>

#include "base/strings.h"
#include "engine/scene_tree.h"

namespace tolvary {

Node::Node(std::string name) : name_(name.empty() ? "Node" : std::move(name)) {}

Node::~Node() {
  // Handles to the whole subtree turn empty before any task or child is destroyed, so code run by
  // those destructors cannot reach a half-destroyed node through one.
  kill_handles();
  tasks_.clear();
  // Children go before this node's members; their handles die first.
  for (auto& c : children_) c->kill_handles();
  children_.clear();
}

void Node::kill_handles() {
  life_.reset();
  for (auto& c : children_) c->kill_handles();
}

int Node::index() const {
  if (!parent_) return -1;
  const auto& sib = parent_->children_;
  for (size_t i = 0; i < sib.size(); ++i) {
    if (sib[i].get() == this) return static_cast<int>(i);
  }
  return -1;
}

std::string Node::path() const {
  std::vector<const Node*> chain;
  for (const Node* n = this; n; n = n->parent_) chain.push_back(n);
  std::string out;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) out += "/" + (*it)->name_;
  return out;
}

std::string Node::unique_child_name(std::string_view wanted, const Node* except) const {
  std::string base(wanted.empty() ? "Node" : wanted);
  auto taken = [&](const std::string& n) {
    auto it = child_names_.find(n);
    return it != child_names_.end() && it->second != except;
  };
  if (!taken(base)) return base;
  // "Tree" -> "Tree2"; "Tree7" -> "Tree8": a trailing number is counted on from.
  size_t cut = base.size();
  while (cut > 0 && std::isdigit(static_cast<unsigned char>(base[cut - 1]))) --cut;
  long long n = 1;
  // A name made only of digits is kept whole: for "7" cut is 0, so the search tries "72", then
  // "73". "Tree1" is cut to "Tree" and goes on from 2.
  if (cut < base.size() && cut > 0) {
    parse_int(std::string_view(base).substr(cut), n);
    base.resize(cut);
  }
  for (long long k = std::max(2LL, n + 1);; ++k) {
    std::string candidate = base + std::to_string(k);
    if (!taken(candidate)) return candidate;
  }
}

void Node::set_name(std::string_view name) {
  if (name == name_) return;
  if (!parent_) {
    name_ = name.empty() ? "Node" : std::string(name);
    return;
  }
  // The old name is released before a new one is sought and the result registered afterwards, so
  // the map's key keeps matching name_.
  parent_->child_names_.erase(name_);
  name_ = parent_->unique_child_name(name, this);
  parent_->child_names_[name_] = this;
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child || child->parent_) return nullptr;
  Node* raw = child.get();
  raw->name_ = unique_child_name(raw->name_, nullptr);
  child_names_[raw->name_] = raw;
  raw->parent_ = this;
  children_.push_back(std::move(child));
  if (tree_) {
    raw->propagate_enter(tree_);
    raw->propagate_ready();
  }
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (it->get() != child) continue;
    // Exit runs while the child is still linked, so its exit_tree() can use parent(), path() and
    // tree().
    if (child->tree_) child->propagate_exit();
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    child_names_.erase(child->name_);
    child->parent_ = nullptr;
    return owned;
  }
  return nullptr;
}

void Node::move_child(Node* child, int to_index) {
  const int from = child && child->parent_ == this ? child->index() : -1;
  if (from < 0) return;
  const int last = static_cast<int>(children_.size()) - 1;
  const int to = to_index < 0 || to_index > last ? last : to_index;
  // `to` is the final position, counted after the child is taken out: moving A to 2 in A B C D
  // leaves B C D, then gives B C A D.
  auto owned = std::move(children_[static_cast<size_t>(from)]);
  children_.erase(children_.begin() + from);
  children_.insert(children_.begin() + to, std::move(owned));
  if (from != to) children_reordered();
}

Node* Node::child_named(std::string_view name) const {
  auto it = child_names_.find(std::string(name));
  return it == child_names_.end() ? nullptr : it->second;
}

Node* Node::find_child(std::string_view name, bool recursive) const {
  // A match deep under an earlier child wins over a direct child that comes later; this node's own
  // name is not tested.
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (recursive) {
      if (Node* found = c->find_child(name, true)) return found;
    }
  }
  return nullptr;
}

Node* Node::get_node(std::string_view path) const {
  const Node* at = this;
  if (!path.empty() && path.front() == '/') {
    while (at->parent_) at = at->parent_;
    path.remove_prefix(1);
    // The first segment names the top node itself.
    const size_t slash = path.find('/');
    if (path.substr(0, slash) != at->name_) return nullptr;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  // Empty and "." segments are skipped, so "A//B/" finds the same node as "A/B". Going ".." above
  // the top node ends in nullptr, and an empty relative path answers this node.
  while (!path.empty() && at) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    at = part == ".." ? at->parent_ : at->child_named(part);
  }
  return const_cast<Node*>(at);
}

bool Node::is_ancestor_of(const Node* other) const {
  for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_) {
    if (n == this) return true;
  }
  return false;
}

void Node::add_to_group(const std::string& group) {
  if (!is_in_group(group)) groups_.push_back(group);
}

void Node::remove_from_group(const std::string& group) {
  std::erase(groups_, group);
}

bool Node::is_in_group(std::string_view group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::set_meta(const std::string& key, Json value) {
  meta_[key] = std::move(value);
}

Json Node::get_meta(const std::string& key, Json def) const {
  auto it = meta_.find(key);
  return it == meta_.end() ? def : *it;
}

bool Node::has_meta(const std::string& key) const {
  return meta_.contains(key);
}

void Node::remove_meta(const std::string& key) {
  meta_.erase(key);
}

void Node::queue_free() {
  if (queued_for_deletion_) return;
  // Set before either branch, because the parent branch destroys this node and nothing may touch
  // it afterwards.
  queued_for_deletion_ = true;
  if (tree_) {
    tree_->queue_delete(this);
  } else if (parent_) {
    parent_->remove_child(this);  // the returned owner frees it here
  }
}

void Node::call_deferred(std::function<void()> fn) {
  if (!tree_) return;
  auto me = handle();
  tree_->call_deferred([me, fn = std::move(fn)] {
    if (me) fn();
  });
}

void Node::start(Task<void> task) {
  // Finished tasks are swept out when a new one arrives, so they do not pile up over many starts.
  std::erase_if(tasks_, [](const Task<void>& t) { return t.done(); });
  if (!task.done()) tasks_.push_back(std::move(task));
}

void Node::notice(Notice) {}

void Node::propagate_enter(SceneTree* tree) {
  // tree_ is set first so that notice() and enter_tree() can use tree(). Those calls may grow
  // children_, hence the loop by index that rereads size(); a child already entered through
  // add_child is skipped.
  tree_ = tree;
  notice(Notice::EnterTree);
  enter_tree();
  // A snapshot: enter_tree may add children, which enter through add_child.
  for (size_t i = 0; i < children_.size(); ++i) {
    if (!children_[i]->tree_) children_[i]->propagate_enter(tree);
  }
}

void Node::propagate_ready() {
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->propagate_ready();
  // ready_done_ survives propagate_exit, so a node taken out and added again does not get a second
  // ready().
  if (!ready_done_ && tree_) {
    ready_done_ = true;
    notice(Notice::Ready);
    ready();
  }
}

void Node::propagate_exit() {
  // Listeners hear of the parent before its descendants, but exit_tree() runs children first.
  // tree_ is cleared last because notice(ExitTree) overrides still call tree().
  tree_exiting.emit();
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    if ((*it)->tree_) (*it)->propagate_exit();
  }
  exit_tree();
  notice(Notice::ExitTree);
  tree_ = nullptr;
}

}  // namespace tolvary
