/*
 * Checks that rain depends on the time alone: it holds for a whole two-hour block, covers about a
 * fifth of the blocks and follows a fixed schedule.
 */
#include "rules/world/weather.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tolvary {
namespace {

constexpr double BLOCK = 7200.0;

TEST(Weather, SameAnswerThroughoutEachBlock) {
  // The range from -50 crosses the epoch, where truncating division instead of flooring would put
  // most of block -1 into block 0.
  const double around_now = std::floor(1767225600.0 / BLOCK);
  for (const double start : {-50.0, around_now}) {
    for (double b = start; b < start + 300; ++b) {
      const bool rain = Weather::is_raining(b * BLOCK);
      EXPECT_EQ(Weather::is_raining(b * BLOCK + 1.0), rain) << b;
      EXPECT_EQ(Weather::is_raining(b * BLOCK + 3600.5), rain) << b;
      EXPECT_EQ(Weather::is_raining(b * BLOCK + BLOCK - 0.001), rain) << b;
    }
  }
}

TEST(Weather, AboutOneBlockInFiveIsRainy) {
  const int blocks = 100000;
  int rainy = 0;
  for (int b = 0; b < blocks; ++b) rainy += Weather::is_raining(b * BLOCK + 10.0) ? 1 : 0;
  EXPECT_NEAR(static_cast<double>(rainy) / blocks, 0.20, 0.01);
}

TEST(Weather, PinnedSchedule) {
  // Every device and the server must see these blocks rainy for ever.
  std::vector<int> rainy;
  for (int b = 0; b < 40; ++b) {
    if (Weather::is_raining(b * BLOCK)) rainy.push_back(b);
  }
  // Changing the hash or threshold shows up here even if the overall share of rain stays right.
  EXPECT_EQ(rainy, (std::vector<int>{1, 4, 16, 27, 31, 36, 37}));
}

}  // namespace
}  // namespace tolvary
