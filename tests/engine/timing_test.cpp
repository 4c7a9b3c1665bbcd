// Tweens, one-shot timers and coroutines on the frame loop, at exact stepped times
// (dt = 0.125 s: binary fractions, so sums are exact).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/task.h"
#include "engine/canvas_item.h"
#include "engine/scene_tree.h"
#include "engine/sprite.h"
#include "engine/tween.h"

namespace tolvary {
namespace {

constexpr double DT = 0.125;

// Eight steps cover 1 s, twice the timer's time, so a timer that fired again would show up as a
// second entry.
TEST(TimingTest, TimerFiresOnceAtTheFrameItsTimeIsReached) {
  SceneTree tree;
  std::vector<uint64_t> fired_at;
  auto t = tree.create_timer(0.5);
  t->timeout.connect([&] { fired_at.push_back(tree.frame()); });
  for (int i = 0; i < 8; ++i) tree.step(DT);
  // 0.5 / 0.125 = 4: the timer fires within the fourth step, not in the one after it.
  EXPECT_EQ(fired_at, (std::vector<uint64_t>{4}));
  EXPECT_TRUE(t->fired());
  // Zero seconds fires at the next frame.
  auto z = tree.create_timer(0);
  int n = 0;
  z->timeout.connect([&] { ++n; });
  tree.step(DT);
  EXPECT_EQ(n, 1);
}

// The sequence takes 0.75 s, or six steps. Move and fade share the first 0.5 s, then comes the
// callback, then the rotation from 0.5 s to 0.75 s.
TEST(TimingTest, TweenStepsInSequenceAndParallelWithDelaysAndEnd) {
  SceneTree tree;
  auto* s = tree.root()->make_child<Node2D>("S");
  std::vector<std::string> log;
  auto tw = create_tween(s);
  tw->tween_property(s, &Node2D::position, Vec2{100, 0}, 0.5);
  // Joins the step before it instead of following it. With its delay the fade runs from 0.25 s to
  // 0.5 s and ends together with the move.
  tw->parallel()
      ->tween_property(s, &CanvasItem::modulate, Color(1, 1, 1, 0), 0.25)
      ->set_delay(0.25);
  // Starts a new step, so it waits for both the move and the fade.
  tw->tween_callback([&] { log.push_back("callback@" + std::to_string(tree.frame())); });
  tw->tween_property(s, &Node2D::rotation, 1.0, 0.25)->set_ease(Ease::In)->set_trans(Trans::Quad);
  tw->finished.connect([&] { log.push_back("finished@" + std::to_string(tree.frame())); });

  tree.step(DT);
  EXPECT_DOUBLE_EQ(s->position.x, 25.0);  // linear by default
  EXPECT_FLOAT_EQ(s->modulate.a, 1.0f);   // still in its delay
  tree.step(DT);
  tree.step(DT);
  EXPECT_DOUBLE_EQ(s->position.x, 75.0);
  // At 0.375 s the fade is 0.125 s into its 0.25 s, so the alpha is halfway from 1 to 0.
  EXPECT_FLOAT_EQ(s->modulate.a, 0.5f);
  tree.step(DT);
  EXPECT_DOUBLE_EQ(s->position.x, 100.0);
  EXPECT_FLOAT_EQ(s->modulate.a, 0.0f);
  // The callback runs in the very frame in which the step before it ends.
  EXPECT_EQ(log, (std::vector<std::string>{"callback@4"}));
  tree.step(DT);
  EXPECT_DOUBLE_EQ(s->rotation, 0.25);  // quadratic ease-in at half time
  tree.step(DT);
  EXPECT_DOUBLE_EQ(s->rotation, 1.0);
  // The end is announced in the frame that sets the last value, 0.75 s after the start.
  EXPECT_EQ(log, (std::vector<std::string>{"callback@4", "finished@6"}));
  EXPECT_FALSE(tw->is_running());
}

TEST(TimingTest, KilledTweenStopsSilentlyAndANodeTweenDiesWithItsNode) {
  SceneTree tree;
  auto* a = tree.root()->make_child<Node2D>("A");
  auto* b = tree.root()->make_child<Node2D>("B");
  int ends = 0;
  auto ta = create_tween(a);
  ta->tween_property(a, &Node2D::position, Vec2{80, 0}, 1.0);
  ta->finished.connect([&] { ++ends; });
  auto tb = create_tween(b);
  tb->tween_property(b, &Node2D::position, Vec2{80, 0}, 1.0);
  tb->finished.connect([&] { ++ends; });
  tree.step(DT);
  ta->kill();
  // The tween was created on b, so it has to stop when b goes. From here on the test does not
  // touch b.
  b->queue_free();
  // Another 1.25 s, longer than either tween had left, so an end signal sent by mistake would be
  // counted.
  for (int i = 0; i < 10; ++i) tree.step(DT);
  // One step of the 1 s move: 80 * 0.125 = 10, and nothing after the kill.
  EXPECT_DOUBLE_EQ(a->position.x, 10.0);
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(ta->is_running());
  EXPECT_FALSE(tb->is_running());
}

TEST(TimingTest, AnimatedSpriteFollowsFpsSpeedScaleAndLoopFlag) {
  SceneTree tree;
  auto frames = std::make_shared<SpriteFrames>();
  auto tex = std::make_shared<Texture>(Image(48, 16));
  // At 8 frames per second a picture lasts 0.125 s, exactly one step.
  frames->add_animation("walk", 8, true);
  frames->add_animation("hatch", 8, false);
  for (int i = 0; i < 3; ++i) {
    frames->add_frame("walk", tex, {16.0 * i, 0, 16, 16});
    frames->add_frame("hatch", tex, {16.0 * i, 0, 16, 16});
  }
  auto* s = tree.root()->make_child<AnimatedSprite2D>("S");
  s->frames = frames;
  int loops = 0, finished = 0;
  s->animation_looped.connect([&] { ++loops; });
  s->animation_finished.connect([&] { ++finished; });
  s->play("walk");
  std::vector<size_t> seen;
  for (int i = 0; i < 4; ++i) {
    tree.step(DT);
    seen.push_back(s->frame());
  }
  // Playback starts on frame 0, so the first step already shows frame 1. The third step wraps
  // round and is the one loop counted.
  EXPECT_EQ(seen, (std::vector<size_t>{1, 2, 0, 1}));
  EXPECT_EQ(loops, 1);
  s->speed_scale = 0.5;  // one frame every two steps
  tree.step(DT);
  // Half speed makes 4 frames per second, or 0.25 s a picture, so one step is not enough to move
  // on.
  EXPECT_EQ(s->frame(), 1u);
  tree.step(DT);
  EXPECT_EQ(s->frame(), 2u);
  s->speed_scale = 1;
  s->play("hatch");
  // Three pictures last 0.375 s; the further steps show that the end is announced once and the
  // sprite does not wrap.
  for (int i = 0; i < 6; ++i) tree.step(DT);
  EXPECT_EQ(s->frame(), 2u);  // holds its last frame
  EXPECT_FALSE(s->is_playing());
  EXPECT_EQ(finished, 1);
}

// A coroutine that holds a weak handle and re-checks it after every wait.
Task<void> blink_twice(SceneTree& tree, Handle<Node2D> target, std::vector<std::string>& log) {
  co_await tree.scheduler().sleep_ms(250);
  // The handle reads as false once the node is freed, which a raw pointer could not tell.
  if (!target) {
    log.push_back("gone@" + std::to_string(tree.ticks_msec()));
    co_return;
  }
  target->visible = !target->visible;
  log.push_back("blink@" + std::to_string(tree.ticks_msec()));
  co_await tree.scheduler().sleep_ms(250);
  // The earlier check says nothing about now: other code ran during the wait and may have freed
  // the node.
  if (!target) {
    log.push_back("gone@" + std::to_string(tree.ticks_msec()));
    co_return;
  }
  log.push_back("blink@" + std::to_string(tree.ticks_msec()));
}

TEST(TimingTest, CoroutineAwaitingATimerSeesItsNodeFreedMeanwhile) {
  SceneTree tree;
  auto* n = tree.root()->make_child<Node2D>("N");
  std::vector<std::string> log;
  // Spawned on the scheduler rather than started by the node, so freeing the node does not cancel
  // it, and the coroutine has to notice by itself.
  tree.scheduler().spawn(blink_twice(tree, n->handle<Node2D>(), log));
  tree.step(DT);
  tree.step(DT);  // 250 ms
  EXPECT_EQ(log, (std::vector<std::string>{"blink@250"}));
  EXPECT_FALSE(n->visible);
  n->queue_free();
  tree.step(DT);
  tree.step(DT);  // 500 ms
  EXPECT_EQ(log, (std::vector<std::string>{"blink@250", "gone@500"}));
  // The early return ended the coroutine, and the scheduler has let go of it.
  EXPECT_EQ(tree.scheduler().spawned_count(), 0u);
}

Task<void> owned_by_node(SceneTree& tree, Node* self, std::vector<std::string>& log) {
  co_await tree.scheduler().sleep_ms(250);
  log.push_back("resumed " + self->name());  // would touch a freed node if ever resumed
}

TEST(TimingTest, CoroutineOwnedByAFreedNodeNeverResumes) {
  SceneTree tree;
  std::vector<std::string> log;
  auto* kept = tree.root()->make_child<Node>("Kept");
  // Started through the node, which ties the coroutine's life to the node's. That is what makes
  // the raw self pointer usable after the wait.
  kept->start(owned_by_node(tree, kept, log));
  auto* freed = tree.root()->make_child<Node>("Freed");
  freed->start(owned_by_node(tree, freed, log));
  tree.step(DT);
  freed->queue_free();  // gone at the end of the next frame, before its timer is due
  // Brings the time to 0.1875 s, still short of the 0.25 s wait, so the node is gone before its
  // coroutine is due.
  tree.step(DT / 2);
  for (int i = 0; i < 4; ++i) tree.step(DT);
  EXPECT_EQ(log, (std::vector<std::string>{"resumed Kept"}));
  // The freed node's wait was dropped as well, not left behind in the scheduler.
  EXPECT_EQ(tree.scheduler().waiting_count(), 0u);
}

}  // namespace
}  // namespace tolvary

namespace tolvary {
namespace {

Task<void> note_frame(SceneTree& tree, int64_t ms, uint64_t& frame) {
  co_await tree.scheduler().sleep_ms(ms);
  frame = tree.frame();
}

TEST(TimingTest, SixtiethsOfASecondAddUpToWholeMilliseconds) {
  SceneTree tree;
  uint64_t resumed = 0, fired = 0;
  tree.scheduler().spawn(note_frame(tree, 1000, resumed));
  // The returned timer is not kept here, so the tree has to hold it until it fires.
  tree.create_timer(1.0)->timeout.connect([&] { fired = tree.frame(); });
  // A step is 16.67 ms. If each were cut to 16 ms, frame 60 would stand at 960 ms and both waits
  // would end late.
  for (int i = 0; i < 61; ++i) tree.step(1.0 / 60.0);
  EXPECT_EQ(resumed, 60u);
  EXPECT_EQ(fired, 60u);
  // 61 / 60 s is 1016.67 ms, and the fraction is cut off when read.
  EXPECT_EQ(tree.ticks_msec(), 1016);
}

}  // namespace
}  // namespace tolvary
