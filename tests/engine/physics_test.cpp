#include "engine/physics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene_tree.h"

namespace tolvary {
namespace {

class PhysicsTest : public ::testing::Test {
 protected:
  StaticBody2D* wall(Vec2 center, Vec2 size, uint32_t layer = 1) {
    auto* s = tree.root()->make_child<StaticBody2D>("Wall");
    s->position = center;
    s->collision_layer = layer;
    s->add_rect({0, 0}, size);
    return s;
  }
  CharacterBody2D* circle(Vec2 at, double r) {
    auto* b = tree.root()->make_child<CharacterBody2D>("Body");
    b->position = at;
    b->add_circle({0, 0}, r);
    return b;
  }
  CharacterBody2D* box(Vec2 at, Vec2 size) {
    auto* b = tree.root()->make_child<CharacterBody2D>("Box");
    b->position = at;
    b->add_rect({0, 0}, size);
    return b;
  }
  void run(CharacterBody2D* b, Vec2 velocity, int steps) {
    for (int i = 0; i < steps; ++i) {
      b->velocity = velocity;
      b->move_and_slide();
    }
  }
  SceneTree tree;
};

TEST_F(PhysicsTest, BoxSlidesAlongAWallAndStopsInACorner) {
  wall({0, 10}, {400, 20});                      // floor: y 0..20
  wall({110, -100}, {20, 240});                  // right wall: x 100..120
  CharacterBody2D* b = box({0, -20}, {16, 16});  // bottom at y -12
  // Diagonal down-right: pressed onto the floor, it slides right along it.
  run(b, {60, 120}, 10);
  EXPECT_NEAR(b->position.y, -8.0, 1e-6);  // resting on the floor
  EXPECT_NEAR(b->position.x, 10.0, 1e-6);  // 10 steps of 1 px
  EXPECT_TRUE(b->is_on_wall());
  EXPECT_NEAR(b->velocity.y, 0.0, 1e-9);  // the part into the floor is gone
  EXPECT_NEAR(b->velocity.x, 60.0, 1e-9);
  // On into the corner: it stops against the wall and stays on the floor.
  run(b, {600, 600}, 60);
  EXPECT_NEAR(b->position.x, 92.0, 1e-6);
  EXPECT_NEAR(b->position.y, -8.0, 1e-6);
  EXPECT_EQ(b->last_normals().size(), 2u);
  const Vec2 before = b->position;
  run(b, {600, 600}, 5);
  EXPECT_EQ(b->position, before);
}

TEST_F(PhysicsTest, CircleAgainstABoxStopsAtItsEdgeAndRoundsTheCorner) {
  wall({50, 0}, {20, 20});  // x 40..60, y -10..10
  CharacterBody2D* c = circle({0, 0}, 8);
  run(c, {300, 0}, 30);  // straight into the left face
  EXPECT_NEAR(c->position.x, 32.0, 1e-6);
  EXPECT_NEAR(c->position.y, 0.0, 1e-6);
  // Just above the box's top-left corner: it slides up and over instead of stopping.
  CharacterBody2D* d = circle({0, -15}, 8);
  run(d, {120, 0}, 60);
  EXPECT_GT(d->position.x, 60.0);
  EXPECT_LT(d->position.y, -17.9);
  // A fast body does not tunnel through a thin wall.
  wall({200, 0}, {2, 200});
  CharacterBody2D* e = circle({150, 0}, 4);
  run(e, {6000, 0}, 3);
  EXPECT_LE(e->position.x, 195.0 + 1e-6);
}

TEST_F(PhysicsTest, MaskDecidesWhatABodyHits) {
  wall({50, 0}, {20, 200}, 2);  // on layer 2 only
  CharacterBody2D* c = circle({0, 0}, 8);
  c->collision_mask = 1;
  run(c, {600, 0}, 12);
  EXPECT_GT(c->position.x, 100.0);  // passed through
  c->position = {0, 0};
  c->collision_mask = 1 | 2;
  tree.physics().begin_step();
  run(c, {600, 0}, 12);
  EXPECT_NEAR(c->position.x, 32.0, 1e-6);
}

TEST_F(PhysicsTest, TriggerNoticesEntryOnceAndReportsOverlapWhileInside) {
  auto* gate = tree.root()->make_child<Area2D>("Gate");
  gate->position = {100, 0};
  gate->add_rect({0, 0}, {20, 40});
  gate->collision_mask = 4;  // watches the player
  std::vector<std::string> log;
  gate->body_entered.connect([&](Node* n) { log.push_back("in " + n->name()); });
  gate->body_exited.connect([&](Node* n) { log.push_back("out " + n->name()); });

  auto* player = tree.root()->make_child<CharacterBody2D>("Player");
  player->collision_layer = 4;
  player->add_circle({0, 0}, 6);
  auto* villager = tree.root()->make_child<CharacterBody2D>("Villager");
  villager->collision_layer = 2;  // not watched
  villager->add_circle({0, 0}, 6);
  villager->position = {100, 0};

  struct Walk : Node {
    using Node::Node;
    CharacterBody2D* body = nullptr;
    void physics_process(double) override {
      body->velocity = {120, 0};  // 2 px per step
      body->move_and_slide();
    }
  };
  tree.root()->make_child<Walk>("Walk")->body = player;
  player->position = {60, 0};
  // Inside from x = 84 (edge 90 - radius 6) until x = 116.
  std::vector<bool> inside;
  for (int i = 0; i < 40; ++i) {
    tree.step(1.0 / 60.0);
    inside.push_back(gate->overlaps_body(player));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"in Player", "out Player"}));
  // x after step i is 62 + 2i: inside for 84 < x < 116.
  for (int i = 0; i < 40; ++i) {
    const double x = 62 + 2 * i;
    EXPECT_EQ(inside[size_t(i)], x > 84 && x < 116) << "step " << i;
  }
  EXPECT_FALSE(gate->overlaps_body(villager));
  EXPECT_TRUE(gate->overlapping_bodies().empty());
}

}  // namespace
}  // namespace tolvary
