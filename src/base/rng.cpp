/*
 * Steps one 64-bit state and derives each number from it. The range and real helpers each spend
 * exactly one next_u32(), even when lo equals hi, so a call moves the sequence on by one step
 * whatever its bounds.
 */
#include "base/rng.h"

#include "base/random.h"

namespace tolvary {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ull;
constexpr uint64_t kIncrement = 1442695040888963407ull;
}  // namespace

void Rng::set_seed(uint64_t seed) {
  state_ = 0;
  next_u32();
  state_ += seed;
  next_u32();
}

uint32_t Rng::next_u32() {
  const uint64_t old = state_;
  state_ = old * kMultiplier + kIncrement;
  const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
  const auto rot = static_cast<uint32_t>(old >> 59u);
  // With rot 0 the mask turns a left shift by 32, which is undefined, into a shift by 0.
  return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

double Rng::randf() { return static_cast<double>(next_u32()) / 4294967295.0; }

int64_t Rng::randi_range(int64_t lo, int64_t hi) {
  if (hi < lo) {
    const int64_t t = lo;
    lo = hi;
    hi = t;
  }
  // Unsigned arithmetic keeps wide bounds from overflowing: -2 to 3 gives a span of 6, and a draw
  // of 10 gives -2 + 4 = 2.
  const uint64_t span = static_cast<uint64_t>(hi) - static_cast<uint64_t>(lo) + 1u;
  const uint64_t draw = next_u32();
  if (span == 0) return lo + static_cast<int64_t>(draw);  // the full 64-bit range
  return static_cast<int64_t>(static_cast<uint64_t>(lo) + draw % span);
}

double Rng::randf_range(double lo, double hi) { return lo + (hi - lo) * randf(); }

Rng random_seeded_rng() {
  const auto bytes = random_bytes(8);
  uint64_t seed = 0;
  for (const auto b : bytes) seed = (seed << 8) | b;
  return Rng(seed);
}

}  // namespace tolvary
