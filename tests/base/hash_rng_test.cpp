/*
 * Pins the hash functions and the random generator to exact outputs, then checks rules that single
 * values can't show, such as inclusive bounds and repeatable sequences. The tests build their own
 * generators from fixed seeds, so a failure repeats on the next run.
 */
#include <gtest/gtest.h>

#include <set>

#include "base/hash.h"
#include "base/rng.h"

using namespace tolvary;

// These vectors freeze what client and server compute: a change here breaks every saved
// genome, every day's wild creatures and every rain block.
TEST(Hash, TextVectors) {
  // The first three values are those of 32-bit FNV-1a; empty text gives its starting value.
  EXPECT_EQ(hash_text(""), 0x811c9dc5u);
  EXPECT_EQ(hash_text("a"), 0xe40c292cu);
  EXPECT_EQ(hash_text("foobar"), 0xbf9cf968u);
  EXPECT_EQ(hash_text("pluie|0"), 0xcd35a92au);
  EXPECT_EQ(hash_text("été"), 0xffb58817u);
}

TEST(Hash, IntVectors) {
  EXPECT_EQ(hash_pair(0, 0), 0x6a9186a7u);
  EXPECT_EQ(hash_pair(-3, 7), 0x2b18abfcu);
  EXPECT_EQ(hash_triple(1, 2, 3), 0x42be726eu);
  // The smallest 32-bit integer is written as a subtraction because 2147483648 doesn't fit an int.
  EXPECT_EQ(hash_triple(-2147483647 - 1, 2147483647, -1), 0x9e3faea2u);
  EXPECT_EQ(hash_ints({-3, 7}), hash_pair(-3, 7));
  EXPECT_EQ(hash_ints({1, 2, 3}), hash_triple(1, 2, 3));
  EXPECT_NE(hash_pair(1, 2), hash_pair(2, 1));
}

TEST(Hash, ModPos) {
  // The % operator would give -1 here; mod_pos brings it up to 10006.
  EXPECT_EQ(mod_pos(-1, 10007), 10006);
  EXPECT_EQ(mod_pos(10008, 10007), 1);
  EXPECT_EQ(mod_pos(0, 5), 0);
}

TEST(Rng, Vectors) {
  Rng r(42);
  EXPECT_EQ(r.next_u32(), 0xc2f57bd6u);
  EXPECT_EQ(r.next_u32(), 0x6b07c4a9u);
  EXPECT_EQ(r.next_u32(), 0x72b7b29bu);
  Rng z(0);
  EXPECT_EQ(z.next_u32(), 0xe823a24eu);
  Rng big(0xFFFFFFFFFFFFFFFFull);
  EXPECT_EQ(big.next_u32(), 0xd9313036u);
}

TEST(Rng, SameSeedSameSequence) {
  Rng a(123456789), b(123456789), c(123456790);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.next_u32();
    EXPECT_EQ(x, b.next_u32());
    differs = differs || x != c.next_u32();
  }
  EXPECT_TRUE(differs);
}

TEST(Rng, RangesStayInside) {
  Rng r(7);
  std::set<int64_t> seen;
  for (int i = 0; i < 5000; ++i) {
    const double f = r.randf();
    ASSERT_GE(f, 0.0);
    ASSERT_LE(f, 1.0);
    const int64_t k = r.randi_range(-2, 3);
    ASSERT_GE(k, -2);
    ASSERT_LE(k, 3);
    seen.insert(k);
    const double g = r.randf_range(1.05, 1.75);
    ASSERT_GE(g, 1.05);
    ASSERT_LE(g, 1.75);
  }
  // Both ends are included: -2 to 3 makes six values.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_EQ(r.randi_range(5, 5), 5);
  // Bounds given in the wrong order are accepted and cover the same range.
  const int64_t swapped = r.randi_range(3, 1);
  EXPECT_GE(swapped, 1);
  EXPECT_LE(swapped, 3);
}

TEST(Rng, RealsPinned) {
  Rng r(2024);
  EXPECT_DOUBLE_EQ(r.randf(), 0.57696478641055637);
  // This draw follows the one above on the same generator, so swapping the two lines changes both
  // values.
  EXPECT_EQ(r.randi_range(0, 99), 8);
}
