// A benchmark measured beside its floor in the same run: each iteration times the subject and
// then the floor, so both see the same machine. The reported time is the subject's; the
// counters give the floor's mean, the ratio subject / floor and the goal for that ratio.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace tolvary::bench {

template <typename Subject, typename Floor>
void run_beside_floor(benchmark::State& state, Subject subject, Floor floor, double goal_ratio) {
  using Clock = std::chrono::steady_clock;
  double subject_s = 0;
  double floor_s = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    subject();
    const auto t1 = Clock::now();
    floor();
    const auto t2 = Clock::now();
    const double s = std::chrono::duration<double>(t1 - t0).count();
    subject_s += s;
    floor_s += std::chrono::duration<double>(t2 - t1).count();
    state.SetIterationTime(s);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_us"] = n > 0 ? floor_s / n * 1e6 : 0;
  state.counters["ratio"] = floor_s > 0 ? subject_s / floor_s : 0;
  state.counters["goal_ratio"] = goal_ratio;
}

}  // namespace tolvary::bench
