/*
 * Folds text bytes or integer lists into 32-bit values using unsigned arithmetic, whose
 * wrap-around is well defined; pairs and triples go through the list hash.
 */
#include "base/hash.h"

namespace tolvary {

uint32_t hash_text(std::string_view text) {
  uint32_t h = 2166136261u;
  for (const char c : text) {
    // Without the cast, a signed char 0xC3 would widen to 0xFFFFFFC3 and change the hash.
    h ^= static_cast<uint8_t>(c);
    h *= 16777619u;
  }
  return h;
}

namespace {

uint32_t fmix32(uint32_t h) {
  h ^= h >> 16;
  h *= 0x85ebca6bu;
  h ^= h >> 13;
  h *= 0xc2b2ae35u;
  h ^= h >> 16;
  return h;
}

}  // namespace

uint32_t hash_ints(const std::vector<int32_t>& values) {
  uint32_t h = 0x9e3779b9u ^ static_cast<uint32_t>(values.size());
  for (const int32_t v : values) {
    h ^= fmix32(static_cast<uint32_t>(v) + 0x7f4a7c15u);
    h = (h << 13) | (h >> 19);
    h = h * 5u + 0xe6546b64u;
  }
  return fmix32(h);
}

uint32_t hash_pair(int32_t a, int32_t b) { return hash_ints({a, b}); }

uint32_t hash_triple(int32_t a, int32_t b, int32_t c) { return hash_ints({a, b, c}); }

}  // namespace tolvary
