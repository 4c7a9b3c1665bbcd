/*
 * Drives coroutine tasks by hand: a test creates tasks on a local scheduler, passes explicit times
 * to tick, and then looks at a log or a result to see who was resumed and when. The small
 * coroutines suspend on a timer, on the next tick or on a pending answer. They hold the scheduler
 * and the log by reference, so both must outlive them.
 */
#include "base/task.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolvary {
namespace {

Task<void> record_after(Scheduler& s, int64_t ms, std::vector<std::string>& log, std::string tag) {
  co_await s.sleep_ms(ms);
  log.push_back(tag + "@" + std::to_string(s.now_ms()));
}

TEST(TaskTest, TimersResumeInDueOrderAtTheFirstTickPastTheirTime) {
  Scheduler s;
  std::vector<std::string> log;
  auto a = record_after(s, 50, log, "a");
  auto b = record_after(s, 20, log, "b");
  auto c = record_after(s, 20, log, "c");
  s.tick(19);
  EXPECT_TRUE(log.empty());
  s.tick(20);
  s.tick(49);
  // Task a was due at 50 and the tick at 49 came too early, so it logs 70: the clock read after a
  // resume gives the tick's time, not the due time.
  s.tick(70);
  EXPECT_EQ(log, (std::vector<std::string>{"b@20", "c@20", "a@70"}));
  EXPECT_TRUE(a.done() && b.done() && c.done());
}

Task<int> add_later(Scheduler& s, Pending<int> answer, int base) {
  co_await s.next_tick();
  const int v = co_await answer;
  co_return base + v;
}

Task<int> outer(Scheduler& s, Pending<int> answer) {
  const int inner = co_await add_later(s, answer, 10);
  co_return inner * 2;
}

TEST(TaskTest, PendingAnswerResumesAtTheNextTickNotInsideResolve) {
  Scheduler s;
  Pending<int> answer(s);
  auto t = outer(s, answer);
  s.tick(1);  // past next_tick, now waits for the answer
  EXPECT_FALSE(t.done());
  EXPECT_TRUE(answer.resolve(5));
  EXPECT_FALSE(answer.resolve(7));
  EXPECT_FALSE(t.done());  // not resumed from inside resolve
  s.tick(2);
  ASSERT_TRUE(t.done());
  // (10 + 5) * 2 = 30; had the refused resolve(7) replaced the first answer, this would be 34.
  EXPECT_EQ(t.result(), 30);
}

Task<std::optional<int>> wait_answer(Pending<int> answer, int64_t ms) {
  co_return co_await answer.wait_for(ms);
}

TEST(TaskTest, WaitForTimesOutAndALateAnswerIsIgnored) {
  Scheduler s;
  Pending<int> slow(s), quick(s);
  auto a = wait_answer(slow, 100);
  auto b = wait_answer(quick, 100);
  s.tick(50);
  quick.resolve(3);
  s.tick(60);
  ASSERT_TRUE(b.done());
  EXPECT_EQ(*b.result(), std::optional<int>(3));
  EXPECT_FALSE(a.done());
  s.tick(100);
  ASSERT_TRUE(a.done());
  EXPECT_EQ(*a.result(), std::nullopt);
  slow.resolve(9);  // nobody waits any more: no resume of a finished coroutine
  s.tick(200);
  EXPECT_EQ(s.waiting_count(), 0u);
}

TEST(TaskTest, DestroyedTaskIsNeverResumed) {
  Scheduler s;
  std::vector<std::string> log;
  Pending<int> answer(s);
  {
    // Both tasks are still suspended when the block ends. Their destruction has to withdraw them
    // from the scheduler, or the resolve and the tick below would resume freed frames.
    auto t = record_after(s, 10, log, "gone");
    auto u = wait_answer(answer, -1);
  }
  answer.resolve(1);
  s.tick(100);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(s.waiting_count(), 0u);
}

TEST(TaskTest, SpawnedTaskRunsToTheEndThenIsDropped) {
  Scheduler s;
  std::vector<std::string> log;
  s.spawn(record_after(s, 10, log, "x"));
  EXPECT_EQ(s.spawned_count(), 1u);
  s.tick(10);
  EXPECT_EQ(log, (std::vector<std::string>{"x@10"}));
  EXPECT_EQ(s.spawned_count(), 0u);
}

}  // namespace
}  // namespace tolvary
