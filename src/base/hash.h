// The game's deterministic hashes. Client and server must compute the same values for ever
// (wild genomes, rain, maps, battle and minigame seeds), so these functions are frozen:
// never change them, only add new ones. Test vectors in tests/base/hash_test.cpp pin them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolvary {

// 32-bit FNV-1a over the bytes of the text (UTF-8 as stored).
uint32_t hash_text(std::string_view text);

// Hash of a pair / triple of signed 32-bit integers (murmur3 finaliser over a running mix).
uint32_t hash_pair(int32_t a, int32_t b);
uint32_t hash_triple(int32_t a, int32_t b, int32_t c);

// Hash of any list of integers, each taken as a signed 32-bit value; hash_ints({a, b}) equals
// hash_pair(a, b) and hash_ints({a, b, c}) equals hash_triple(a, b, c).
uint32_t hash_ints(const std::vector<int32_t>& values);

// Non-negative remainder: x mod+ m, for m > 0.
inline int64_t mod_pos(int64_t x, int64_t m) {
  const int64_t r = x % m;
  return r < 0 ? r + m : r;
}

}  // namespace tolvary
