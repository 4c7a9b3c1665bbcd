/*
 * Pins down the rules that code built on the scene tree relies on: unique sibling names and path
 * lookup, the order of lifecycle callbacks, delayed freeing, groups and metadata, deferred calls
 * and the fixed physics rate. Most tests build a small tree, drive it with step() and compare a
 * log or counter that their nodes fill. One step runs processing, then deferred calls, and queued
 * nodes are gone by the time it returns.
 */
#include "engine/scene_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/canvas_item.h"

namespace tolvary {
namespace {

std::vector<std::string> names(const Node* n) {
  std::vector<std::string> out;
  for (const auto& c : n->children()) out.push_back(c->name());
  return out;
}

TEST(SceneTreeTest, SiblingNamesGetSuffixesAndPathsFindThem) {
  SceneTree tree;
  Node* world = tree.root()->make_child<Node>("World");
  // A clash raises the number at the end of the name until it is free: the second "Rock7" becomes
  // "Rock8". The explicit "Tree2" comes last, finds 2 and 3 already given to earlier siblings, and
  // becomes "Tree4".
  for (const char* n : {"Tree", "Tree", "Tree", "Rock7", "Rock7", "Tree2"})
    world->make_child<Node>(n);
  EXPECT_EQ(names(world),
            (std::vector<std::string>{"Tree", "Tree2", "Tree3", "Rock7", "Rock8", "Tree4"}));
  // Renaming onto a taken name is suffixed too; the freed name can be taken again.
  world->child_named("Rock8")->set_name("Tree");
  // Tree and Tree2 to Tree4 are taken, so the renamed node gets 5. It keeps its place at index 4.
  EXPECT_EQ(world->child(4)->name(), "Tree5");
  world->make_child<Node>("Rock8");
  EXPECT_EQ(world->child(6)->name(), "Rock8");
  // The same name under another parent is not a clash.
  Node* deep = world->child_named("Rock8")->make_child<Node>("Tree");
  EXPECT_EQ(deep->name(), "Tree");
  EXPECT_EQ(tree.root()->get_node("World/Rock8/Tree"), deep);
  // The first ".." leads to Rock8, the second to World, and the last part then names one of
  // World's children.
  EXPECT_EQ(deep->get_node("../../Tree2"), world->child(1));
  EXPECT_EQ(deep->get_node("../.."), world);
  EXPECT_EQ(deep->get_node("/root/World"), world);
  EXPECT_EQ(deep->path(), "/root/World/Rock8/Tree");
  // Two nodes under World are called "Tree" by now, and the direct child must be found before the
  // one inside Rock8.
  EXPECT_EQ(world->find_child("Tree"), world->child(0));
  EXPECT_EQ(tree.root()->get_node("World/Nothing"), nullptr);
}

TEST(SceneTreeTest, ChildOrderMovesAndEnterReadyExitOrder) {
  struct Probe : Node {
    Probe(std::string n, std::vector<std::string>& log) : Node(std::move(n)), log_(log) {}
    void enter_tree() override { log_.push_back("enter " + name()); }
    void ready() override { log_.push_back("ready " + name()); }
    void exit_tree() override { log_.push_back("exit " + name()); }
    std::vector<std::string>& log_;
  };
  std::vector<std::string> log;
  SceneTree tree;
  auto parent = std::make_unique<Probe>("P", log);
  parent->make_child<Probe>("C", log);
  // C was added while P was outside any tree, so nothing has been logged yet. Attaching P brings
  // in the whole subtree: enter runs from parent to child, ready from child to parent, so a node
  // can count on its children in ready().
  Node* p = tree.root()->add_child(std::move(parent));
  EXPECT_EQ(log, (std::vector<std::string>{"enter P", "enter C", "ready C", "ready P"}));
  Node* a = p->make_child<Node>("A");
  p->move_child(a, 0);
  EXPECT_EQ(names(p), (std::vector<std::string>{"A", "C"}));
  log.clear();
  // remove_child hands the subtree back to the caller, so P is still alive here and can be asked
  // whether it is in a tree.
  auto detached = tree.root()->remove_child(p);
  EXPECT_EQ(log, (std::vector<std::string>{"exit C", "exit P"}));
  EXPECT_FALSE(detached->is_inside_tree());
}

TEST(SceneTreeTest, QueueFreeDuringIterationWaitsForTheEndOfTheFrame) {
  // Each walker frees the next sibling while the tree is walking them.
  struct Walker : Node {
    using Node::Node;
    std::vector<std::string>* log = nullptr;
    void process(double) override {
      log->push_back(name());
      // The index stays valid during the walk because queued nodes keep their place among the
      // siblings until the frame ends.
      if (Node* next = parent()->child(size_t(index() + 1))) next->queue_free();
      queue_free();
      queue_free();  // twice is harmless
    }
  };
  SceneTree tree;
  std::vector<std::string> log;
  std::vector<Handle<Node>> handles;
  for (int i = 0; i < 4; ++i) {
    auto* w = tree.root()->make_child<Walker>("W");
    w->log = &log;
    handles.push_back(w->handle());
  }
  tree.step(0.1);
  // W was processed, W2 was queued by W before its turn and is skipped, and so on.
  EXPECT_EQ(log, (std::vector<std::string>{"W", "W3"}));
  // All four are gone: W and W3 queued themselves, and W2 and W4 were queued by the sibling before
  // them.
  EXPECT_EQ(tree.root()->child_count(), 0u);
  for (auto& h : handles) EXPECT_FALSE(h);
}

TEST(SceneTreeTest, FreedSubtreeEmptiesHandlesAndDropsTrackedListeners) {
  SceneTree tree;
  Node* a = tree.root()->make_child<Node>("A");
  Node* b = a->make_child<Node>("B");
  Handle<Node> ha = a->handle(), hb = b->handle();
  Signal<int> ping;
  int heard = 0;
  // The listener is tied to B's life, so no disconnect is needed. It hears 1 and 2, which makes 3;
  // the 4 is sent after B is gone and must not be added.
  ping.connect_tracked(b->life(), [&](int v) { heard += v; });
  ping.emit(1);
  a->queue_free();
  EXPECT_TRUE(ha && hb);  // still there until the frame ends
  ping.emit(2);
  tree.step(0.1);
  EXPECT_FALSE(ha);
  EXPECT_FALSE(hb);
  ping.emit(4);
  EXPECT_EQ(heard, 3);
  EXPECT_EQ(ping.listener_count(), 0u);
  // A deferred call bound to a node destroyed before the frame ends does not run.
  Node* c = tree.root()->make_child<Node>("C");
  bool ran = false;
  c->call_deferred([&] { ran = true; });
  // The returned owner is dropped on the spot, which destroys C before the step that would have
  // run its call.
  tree.root()->remove_child(c);
  tree.step(0.1);
  EXPECT_FALSE(ran);
}

TEST(SceneTreeTest, GroupsInTreeOrderAndMetadata) {
  SceneTree tree;
  Node* a = tree.root()->make_child<Node>("A");
  Node* b = a->make_child<Node>("B");
  Node* c = tree.root()->make_child<Node>("C");
  c->add_to_group("pnj");
  b->add_to_group("pnj");
  b->add_to_group("pnj");
  a->add_to_group("autre");
  // C joined first, but the list follows the tree: B sits under A, which comes before C. Adding B
  // twice still lists it once.
  EXPECT_EQ(tree.nodes_in_group("pnj"), (std::vector<Node*>{b, c}));
  EXPECT_EQ(tree.first_node_in_group("autre"), a);
  b->remove_from_group("pnj");
  EXPECT_EQ(tree.nodes_in_group("pnj"), (std::vector<Node*>{c}));
  c->queue_free();
  EXPECT_TRUE(tree.nodes_in_group("pnj").empty());  // queued nodes are left out

  b->set_meta("espece", "mochi");
  b->set_meta("niveau", 3);
  EXPECT_EQ(b->get_meta("espece"), "mochi");
  EXPECT_EQ(b->get_meta("niveau").get<int>(), 3);
  // The second argument is returned when the key is missing.
  EXPECT_EQ(b->get_meta("absent", 7), 7);
  b->remove_meta("niveau");
  EXPECT_FALSE(b->has_meta("niveau"));
}

TEST(SceneTreeTest, DeferredCallsRunAfterProcessInOrder) {
  struct Asker : Node {
    using Node::Node;
    std::vector<std::string>* log = nullptr;
    void process(double) override {
      log->push_back("process");
      // Captures the log and tree pointers by value rather than the node, so the call doesn't
      // depend on the node still being there.
      tree()->call_deferred([l = log, t = tree()] {
        l->push_back("deferred 1");
        // A call deferred from a deferred call still runs in the same frame, after those already
        // waiting.
        t->call_deferred([l] { l->push_back("deferred 2"); });
      });
    }
  };
  SceneTree tree;
  std::vector<std::string> log;
  tree.root()->make_child<Asker>("A")->log = &log;
  tree.step(0.1);
  EXPECT_EQ(log, (std::vector<std::string>{"process", "deferred 1", "deferred 2"}));
  EXPECT_EQ(tree.frame(), 1u);
  EXPECT_EQ(tree.ticks_msec(), 100);
}

TEST(SceneTreeTest, PhysicsRunsAtSixtyHertzWithBoundedCatchUp) {
  struct Counter : Node {
    using Node::Node;
    int steps = 0;
    void physics_process(double dt) override {
      EXPECT_DOUBLE_EQ(dt, SceneTree::PHYSICS_STEP);
      ++steps;
    }
  };
  SceneTree tree;
  auto* c = tree.root()->make_child<Counter>("C");
  for (int i = 0; i < 60; ++i) tree.step(1.0 / 60.0);
  EXPECT_EQ(c->steps, 60);
  // Half a physics step only adds to the time carried over; the second half completes it and runs
  // step 61.
  tree.step(1.0 / 120.0);
  EXPECT_EQ(c->steps, 60);
  tree.step(1.0 / 120.0);
  EXPECT_EQ(c->steps, 61);
  // A two-second stall runs at most MAX_PHYSICS_STEPS and drops the rest.
  tree.step(2.0);
  // Two seconds would be 120 steps at 60 Hz. The next normal frame then adds exactly one, which
  // shows that no backlog was kept.
  EXPECT_EQ(c->steps, 61 + SceneTree::MAX_PHYSICS_STEPS);
  tree.step(1.0 / 60.0);
  EXPECT_EQ(c->steps, 62 + SceneTree::MAX_PHYSICS_STEPS);
}

}  // namespace
}  // namespace tolvary
