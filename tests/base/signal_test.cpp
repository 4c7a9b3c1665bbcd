#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/signal.h"

using namespace tolvary;

TEST(Signal, ConnectionOrderAndDisconnectDuringEmit) {
  Signal<int> s;
  std::vector<std::string> log;
  Connection second = 0;
  s.connect([&](int v) {
    log.push_back("a" + std::to_string(v));
    s.disconnect(second);  // the snapshot must not run a disconnected listener
  });
  second = s.connect([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.connect([&](int v) { log.push_back("c" + std::to_string(v)); });
  s.emit(1);
  s.emit(2);
  EXPECT_EQ(log, (std::vector<std::string>{"a1", "c1", "a2", "c2"}));
}

TEST(Signal, ReentrantEmitAndConnectDuringEmit) {
  Signal<int> s;
  std::vector<int> seen;
  s.connect([&](int v) {
    seen.push_back(v);
    if (v < 3) s.emit(v + 1);
  });
  s.connect_once([&](int v) {
    seen.push_back(100 + v);
    s.connect([&](int w) { seen.push_back(1000 + w); });
  });
  s.emit(1);
  // The once-listener ran in the innermost emit; the outer emits skip it.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 103}));
  seen.clear();
  s.emit(5);  // the listener connected during the emit runs from the next emit on
  EXPECT_EQ(seen, (std::vector<int>{5, 1005}));
}

TEST(Signal, TrackedListenerDropsWithItsOwner) {
  Signal<> s;
  int calls = 0;
  auto owner = std::make_shared<int>(0);
  s.connect(owner, [&] { ++calls; });
  s.emit();
  owner.reset();
  s.emit();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(s.listener_count(), 0u);
}
