#include "world_art.h"

#include <cmath>

#include "base/hash.h"
#include "base/strings.h"
#include "paint.h"

namespace tolvary::gen {

namespace {

const Rgba GRASS = hex(0x6fbf4a), GRASS_DARK = hex(0x58a03c), GRASS_LIGHT = hex(0x8bd361);
const Rgba DIRT = hex(0xc9a06a), DIRT_DARK = hex(0xa9804f), DIRT_LIGHT = hex(0xdcb985);
const Rgba WATER = hex(0x4aa3df), WATER_LIGHT = hex(0x8fd3f5), WATER_DARK = hex(0x2f7fc0);
const Rgba WOOD = hex(0x9a6539), WOOD_DARK = hex(0x6e4526), LEAF = hex(0x4f9e3a);
const Rgba STONE = hex(0x9aa0a6), STONE_DARK = hex(0x6d737a);

// Cosmetic speckle that depends only on the position, so tiles repeat identically.
bool speck(int x, int y, int salt, int one_in) {
  return hash_triple(x, y, salt) % static_cast<uint32_t>(one_in) == 0;
}

// A scratch canvas the size of the region: painters draw there, the outline is added, and the
// result is pasted into the sheet, so nothing spills into a neighbouring region.
template <typename F>
void in_region(Image& img, Rect r, bool outline, F&& draw) {
  Image im(r.w, r.h);
  draw(im, static_cast<double>(r.w), static_cast<double>(r.h));
  if (outline) {
    for (int x = 0; x < r.w; ++x) im.set(x, 0, {});
    for (int y = 0; y < r.h; ++y) im.set(0, y, {}), im.set(r.w - 1, y, {});
    // The foot row keeps its pixels: the outline only needs the top and sides to be clear.
    im.outline(ink());
  }
  img.paste(im, r.x, r.y);
}

void grass_tile(Image& img, Rect r, int variant) {
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      Rgba c = GRASS;
      if (speck(x, y, 11 + variant, 9)) c = GRASS_DARK;
      if (speck(x, y, 29 + variant, 17)) c = GRASS_LIGHT;
      img.set(r.x + x, r.y + y, c);
    }
  auto tuft = [&](int x, int y) {
    img.set(r.x + x, r.y + y, GRASS_DARK);
    img.set(r.x + x + 1, r.y + y - 1, GRASS_DARK);
    img.set(r.x + x + 2, r.y + y, GRASS_DARK);
  };
  tuft(3, 5);
  tuft(10, 11);
  if (variant == 2) {  // a few small flowers
    img.set(r.x + 4, r.y + 10, rgb(1, 1, 1));
    img.set(r.x + 11, r.y + 4, rgb(1, 0.9, 0.3));
  } else if (variant == 3) {  // pebbles
    img.set(r.x + 6, r.y + 12, STONE);
    img.set(r.x + 7, r.y + 12, STONE_DARK);
    img.set(r.x + 12, r.y + 7, STONE);
  } else if (variant == 4) {  // clover patch
    for (int i = 0; i < 3; ++i) img.set(r.x + 8 + i, r.y + 8 + (i % 2), hex(0x3f8f34));
  }
}

void dirt_tile(Image& img, Rect r, const std::string& open) {
  // open: up, right, down, left; "0" means grass on that side.
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      Rgba c = speck(x, y, 5, 11) ? DIRT_DARK : speck(x, y, 7, 13) ? DIRT_LIGHT : DIRT;
      const int wob = static_cast<int>(hash_pair(x, y) % 2);
      const bool up = open.size() == 4 && open[0] == '0' && y < 3 + wob;
      const bool right = open.size() == 4 && open[1] == '0' && x > r.w - 4 - wob;
      const bool down = open.size() == 4 && open[2] == '0' && y > r.h - 4 - wob;
      const bool left = open.size() == 4 && open[3] == '0' && x < 3 + wob;
      if (up || right || down || left) c = speck(x, y, 3, 7) ? GRASS_DARK : GRASS;
      img.set(r.x + x, r.y + y, c);
    }
}

// One water tile. "shore": sides (up, right, down, left) that meet land; "corner": the diagonal
// ("ul", "ur", "dl", "dr") where land cuts in (an inner corner); "frame": the animation frame
// 0..3, which moves the ripples and the foam. Land is grass, then a sand bank, a line of foam,
// shallow water, then deep water toward the middle.
void water_tile(Image& img, Rect r, const Json& item) {
  const std::string shore = read_text(item, "shore", "0000");
  const std::string corner = read_text(item, "corner");
  const int frame = static_cast<int>(read_int(item, "frame", 0, 0, 3));
  const Rgba sand = hex(0xe8d49a), sand_dark = hex(0xcdb57a), foam = hex(0xeaf7fb);
  const Rgba shallow = hex(0x6cc0e8);
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      // Distance to land, in pixels, the shore wobbling a little along its length.
      double dist = 99;
      const double wob = ((x * 7 + y * 5) % 5 == 0) ? 0.6 : 0.0;
      if (shore.size() == 4) {
        if (shore[0] == '1') dist = std::min(dist, y - wob);
        if (shore[1] == '1') dist = std::min(dist, r.w - 1 - x - wob);
        if (shore[2] == '1') dist = std::min(dist, r.h - 1 - y - wob);
        if (shore[3] == '1') dist = std::min(dist, x - wob);
      }
      if (corner.size() == 2) {
        const double cx = corner[1] == 'l' ? -0.5 : r.w - 0.5, cy = corner[0] == 'u' ? -0.5 : r.h - 0.5;
        dist = std::min(dist, std::hypot(x - cx, y - cy) - 1.5 - wob);
      }
      const int wave = (frame + (x + y) / 4) % 4;  // the foam breathes in and out
      const double foam_at = 4.5 + (wave == 1 || wave == 2 ? 0.7 : 0.0);
      Rgba c = WATER;
      if (dist < 2.5) {
        c = speck(x, y, 3, 9) ? GRASS_DARK : GRASS;
      } else if (dist < 4.2) {
        c = speck(x, y, 4, 6) ? sand_dark : sand;
      } else if (dist < foam_at) {
        c = foam;
      } else if (dist < 7.5) {
        c = shallow;
      } else {
        // Open water: diagonal ripples that drift one pixel a frame.
        const int u = (x + 2 * y + frame * 2) % 12, v = (y + frame) % 4;
        if (u == 0 && v == 1) c = WATER_LIGHT;
        else if (u == 6 && v == 3) c = WATER_LIGHT;
        else if (speck(x + frame, y, 19, 29)) c = WATER_DARK;
      }
      img.set(r.x + x, r.y + y, c);
    }
}

void tree(Image& im, double w, double h, Rgba crown, Rgba blossom, bool blossoms) {
  const double tw = std::max(2.0, w * 0.14);
  block(im, w / 2 - tw / 2, h * 0.55, tw, h * 0.45 - 1, WOOD);
  ellipse(im, w / 2, h * 0.38, w * 0.47, h * 0.36, crown);
  ellipse(im, w * 0.36, h * 0.3, w * 0.22, h * 0.17, shade(crown, 0.15), false);
  if (blossoms)
    for (int i = 0; i < 7; ++i) {
      const double bx = w * (0.2 + 0.1 * i), by = h * (0.2 + 0.08 * ((i * 3) % 5));
      ellipse(im, bx, by, 1.3, 1.3, blossom, false);
    }
}

void pine(Image& im, double w, double h, Rgba c, bool twisted) {
  block(im, w / 2 - 2, h * 0.8, 4, h * 0.2 - 1, WOOD);
  for (int i = 0; i < 3; ++i) {
    const double top = h * (0.02 + 0.22 * i), bot = h * (0.38 + 0.2 * i);
    const double half = w * (0.26 + 0.1 * i);
    const double sway = twisted ? (i % 2 ? 2.5 : -2.5) : 0;
    polygon(im, {{w / 2 + sway, top}, {w / 2 + half + sway, bot}, {w / 2 - half + sway, bot}},
            shade(c, -0.05 * i));
  }
}

void grove(Image& im, double w, double h, Rgba c, bool conifer, Rgba blossom, bool blossoms) {
  // Three trees: two behind, one in front, all within the region.
  for (int i = 0; i < 3; ++i) {
    const double x0 = i == 0 ? 0 : i == 1 ? w * 0.45 : w * 0.2;
    const double y0 = i == 2 ? h * 0.3 : 0;
    const double tw = w * 0.55, th = h * 0.7;
    Image t(static_cast<int>(tw), static_cast<int>(th));
    if (conifer)
      pine(t, tw, th, shade(c, -0.08 * i), false);
    else
      tree(t, tw, th, shade(c, -0.08 * i), blossom, blossoms);
    t.outline(ink());
    im.paste(t, static_cast<int>(x0), static_cast<int>(y0));
  }
}

void house(Image& im, double w, double h, Rgba wall, Rgba roof, bool shop) {
  const double roof_h = h * 0.42;
  block(im, w * 0.08, roof_h - 2, w * 0.84, h - roof_h + 1, wall);
  polygon(im, {{w * 0.5, 2}, {w - 2, roof_h + 2}, {2, roof_h + 2}}, roof);
  for (int i = 0; i < 4; ++i)
    line(im, w * (0.5 - 0.11 * i) - 2, 6 + roof_h * 0.22 * i, w * (0.5 + 0.11 * i) + 2,
         6 + roof_h * 0.22 * i, shade(roof, -0.25));
  // Door, centred on the foot line (gates stand in front of it).
  block(im, w / 2 - 7, h - 26, 14, 25, WOOD_DARK);
  dot(im, w / 2 + 4, h - 13, hex(0xf2d16b));
  for (int s = -1; s <= 1; s += 2) {
    const double wx = w / 2 + s * w * 0.27 - 7;
    block(im, wx, h - 44, 14, 12, hex(0x9fd8f0), false);
    im.frame({static_cast<int>(wx), static_cast<int>(h - 44), 14, 12}, WOOD_DARK);
    line(im, wx + 7, h - 44, wx + 7, h - 33, WOOD_DARK);
  }
  if (shop)
    for (int i = 0; i < 8; ++i)
      block(im, w * 0.1 + i * w * 0.1, roof_h + 4, w * 0.1, 7,
            i % 2 ? hex(0xf2efe6) : hex(0xd9534f), false);
}

void bloom(Image& im, double x, double y, double r, Rgba petal, Rgba heart) {
  for (int i = 0; i < 5; ++i) {
    const double a = i * 1.2566 - 1.5708;
    ellipse(im, x + r * std::cos(a), y + r * std::sin(a), r * 0.75, r * 0.75, petal, false);
  }
  ellipse(im, x, y, r * 0.55, r * 0.55, heart, false);
}

// One bloom, or two of different colours when the item names two.
void flower(Image& im, double w, double h, Rgba petal, Rgba second, bool two, Rgba heart) {
  const Rgba stem = hex(0x3f8f34);
  if (!two) {
    line(im, w / 2, h * 0.45, w / 2, h - 2, stem);
    dot(im, w / 2 - 2, h - 5, stem);
    bloom(im, w / 2, h * 0.38, 2.4, petal, heart);
    im.outline(shade(petal, -0.55));
    return;
  }
  line(im, w * 0.35, h * 0.5, w * 0.35, h - 2, stem);
  line(im, w * 0.68, h * 0.35, w * 0.68, h - 2, stem);
  bloom(im, w * 0.35, h * 0.5, 2.0, petal, heart);
  bloom(im, w * 0.68, h * 0.32, 2.0, second, heart);
  im.outline(shade(petal, -0.55));
}

void crop(Image& im, double w, double h, const std::string& kind, int stage) {
  const Rgba leaf = kind == "kale" ? hex(0x3e8e5a) : hex(0x4caa3c);
  ellipse(im, w / 2, h - 2.5, 6, 1.8, DIRT_DARK, false);
  if (stage == 0) {
    dot(im, w / 2 - 2, h - 4, hex(0xf2e6c8));
    dot(im, w / 2 + 1, h - 3, hex(0xf2e6c8));
    return;
  }
  const double grow = stage / 4.0;
  const double top = h - 4 - (h - 6) * grow;
  for (int s = -1; s <= 1; ++s)
    line(im, w / 2, h - 3, w / 2 + s * (1 + 3 * grow), top + std::abs(s) * 2, leaf);
  if (kind == "kale" && stage >= 2)
    for (int s = -1; s <= 1; s += 2)
      ellipse(im, w / 2 + s * 2.5 * grow, top + 3, 2.2 * grow + 0.6, 2.5 * grow + 0.5, leaf);
  if (stage == 4) {
    if (kind == "carrot")
      polygon(im, {{w / 2 - 2.5, h - 5}, {w / 2 + 2.5, h - 5}, {w / 2, h - 1}}, hex(0xf08a24));
    if (kind == "pumpkin") ellipse(im, w / 2, h - 5, 5, 3.6, hex(0xef8a1f));
    if (kind == "kale") ellipse(im, w / 2, top + 4, 3.5, 3, hex(0x5bb874));
  } else if (stage == 3 && kind == "pumpkin") {
    ellipse(im, w / 2 + 2, h - 4, 2.5, 2, hex(0x9ccf3a));
  }
}

std::map<std::string, Painter> build_painters() {
  std::map<std::string, Painter> p;
  auto c = [](const Json& it, size_t i, Rgba d) { return item_colour(it, i, d); };
  p["grass_tile"] = [](Image& img, Rect r, const Json& it) {
    grass_tile(img, r, static_cast<int>(read_int(it, "variant", 0, 0, 9)));
  };
  p["path"] = [](Image& img, Rect r, const Json& it) {
    dirt_tile(img, r, read_text(it, "open", "1111"));
  };
  p["water"] = water_tile;
  p["tree"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      tree(im, w, h, c(it, 0, LEAF), c(it, 1, rgb(1, 0.75, 0.85)),
           it.contains("colors") && it["colors"].size() > 1);
    });
  };
  p["pine"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      pine(im, w, h, c(it, 0, hex(0x2f7d4a)), read_bool(it, "twisted", false));
    });
  };
  p["dead_tree"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, w / 2 - 2, h * 0.3, 4, h * 0.7 - 1, hex(0x7a6552));
      line(im, w / 2, h * 0.45, w * 0.15, h * 0.15, hex(0x7a6552));
      line(im, w / 2, h * 0.35, w * 0.85, h * 0.08, hex(0x7a6552));
    });
  };
  p["grove"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      grove(im, w, h, c(it, 0, LEAF), read_bool(it, "conifer", false), c(it, 1, rgb(1, 0.75, 0.85)),
            it.contains("colors") && it["colors"].size() > 1);
    });
  };
  p["stump"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, 2, 3, w - 4, h - 4, WOOD);
      ellipse(im, w / 2, 3.5, w / 2 - 2, 2.5, hex(0xd9b07a), false);
      ellipse(im, w / 2, 3.5, 2, 1, hex(0xb88a55), false);
    });
  };
  p["bush"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      ellipse(im, w / 2, h * 0.55, w / 2 - 1, h * 0.45 - 0.5, c(it, 0, hex(0x4e9b3c)));
      ellipse(im, w * 0.38, h * 0.4, w * 0.2, h * 0.16, shade(c(it, 0, hex(0x4e9b3c)), 0.15),
              false);
      if (it.contains("colors") && it["colors"].size() > 1)
        for (int i = 0; i < 4; ++i)
          dot(im, w * (0.25 + 0.17 * i), h * (0.45 + 0.15 * (i % 2)), c(it, 1, hex(0xd8344a)));
    });
  };
  p["grass_tuft"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      const Rgba g = c(it, 0, hex(0x4f9e3a));
      const int n = static_cast<int>(read_int(it, "blades", 5, 1, 9));
      for (int i = 0; i < n; ++i) {
        const double x = w * (0.2 + 0.6 * i / std::max(1, n - 1));
        line(im, x, h - 1, x + (i % 2 ? 1.5 : -1.5), h * (0.35 + 0.1 * (i % 3)),
             i % 2 ? g : shade(g, 0.25));
      }
      im.outline(shade(g, -0.55));  // a soft dark edge, lighter than the ink of solid decor
    });
  };
  p["flower"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      flower(im, w, h, c(it, 0, rgb(1, 1, 1)), c(it, 1, rgb(1, 1, 1)),
             read_list(it, "colors").size() > 1, parse_hex(read_text(it, "heart"), hex(0xf6c343)));
    });
  };
  p["clover"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      for (int i = 0; i < 3; ++i) {
        const double a = -1.57 + i * 2.09;
        ellipse(im, w / 2 + 2.5 * std::cos(a), h * 0.6 + 2.5 * std::sin(a), 2, 2, hex(0x3f9a3f),
                false);
      }
      line(im, w / 2, h * 0.6, w / 2 + 1, h - 1, hex(0x2f7a30));
      im.outline(hex(0x1f4a22));
    });
  };
  p["rock"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      ellipse(im, w / 2, h * 0.58, w / 2 - 1, h * 0.42 - 0.5, c(it, 0, STONE));
    });
  };
  p["boulders"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      ellipse(im, w * 0.36, h * 0.6, w * 0.3, h * 0.38, c(it, 0, STONE));
      ellipse(im, w * 0.7, h * 0.72, w * 0.22, h * 0.26, shade(c(it, 0, STONE), -0.1));
    });
  };
  p["crystal"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      polygon(im,
              {{w / 2, 2},
               {w / 2 + 4, h * 0.5},
               {w / 2 + 2, h - 1},
               {w / 2 - 2, h - 1},
               {w / 2 - 4, h * 0.5}},
              hex(0x8fe3f0));
      polygon(im, {{w / 2 - 5, h * 0.55}, {w / 2 - 3, h - 1}, {w / 2 - 6, h - 1}}, hex(0xb49cf0));
    });
  };
  p["sprout"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      line(im, w / 2, h - 1, w / 2, h * 0.5, hex(0x3f8f34));
      ellipse(im, w / 2 - 2.5, h * 0.5, 2.5, 1.5, hex(0x6cc24a), false);
      ellipse(im, w / 2 + 2.5, h * 0.45, 2.5, 1.5, hex(0x6cc24a), false);
      im.outline(hex(0x1f4a22));
    });
  };
  p["crop"] = [](Image& img, Rect r, const Json& it) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      crop(im, w, h, read_text(it, "crop", "carrot"),
           static_cast<int>(read_int(it, "stage", 0, 0, 4)));
    });
  };
  p["soil"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, 1, 1, w - 2, h - 2, hex(0x7a5233));
      for (int row = 0; row < 4; ++row)
        for (int x = 3; x < w - 3; ++x)
          if ((x + row) % 5 != 0) im.set(x, static_cast<int>(5 + row * (h - 8) / 4), hex(0x5c3b22));
    });
  };
  p["house"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      house(im, w, h, c(it, 0, hex(0xf2e2c4)), c(it, 1, hex(0xd9734a)),
            read_bool(it, "shop", false));
    });
  };
  p["torii"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      const Rgba red = hex(0xd9423a);
      block(im, 1, 2, w - 2, 4, red);
      block(im, 4, 9, w - 8, 3, red);
      block(im, 9, 6, 4, h - 7, red);
      block(im, w - 13, 6, 4, h - 7, red);
    });
  };
  p["tent"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      polygon(im, {{w / 2, 3}, {w - 2, h - 1}, {2, h - 1}}, hex(0xe8c9a0));
      polygon(im, {{w / 2, 12}, {w / 2 + 7, h - 1}, {w / 2 - 7, h - 1}}, hex(0x6e4526), false);
    });
  };
  p["hut"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, 5, h * 0.45, w - 10, h * 0.55 - 1, WOOD);
      polygon(im, {{w / 2, 1}, {w - 1, h * 0.5}, {1, h * 0.5}}, hex(0xc9a24e));
      block(im, w / 2 - 4, h - 11, 8, 10, WOOD_DARK, false);
    });
  };
  p["arch"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, 3, 10, 7, h - 11, STONE);
      block(im, w - 10, 10, 7, h - 11, STONE);
      block(im, 1, 3, w - 2, 8, STONE_DARK);
      ellipse(im, w / 2, 5, 9, 4, hex(0x4f9e3a));
    });
  };
  p["palisade"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      for (int i = 0; i * 8 < w - 2; ++i)
        polygon(im,
                {{1.0 + i * 8, h - 1},
                 {1.0 + i * 8, 6},
                 {5.0 + i * 8, 2},
                 {8.5 + i * 8, 6},
                 {8.5 + i * 8, h - 1}},
                WOOD);
      block(im, 1, h * 0.5, w - 2, 3, WOOD_DARK, false);
    });
  };
  p["lamp"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, w / 2 - 1, 10, 2, h - 12, hex(0x3b3f48));
      block(im, w / 2 - 3, h - 3, 6, 2, hex(0x3b3f48));
      block(im, w / 2 - 4, 3, 8, 8, c(it, 0, hex(0xffd86b)));
      block(im, w / 2 - 5, 2, 10, 2, hex(0x3b3f48), false);
    });
  };
  p["table"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      ellipse(im, w / 2, h * 0.42, w / 2 - 1, h * 0.3, WOOD);
      block(im, w * 0.2, h * 0.55, 4, h * 0.45 - 1, WOOD_DARK);
      block(im, w * 0.8 - 4, h * 0.55, 4, h * 0.45 - 1, WOOD_DARK);
      ellipse(im, w * 0.4, h * 0.36, 4, 2.5, hex(0xf2efe6), false);
    });
  };
  p["pot_plant"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      polygon(im, {{2, h - 11}, {w - 2, h - 11}, {w - 4, h - 1}, {4, h - 1}},
              c(it, 1, hex(0xc8643c)));
      const Rgba leaf = c(it, 0, hex(0x4caa3c));
      ellipse(im, w / 2, h * 0.35, w / 2 - 2, h * 0.3, leaf);
      ellipse(im, w * 0.35, h * 0.22, 2.5, 3, shade(leaf, 0.2), false);
      if (it.contains("colors") && it["colors"].size() > 2)
        for (int i = 0; i < 3; ++i)
          ellipse(im, w * (0.3 + 0.2 * i), h * (0.2 + 0.12 * (i % 2)), 1.6, 1.6,
                  c(it, 2, rgb(1, 1, 1)), false);
    });
  };
  p["fountain"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      ellipse(im, w / 2, h - 10, w / 2 - 1, 9, STONE);
      ellipse(im, w / 2, h - 12, w / 2 - 5, 5, WATER, false);
      block(im, w / 2 - 4, h * 0.35, 8, h * 0.5, STONE_DARK);
      ellipse(im, w / 2, h * 0.25, 8, 8, hex(0x9be7ff));
      ellipse(im, w / 2 - 2.5, h * 0.22, 2.5, 2.5, rgb(1, 1, 1), false);
    });
  };
  p["bench"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      const Rgba m = c(it, 0, WOOD);
      block(im, 2, 4, w - 4, 12, m);
      block(im, 1, h * 0.5, w - 2, 7, shade(m, 0.1));
      block(im, 5, h * 0.5 + 6, 4, h * 0.5 - 7, shade(m, -0.3));
      block(im, w - 9, h * 0.5 + 6, 4, h * 0.5 - 7, shade(m, -0.3));
    });
  };
  p["rain"] = [](Image& img, Rect r, const Json& it) {
    // One frame of a falling drop: a streak that falls, then a splash at the bottom.
    const int f = static_cast<int>(read_int(it, "frame", 0, 0, 14));
    const Rgba drop = rgb(0.78, 0.88, 1.0, 0.9);
    if (f < 11) {
      const double y = 4 + f * (r.h - 30) / 10.0;
      line(img, r.x + r.w / 2.0 + 1, r.y + y, r.x + r.w / 2.0 - 1, r.y + y + 12, drop);
    } else {
      const int k = f - 10;
      const double cy = r.y + r.h - 4;
      ellipse(img, r.x + r.w / 2.0, cy, 2 + 3 * k, 1 + k * 0.5, rgb(0.78, 0.88, 1.0, 0.5 - 0.1 * k),
              false);
      dot(img, r.x + r.w / 2.0 - 2 - 2 * k, cy - 2 - k, drop);
      dot(img, r.x + r.w / 2.0 + 2 + 2 * k, cy - 2 - k, drop);
    }
  };
  p["interior"] = [](Image& img, Rect r, const Json&) {
    // The elder's room, centred on the place's origin: a 108 x 100 plank floor from (8, 47)
    // of the region, the wall above it, a dresser in the floor's upper right (a wall block in
    // the place) and the doormat at the bottom edge.
    img.fill(r, hex(0x5a3d2b));
    img.fill({r.x + 6, r.y + 6, r.w - 12, 41}, hex(0xd9c4a0));
    for (int x = r.x + 6; x < r.x + r.w - 6; x += 8) img.fill({x, r.y + 6, 1, 41}, hex(0xc8b08a));
    img.fill({r.x + 6, r.y + 44, r.w - 12, 3}, hex(0x8d5f36));
    const Rect floor{r.x + 8, r.y + 47, 108, 100};
    img.fill(floor, hex(0xb07a48));
    for (int y = floor.y + 5; y < floor.y + floor.h; y += 6)
      img.fill({floor.x, y, floor.w, 1}, hex(0x8d5f36));
    img.fill({r.x + 80, r.y + 47, 36, 26}, hex(0x6e4526));
    for (int i = 0; i < 3; ++i) img.fill({r.x + 83, r.y + 51 + 7 * i, 30, 1}, hex(0x9a6539));
    img.frame({r.x + 80, r.y + 47, 36, 26}, ink());
    img.fill({r.x + 36, r.y + 146, 24, 6}, hex(0xa43c3c));
    img.frame({r.x + 36, r.y + 146, 24, 6}, hex(0x6e2a2a));
    img.frame(r, ink());
  };
  p["water_sheet"] = [](Image& img, Rect r, const Json&) {
    // Open water in four animation frames, two columns each.
    for (int y = 0; y < r.h; y += 16)
      for (int x = 0; x < r.w; x += 16) {
        Json frame = Json::object();
        frame["frame"] = (x / 32) % 4;
        water_tile(img, {r.x + x, r.y + y, 16, 16}, frame);
      }
  };
  return p;
}

}  // namespace

Rgba item_colour(const Json& item, size_t i, Rgba def) {
  const Json& list = read_list(item, "colors");
  return i < list.size() ? parse_hex(to_text(list[i]), def) : def;
}

const std::map<std::string, Painter>& painters() {
  static const std::map<std::string, Painter> table = build_painters();
  return table;
}

void write_world_sheets(Output& out, const Json& table) {
  for (const Json& sheet : read_list(table, "sheets")) {
    const std::string rel = asset_relative(read_text(sheet, "file"));
    const Json& size = read_list(sheet, "size");
    if (rel.empty() || size.size() != 2) {
      out.error(strf("Feuille de décor mal décrite : %s.", read_text(sheet, "file").c_str()));
      continue;
    }
    Image img(static_cast<int>(to_int(size[0], 16, 1, 4096)),
              static_cast<int>(to_int(size[1], 16, 1, 4096)));
    for (const Json& item : read_list(sheet, "items")) {
      const Json& rc = read_list(item, "rect");
      const std::string draw = read_text(item, "draw");
      const auto it = painters().find(draw);
      if (rc.size() != 4 || it == painters().end()) {
        out.error(strf("Région de %s mal décrite (%s).", rel.c_str(), draw.c_str()));
        continue;
      }
      const Rect r{
          static_cast<int>(to_int(rc[0], 0, 0, 4096)), static_cast<int>(to_int(rc[1], 0, 0, 4096)),
          static_cast<int>(to_int(rc[2], 1, 1, 4096)), static_cast<int>(to_int(rc[3], 1, 1, 4096))};
      it->second(img, r, item);
    }
    out.png_preview(rel, img);
  }
}

}  // namespace tolvary::gen
