// The game's one seeded generator (PCG32, XSH-RR). Everything client and server must agree on
// (battles, taming, minigame events, genomes, maps) draws from it in a fixed order. Frozen:
// the test vectors in tests/base/rng_test.cpp pin its outputs. Cosmetic randomness uses its
// own instance seeded from random bytes.
#pragma once

#include <cstdint>

namespace tolvary {

class Rng {
 public:
  explicit Rng(uint64_t seed = 0) { set_seed(seed); }

  void set_seed(uint64_t seed);
  uint64_t state() const { return state_; }

  // Uniform 32-bit unsigned whole number.
  uint32_t next_u32();
  // Uniform real in [0, 1], both ends included: next_u32() / (2^32 - 1).
  double randf();
  // Uniform whole number in [lo, hi] inclusive (hi < lo swaps them): lo + next_u32() mod span.
  int64_t randi_range(int64_t lo, int64_t hi);
  // Uniform real in [lo, hi]: lo + (hi - lo) * randf().
  double randf_range(double lo, double hi);

 private:
  uint64_t state_ = 0;
};

// A generator seeded from cryptographic random bytes, for cosmetic randomness.
Rng random_seeded_rng();

}  // namespace tolvary
