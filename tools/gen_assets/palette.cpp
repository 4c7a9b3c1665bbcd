/*
 * Snaps colours to the nearest entry of one fixed table. The table is built on first use, and each
 * distinct colour is searched for once and then answered from a memo that lives as long as the
 * program. Whole images go through the same lookup pixel by pixel.
 */
#include "palette.h"

#include <array>
#include <cstdint>
#include <unordered_map>

namespace tolvary::gen {

namespace {

// Ramps, darkest first. Neutrals, earth, greens, waters, reds, warm lights, pinks and violets,
// skin.
constexpr uint32_t COLOURS[] = {
    0x131b1b, 0x2a2140, 0x2a3050, 0x3b3f48, 0x4a4e58, 0x6d737a, 0x9aa0a6, 0xb8bcc2, 0xd8dade,
    0xf2efe6, 0xffffff,                                                        // neutrals
    0x2e1c12, 0x4a2e1c, 0x5a3d2b, 0x6e4526, 0x7a5233, 0x8d5f36, 0x9a6539, 0xa9804f, 0xb98552,
    0xc9a06a, 0xd9b07a, 0xdcb985, 0xe8d49a, 0xf2e2c4, 0xf6ecd6,                  // earth, wood, sand
    0x1f4a22, 0x2a5e2c, 0x2f7a30, 0x3f8f34, 0x4f9e3a, 0x58a03c, 0x6fbf4a, 0x8bd361, 0xb7e57f,
    0xdcf2b0,                                                                  // greens
    0x2f5a4a, 0x3d6f5a, 0x2f7d4a,                                              // pine greens
    0x1e3f6e, 0x2f5f9e, 0x2f7fc0, 0x4aa3df, 0x6cc0e8, 0x8fd3f5, 0xc9ecfa, 0xeaf7fb,  // waters
    0x5e1f1f, 0x8a2e2a, 0xa43c3c, 0xc9453b, 0xd9534f, 0xe0463c, 0xf06a6a, 0xf5a3a3,  // reds
    0x7a3a12, 0xa9522c, 0xc8643c, 0xe3843a, 0xf08a24, 0xf0a830, 0xf6c23a, 0xf2d16b, 0xffd86b,
    0xfff0a8, 0xb8801c, 0xd99a2a, 0xe8c23f, 0xf2b45a, 0xf7c978, 0xfad7a0, 0xc96a2a, 0xf09a5a,
    0xf5b58a,                                                                  // oranges, yellows
    0x5a2a48, 0x8f3a6a, 0xb95a80, 0xe27fa6, 0xf28cb1, 0xf7b6d2, 0xfbe3ec,      // pinks
    0x3a2a6b, 0x5b4f9e, 0x5b6fd8, 0x8f7bc8, 0xb49cf0, 0xc3a6f2, 0xe4dcfa,      // violets
    0x8a5a3a, 0xc08a5a, 0xe8b08a, 0xf2c9a0, 0xfbe0c4,                          // skin
};

// Weighted squared distance, good only for comparing; alpha plays no part. 0x141c1c against
// 0x131b1b gives 3 + 4 + 2 = 9. The largest possible value, 9 * 255 * 255, fits easily in an int.
int distance(Rgba a, Rgba b) {
  // Green counts most, blue least, as the eye weighs them.
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

const std::vector<Rgba>& palette() {
  static const std::vector<Rgba> list = [] {
    std::vector<Rgba> v;
    for (uint32_t c : COLOURS) v.push_back(hex(c));
    return v;
  }();
  return list;
}

Rgba on_palette(Rgba c) {
  if (c.a == 0) return c;
  static std::unordered_map<uint32_t, Rgba> memo;
  // Alpha is left out of the key, so the same colour at different opacities shares one entry; the
  // caller's alpha is put back on the copy below.
  const uint32_t key = uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  auto it = memo.find(key);
  if (it == memo.end()) {
    Rgba best = palette().front();
    int best_d = distance(c, best);
    // The strict comparison keeps the earlier table entry on a tie, so reordering COLOURS can
    // change the output.
    for (const Rgba& p : palette())
      if (const int d = distance(c, p); d < best_d) best = p, best_d = d;
    it = memo.emplace(key, best).first;
  }
  Rgba out = it->second;
  out.a = c.a;
  return out;
}

// Works in place. A second pass changes nothing, since a palette colour is at distance 0 from
// itself.
void to_palette(Image& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.set(x, y, on_palette(img.get(x, y)));
}

}  // namespace tolvary::gen
