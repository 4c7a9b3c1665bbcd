/*
 * Paints the world's sprite sheets from a JSON table. For each sheet the writer makes an image,
 * looks up each item's "draw" name in a shared table of painters, and hands the painter the image,
 * the item's rectangle and the item; the same painters then fill the cells no rectangle touches,
 * and the image goes to the output. Ground tiles write straight into the sheet, while most objects
 * draw on a scratch canvas that is pasted in. Scatter comes from hashes of positions and salts,
 * not from a random generator. Badly described sheets and items are reported and skipped.
 */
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
  // True for about one position in one_in, which must not be 0. The salt picks the pattern: layers
  // that should not coincide, such as dark and light blades, pass different salts.
  return hash_triple(x, y, salt) % static_cast<uint32_t>(one_in) == 0;
}

// A scratch canvas the size of the region: painters draw there, the outline is added, and the
// result is pasted into the sheet, so nothing spills into a neighbouring region.
template <typename F>
void in_region(Image& img, Rect r, bool outline, F&& draw) {
  Image im(r.w, r.h);
  draw(im, static_cast<double>(r.w), static_cast<double>(r.h));
  if (outline) {
    // Clearing the border rows and columns gives the outline room inside the region. Anything
    // painted in row 0, column 0 or the last column is lost, so outlined painters keep their
    // shapes about a pixel inside.
    for (int x = 0; x < r.w; ++x) im.set(x, 0, {});
    for (int y = 0; y < r.h; ++y) im.set(0, y, {}), im.set(r.w - 1, y, {});
    // The foot row keeps its pixels: the outline only needs the top and sides to be clear.
    im.outline(ink());
  }
  img.paste(im, r.x, r.y);
}

// The marks sit at fixed offsets of up to 12 and go straight into the sheet, so the region must be
// at least 13 x 13. Variants 2, 3 and 4 add a detail; any other number only changes the speckle,
// as the variant is added to both salts.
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

// Only a string of exactly four characters can bring grass in; any other length leaves bare dirt
// to the edges, as does the "1111" that the "path" painter uses by default.
void dirt_tile(Image& img, Rect r, const std::string& open) {
  // open: up, right, down, left; "0" means grass on that side.
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      Rgba c = speck(x, y, 5, 11) ? DIRT_DARK : speck(x, y, 7, 13) ? DIRT_LIGHT : DIRT;
      // The grass edge is 3 or 4 pixels deep depending on this bit. On a 16-pixel tile the right
      // edge starts at x = 13 when wob is 0 and at x = 12 when it is 1.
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
  // An item with neither "shore" nor "corner" keeps dist at 99 and is open water throughout; the
  // "lily" and "water_sheet" painters rely on this by passing only a frame.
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
        // Land in an inner corner is a quarter disc centred on the tile's outer corner, half a
        // pixel beyond the corner pixel's centre. Taking off 1.5 stretches the bands: grass (dist
        // < 2.5) reaches 4 pixels from the corner. Any letter but 'l' means right, and any but 'u'
        // means down.
        const double cx = corner[1] == 'l' ? -0.5 : r.w - 0.5, cy = corner[0] == 'u' ? -0.5 : r.h - 0.5;
        dist = std::min(dist, std::hypot(x - cx, y - cy) - 1.5 - wob);
      }
      const int wave = (frame + (x + y) / 4) % 4;  // the foam breathes in and out
      const double foam_at = 4.5 + (wave == 1 || wave == 2 ? 0.7 : 0.0);
      Rgba c = WATER;
      // With land above and no wobble, rows 0 to 2 are grass, 3 and 4 sand, row 5 is foam while
      // foam_at is 5.2 and shallow water while it is 4.5, rows 6 and 7 are shallow and the rest is
      // open water. The tests must stay in rising order of distance.
      if (dist < 2.5) {
        c = speck(x, y, 3, 9) ? GRASS_DARK : GRASS;
      } else if (dist < 4.2) {
        c = speck(x, y, 4, 6) ? sand_dark : sand;
      } else if (dist < foam_at) {
        c = foam;
      } else if (dist < 7.5) {
        c = shallow;
      } else {
        // Open water: diagonal ripples that drift a pixel a frame; their period divides the
        // tile, so neighbouring tiles join without a seam.
        const int u = (x + 2 * y + frame * 2) % 16, v = (y + frame) % 4;
        // Both u and v depend on y + frame, so the next frame shows the same ripples one pixel
        // higher. The dark flecks use x + frame and drift left instead.
        if (u == 0 && v == 1) c = WATER_LIGHT;
        else if (u == 8 && v == 3) c = WATER_LIGHT;
        else if (speck(x + frame, y, 19, 29)) c = WATER_DARK;
      }
      img.set(r.x + x, r.y + y, c);
    }
}

// The upper half of an ellipse standing on y = cy (roofs, domes).
void half_dome(Image& im, double cx, double cy, double rx, double ry, Rgba c) {
  // Walks 24 equal steps from the left end (cx - rx, cy) over the top (cx, cy - ry) at i = 12 to
  // the right end; closing the polygon draws the flat base.
  std::vector<Pt> pts;
  for (int i = 0; i <= 24; ++i) {
    const double a = 3.14159265358979 * i / 24;
    pts.push_back({cx - rx * std::cos(a), cy - ry * std::sin(a)});
  }
  polygon(im, pts, c);
}

// A crown of leaves: the union of round lobes, lit from the upper left, with leaf clusters
// marked in a lighter and a darker tone, so the crown reads as foliage and not as one disc.
struct Lobe {
  double x, y, r;
};

// Works in two passes: first the bounding box of the lobes, which gives the middle and half-size
// of the whole crown, then a test of each canvas pixel against the lobes. The half-sizes are kept
// at 1 or more so that u and v never divide by zero. Pixels outside the lobes are left alone, so a
// trunk drawn earlier shows below the leaves.
void crown(Image& im, const std::vector<Lobe>& lobes, Rgba c, uint32_t salt) {
  double minx = 1e9, maxx = -1e9, miny = 1e9, maxy = -1e9;
  for (const Lobe& l : lobes) {
    minx = std::min(minx, l.x - l.r), maxx = std::max(maxx, l.x + l.r);
    miny = std::min(miny, l.y - l.r), maxy = std::max(maxy, l.y + l.r);
  }
  const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2;
  const double hw = std::max(1.0, (maxx - minx) / 2), hh = std::max(1.0, (maxy - miny) / 2);
  const Rgba light = shade(c, 0.22), dark = shade(c, -0.25), deep = shade(c, -0.42);
  for (int y = 0; y < im.height(); ++y)
    for (int x = 0; x < im.width(); ++x) {
      const double px = x + 0.5, py = y + 0.5;
      const Lobe* in = nullptr;
      // The last lobe that holds the pixel wins, so lobes later in the list look as if they stand
      // in front.
      for (const Lobe& l : lobes)
        if ((px - l.x) * (px - l.x) + (py - l.y) * (py - l.y) <= l.r * l.r) in = &l;
      if (!in) continue;
      // Light by where the pixel sits in the whole crown and in its own lobe.
      const double u = (px - cx) / hw, v = (py - cy) / hh;
      const double lu = (px - in->x) / in->r, lv = (py - in->y) / in->r;
      // The vertical part weighs more than the horizontal, and y grows downward. At the bottom
      // middle of both crown and lobe (v = lv = 1, u = lu = 0) t is 0.48 + 0.40 = 0.88, hence
      // deep; at the top middle it is -0.88, hence light; at the centre it is 0 and the leaf
      // colour stays.
      const double t = (u * 0.5 + v * 0.8) * 0.6 + (lu * 0.5 + lv * 0.8) * 0.5;
      Rgba col = t > 0.55 ? deep : t > 0.2 ? dark : t < -0.45 ? light : c;
      const uint32_t h = hash_triple(x, y, static_cast<int>(salt));
      if (h % 11 == 0 && col == c) col = light;
      if (h % 13 == 0 && col == dark) col = deep;
      im.set(x, y, col);
    }
}

void trunk(Image& im, double x, double top, double bottom, double w, Rgba wood) {
  block(im, x - w / 2, top, w, bottom - top, wood);
  // Roots flaring at the foot.
  polygon(im, {{x - w / 2 - 1.5, bottom}, {x - w / 2, bottom - 3}, {x + w / 2, bottom - 3}, {x + w / 2 + 1.5, bottom}},
          shade(wood, -0.1), false);
  for (double yy = top + 2; yy < bottom - 3; yy += 4) im.set(static_cast<int>(x - w / 4), static_cast<int>(yy), shade(wood, -0.3));
}

// Trees by shape: "round", "cherry", "birch", "oak", "broad", "willow".
void tree(Image& im, double w, double h, Rgba leaf, Rgba blossom, bool blossoms, const std::string& shape,
          uint32_t salt) {
  // Positions and radii are mostly shares of w and h, so one recipe serves several sizes. Birch,
  // willow and broad return early and take no blossom; cherry, oak and any other name, "round"
  // included, share the ending that draws blossoms. The trunk goes in first so that the crown
  // covers its top.
  const double cx = w / 2;
  if (shape == "birch") {
    // Slender pale trunk with dark marks, a tall crown in two lobes.
    block(im, cx - 1.5, h * 0.45, 3, h * 0.55 - 1, hex(0xeeeadd));
    for (double y = h * 0.5; y < h - 3; y += 3.5) im.set(static_cast<int>(cx - 1), static_cast<int>(y), hex(0x3b3b3b));
    crown(im, {{cx, h * 0.22, w * 0.3}, {cx - w * 0.12, h * 0.38, w * 0.26}, {cx + w * 0.14, h * 0.42, w * 0.24}, {cx, h * 0.5, w * 0.2}},
          leaf, salt);
    return;
  }
  if (shape == "willow") {
    trunk(im, cx, h * 0.4, h - 1, std::max(3.0, w * 0.12), WOOD);
    crown(im, {{cx, h * 0.25, w * 0.3}, {cx - w * 0.2, h * 0.32, w * 0.22}, {cx + w * 0.2, h * 0.32, w * 0.22}}, leaf, salt);
    // Hanging strands.
    for (int i = 0; i < 9; ++i) {
      const double x = cx - w * 0.4 + i * w * 0.1;
      line(im, x, h * 0.35, x + (i % 2 ? 0.5 : -0.5), h * (0.62 + 0.05 * (i % 3)), shade(leaf, -0.15));
    }
    return;
  }
  if (shape == "broad") {
    // A wide flat-topped crown on a forked trunk.
    const double tw = std::max(3.0, w * 0.1);
    trunk(im, cx, h * 0.45, h - 1, tw, WOOD);
    line(im, cx, h * 0.55, cx - w * 0.22, h * 0.32, WOOD);
    line(im, cx + 1, h * 0.55, cx + w * 0.22, h * 0.3, WOOD);
    crown(im, {{cx - w * 0.3, h * 0.3, w * 0.17}, {cx - w * 0.1, h * 0.22, w * 0.2}, {cx + w * 0.12, h * 0.22, w * 0.2},
               {cx + w * 0.32, h * 0.3, w * 0.16}, {cx, h * 0.34, w * 0.18}},
          leaf, salt);
    return;
  }
  const bool oak = shape == "oak";
  const double tw = std::max(3.0, w * (oak ? 0.16 : 0.14));
  trunk(im, cx, h * 0.5, h - 1, tw, shape == "cherry" ? hex(0x6e4a3a) : WOOD);
  std::vector<Lobe> lobes;
  if (oak)
    lobes = {{cx - w * 0.28, h * 0.4, w * 0.2}, {cx + w * 0.28, h * 0.4, w * 0.2}, {cx - w * 0.14, h * 0.22, w * 0.22},
             {cx + w * 0.16, h * 0.2, w * 0.22}, {cx, h * 0.38, w * 0.24}, {cx - w * 0.02, h * 0.12, w * 0.16}};
  else if (shape == "cherry")
    lobes = {{cx - w * 0.22, h * 0.36, w * 0.24}, {cx + w * 0.22, h * 0.34, w * 0.24}, {cx, h * 0.22, w * 0.28},
             {cx, h * 0.42, w * 0.22}};
  else
    lobes = {{cx, h * 0.22, w * 0.3}, {cx - w * 0.2, h * 0.4, w * 0.26}, {cx + w * 0.2, h * 0.38, w * 0.26},
             {cx, h * 0.46, w * 0.24}};
  crown(im, lobes, leaf, salt);
  if (blossoms)
    for (int i = 0; i < 14; ++i) {
      // One hash gives both coordinates: for hh = 1234 the last two digits, 34, put bx at 0.15 w +
      // 0.34 * 0.7 w, and the next two, 12, put by at 0.1 h + 0.12 * 0.42 h. The same salt gives
      // the same blossoms.
      const uint32_t hh = hash_pair(static_cast<int>(salt), i);
      const double bx = w * 0.15 + (hh % 100) / 100.0 * w * 0.7;
      const double by = h * 0.1 + ((hh / 100) % 100) / 100.0 * h * 0.42;
      // Transparent pixels are skipped, so fewer than 14 blossoms may appear, but none is started
      // off the tree.
      if (im.get(static_cast<int>(bx), static_cast<int>(by)).a == 0) continue;
      dot(im, bx, by, blossom);
      if (i % 3 == 0) dot(im, bx + 1, by, blossom);
    }
  if (shape == "round" || oak) {
    // A few fruit or acorns catch the eye.
    for (int i = 0; i < 3 && !blossoms && oak; ++i)
      dot(im, cx - w * 0.2 + i * w * 0.2, h * (0.34 + 0.06 * (i % 2)), shade(leaf, -0.5));
  }
}

// A conifer in jagged tiers; "twisted" leans its trunk and shifts each tier with the wind.
void pine(Image& im, double w, double h, Rgba c, bool twisted) {
  const double cx = w / 2;
  const int tiers = 4;
  if (twisted) {
    // Six short blocks overlap a little, 0.08 h + 1 high at steps of 0.075 h, and slide from 2
    // pixels right of the middle to 2 pixels left, which gives a leaning trunk without gaps.
    for (int i = 0; i < 6; ++i) {
      const double y0 = h * (0.55 + 0.075 * i), x0 = cx + (5 - i) * 0.8 - 2;
      block(im, x0 - 1.5, y0, 3.5, h * 0.08 + 1, WOOD, false);
    }
  } else {
    block(im, cx - 2, h * 0.75, 4, h * 0.25 - 1, WOOD);
  }
  for (int i = 0; i < tiers; ++i) {
    // Tier 0 runs from 0.02 h to 0.30 h and tier 1 starts at 0.19 h, so neighbours overlap by 0.11
    // h. Painting from the top down lets each wider tier lie over the hem of the one above.
    const double top = h * (0.02 + 0.17 * i), bot = h * (0.3 + 0.17 * i);
    const double half = w * (0.2 + 0.09 * i);
    const double sway = twisted ? (i * 1.6 - 2.5) : 0;
    const Rgba tier = shade(c, -0.06 * i);
    std::vector<Pt> pts{{cx + sway, top}};
    // Jagged lower edge: three teeth per tier.
    pts.push_back({cx + sway + half, bot});
    pts.push_back({cx + sway + half * 0.5, bot - 2});
    pts.push_back({cx + sway + half * 0.15, bot + 0.5});
    pts.push_back({cx + sway - half * 0.2, bot - 2});
    pts.push_back({cx + sway - half * 0.55, bot + 0.5});
    pts.push_back({cx + sway - half * 0.75, bot - 1.5});
    pts.push_back({cx + sway - half, bot});
    polygon(im, pts, tier);
    line(im, cx + sway - half * 0.4, bot - 3, cx + sway, top + 3, shade(tier, 0.2));
  }
}

// Each tree gets its own canvas and outline before it is pasted, so an ink line still separates
// leaves that overlap; an outline around the finished group alone would miss those edges.
void grove(Image& im, double w, double h, Rgba c, bool conifer, Rgba blossom, bool blossoms,
           const std::string& shape) {
  // Three trees: two behind, one in front, each a little different, all within the region.
  for (int i = 0; i < 3; ++i) {
    // The boxes end exactly at the region's edge: the second at 0.45 w + 0.55 w = w, the front one
    // at 0.3 h + 0.7 h = h. Change an offset and its size together.
    const double x0 = i == 0 ? 0 : i == 1 ? w * 0.45 : w * 0.2;
    const double y0 = i == 2 ? h * 0.3 : i == 1 ? h * 0.05 : 0;
    const double tw = w * 0.55, th = h * (i == 1 ? 0.66 : 0.7);
    Image t(static_cast<int>(tw), static_cast<int>(th));
    if (conifer)
      pine(t, tw, th, shade(c, -0.08 * i), i == 1);
    else
      tree(t, tw, th, shade(c, -0.08 * i), blossom, blossoms, i == 1 && shape == "round" ? "oak" : shape,
           static_cast<uint32_t>(i * 7 + 3));
    t.outline(ink());
    im.paste(t, static_cast<int>(x0), static_cast<int>(y0));
  }
}

void window(Image& im, double x, double y, double w, double h, bool round_top = false) {
  // A round top is a disc of radius w / 2 with the rectangle starting at its middle, w / 2 lower.
  // The pane repeats the frame's shape one pixel smaller, which leaves a one-pixel wooden rim, and
  // the glazing bars and the glint go on top.
  if (round_top) ellipse(im, x + w / 2, y + w / 2, w / 2, w / 2, WOOD_DARK, false);
  block(im, x, y + (round_top ? w / 2 : 0), w, h - (round_top ? w / 2 : 0), WOOD_DARK, false);
  if (round_top) ellipse(im, x + w / 2, y + w / 2, w / 2 - 1, w / 2 - 1, hex(0x9fd8f0), false);
  block(im, x + 1, y + (round_top ? w / 2 : 1), w - 2, h - (round_top ? w / 2 : 2), hex(0x9fd8f0), false);
  line(im, x + w / 2, y + 1, x + w / 2, y + h - 2, WOOD_DARK);
  line(im, x + 1, y + h / 2, x + w - 2, y + h / 2, WOOD_DARK);
  im.set(static_cast<int>(x + 1), static_cast<int>(y + (round_top ? w / 2 : 1)), rgb(1, 1, 1));
}

void door(Image& im, double w, double h, Rgba c, bool arched) {
  // The door is 14 x 25 pixels whatever the size of the house, centred, with its foot on the
  // bottom rows. House styles draw it last, so no wall, timber or window covers it.
  const double x = w / 2 - 7, y = h - 25;
  if (arched) ellipse(im, w / 2, y + 6, 7, 6, c);
  block(im, x, y + (arched ? 6 : 0), 14, 25 - (arched ? 6 : 0) - 1, c);
  line(im, w / 2, y + 3, w / 2, h - 2, shade(c, -0.3));
  dot(im, w / 2 + 4, h - 13, hex(0xf2d16b));
  block(im, x - 2, h - 2, 18, 1.5, STONE_DARK, false);  // the step
}

// Roof tiles or shingles: rows of darker lines across a roof shape already drawn.
void shingles(Image& im, double x0, double x1, double y0, double y1, Rgba roof, double step) {
  // Darkens whatever is already painted between the limits, ink lines excepted, and not just the
  // roof. Call it after the roof shape and before the windows or dormers that sit on it. With y0 =
  // 4 and step = 5 the rows are 9, 14, 19 and so on, below y1.
  for (double y = y0 + step; y < y1; y += step)
    for (int x = static_cast<int>(x0); x < x1; ++x)
      if (im.get(x, static_cast<int>(y)).a && im.get(x, static_cast<int>(y)) != ink())
        im.set(x, static_cast<int>(y), shade(roof, -0.22));
}

// Houses by style, each its own outline: "cottage", "timber", "farm", "shop", "round",
// "tower", "cabin". The door stands at the middle of the foot line.
void house(Image& im, double w, double h, Rgba wall, Rgba roof, const std::string& style) {
  // The 4 pixels left free on each side give the eaves room to overhang. Each named style returns
  // when done; an unknown name falls through to the cottage at the end. A roof is drawn after the
  // wall it sits on, so it covers the top of that wall.
  const double L = 4, R = w - 4;  // the footprint the collision box covers
  if (style == "timber") {
    // Two storeys, half-timbered, a tall gable facing the street.
    block(im, L + 4, h * 0.32, R - L - 8, h * 0.68 - 1, wall);
    for (double x = L + 4; x < R - 4; x += 14) block(im, x, h * 0.32, 2, h * 0.68 - 1, WOOD_DARK, false);
    block(im, L + 4, h * 0.62, R - L - 8, 2, WOOD_DARK, false);
    polygon(im, {{w / 2, 3}, {R + 1, h * 0.36}, {L - 1, h * 0.36}}, roof);
    shingles(im, L, R, 3, h * 0.36, roof, 5);
    window(im, w / 2 - 6, h * 0.18, 12, 10, true);
    window(im, L + 10, h * 0.4, 12, 11);
    window(im, R - 22, h * 0.4, 12, 11);
    window(im, L + 10, h * 0.7, 12, 11);
    window(im, R - 22, h * 0.7, 12, 11);
    door(im, w, h, WOOD_DARK, false);
    return;
  }
  if (style == "farm") {
    // Low and wide under a big hipped roof, with a chimney and a round attic window.
    block(im, L + 2, h * 0.5, R - L - 4, h * 0.5 - 1, wall);
    polygon(im, {{L + 18, h * 0.12}, {R - 18, h * 0.12}, {R + 2, h * 0.54}, {L - 2, h * 0.54}}, roof);
    shingles(im, L, R, h * 0.12, h * 0.54, roof, 6);
    block(im, R - 28, h * 0.02, 8, h * 0.14, STONE_DARK);
    ellipse(im, w / 2, h * 0.34, 5, 5, WOOD_DARK, false);
    ellipse(im, w / 2, h * 0.34, 3.5, 3.5, hex(0x9fd8f0), false);
    window(im, L + 8, h - 36, 14, 12);
    window(im, R - 22, h - 36, 14, 12);
    // Flower boxes.
    for (double x : {L + 8.0, R - 22.0}) {
      block(im, x - 1, h - 23, 16, 3, WOOD, false);
      for (int i = 0; i < 4; ++i) dot(im, x + 1 + i * 4, h - 24, i % 2 ? hex(0xf06a6a) : hex(0xf6d23c));
    }
    door(im, w, h, WOOD_DARK, true);
    return;
  }
  if (style == "shop") {
    // A flat front with a sign board, a striped awning and a wide display window.
    block(im, L + 2, h * 0.22, R - L - 4, h * 0.78 - 1, wall);
    block(im, L, h * 0.14, R - L, h * 0.1, roof);
    block(im, w / 2 - 22, h * 0.27, 44, 11, WOOD, false);
    im.frame({static_cast<int>(w / 2 - 22), static_cast<int>(h * 0.27), 44, 11}, WOOD_DARK);
    // A coin on the sign.
    ellipse(im, w / 2, h * 0.27 + 5.5, 3.5, 3.5, hex(0xf2c24a), false);
    // Eight stripes of 11 pixels make 88, which equals the wall's width, w - 12, when the region
    // is 100 wide. For another width, change the count or the stripe.
    for (int i = 0; i < 8; ++i)
      polygon(im, {{L + 2 + i * 11.0, h * 0.42}, {L + 13 + i * 11.0, h * 0.42}, {L + 13 + i * 11.0, h * 0.5}, {L + 7.5 + i * 11.0, h * 0.53},
                   {L + 2 + i * 11.0, h * 0.5}},
              i % 2 ? hex(0xf2efe6) : roof, false);
    block(im, L + 6, h * 0.56, 26, 24, WOOD_DARK, false);
    block(im, L + 8, h * 0.56 + 2, 22, 20, hex(0x9fd8f0), false);
    for (int i = 0; i < 3; ++i) ellipse(im, L + 13 + i * 6, h * 0.56 + 19, 2.2, 2.2, i == 1 ? hex(0xe0463c) : hex(0xf0a830), false);
    block(im, R - 32, h * 0.56, 26, 24, WOOD_DARK, false);
    block(im, R - 30, h * 0.56 + 2, 22, 20, hex(0x9fd8f0), false);
    door(im, w, h, hex(0x4f86c6), false);
    return;
  }
  if (style == "round") {
    // A round cottage under a thatched dome.
    ellipse(im, w / 2, h * 0.72, (R - L) / 2, h * 0.3, wall);
    block(im, L + 2, h * 0.62, R - L - 4, h * 0.38 - 1, wall);
    half_dome(im, w / 2, h * 0.56, (R - L) / 2 + 3, h * 0.5, roof);
    for (int i = 0; i < 5; ++i) line(im, w / 2, h * 0.1, L + 6 + i * (R - L - 12) / 4, h * 0.55, shade(roof, -0.2));
    ellipse(im, w / 2, h * 0.08, 3, 2.5, shade(roof, 0.2));
    window(im, L + 10, h - 36, 12, 12, true);
    window(im, R - 22, h - 36, 12, 12, true);
    door(im, w, h, WOOD_DARK, true);
    return;
  }
  if (style == "tower") {
    // Stone walls in courses, a round tower on the left under a pointed cap.
    block(im, L + 20, h * 0.4, R - L - 20, h * 0.6 - 1, wall);
    // Courses are 6 pixels high, so y % 12 falls in the other half on each new row and the marks
    // shift by 5, half their spacing of 10: the joints alternate like laid stone.
    for (double y = h * 0.4 + 5; y < h - 2; y += 6)
      for (double x = L + 20 + (static_cast<int>(y) % 12 < 6 ? 0 : 5); x < R; x += 10) block(im, x, y, 1, 1, shade(wall, -0.25), false);
    polygon(im, {{L + 18, h * 0.42}, {w * 0.66, h * 0.18}, {R + 2, h * 0.42}}, roof);
    // Drawn after the main wall and its gable, so the tower stands in front of their left end.
    block(im, L, h * 0.3, 26, h * 0.7 - 1, shade(wall, -0.05));
    polygon(im, {{L - 2, h * 0.31}, {L + 13, 1}, {L + 28, h * 0.31}}, roof);
    shingles(im, L - 2, L + 28, 1, h * 0.31, roof, 5);
    window(im, L + 8, h * 0.4, 10, 14, true);
    window(im, L + 8, h * 0.68, 10, 14, true);
    window(im, R - 20, h * 0.5, 12, 12);
    door(im, w, h, WOOD_DARK, true);
    return;
  }
  if (style == "cabin") {
    // Logs laid across, a steep A-frame roof and a porch on posts.
    block(im, L + 4, h * 0.45, R - L - 8, h * 0.55 - 1, wall);
    for (double y = h * 0.45 + 4; y < h - 2; y += 5) line(im, L + 4, y, R - 5, y, shade(wall, -0.3));
    for (double y = h * 0.45 + 2; y < h - 2; y += 5) {
      ellipse(im, L + 4, y, 2, 2, shade(wall, 0.15), false);
      ellipse(im, R - 5, y, 2, 2, shade(wall, 0.15), false);
    }
    polygon(im, {{w / 2, 0}, {R + 3, h * 0.5}, {w / 2, h * 0.42}, {L - 3, h * 0.5}}, roof);
    shingles(im, L, R, 0, h * 0.5, roof, 4);
    window(im, w / 2 - 5, h * 0.22, 10, 9);
    window(im, L + 10, h - 34, 13, 12);
    window(im, R - 23, h - 34, 13, 12);
    door(im, w, h, WOOD_DARK, false);
    return;
  }
  // cottage: a steep gable, a chimney, a dormer.
  block(im, L + 6, h * 0.45, R - L - 12, h * 0.55 - 1, wall);
  // The chimney comes before the roof, which then covers its foot; the dormer comes after the
  // shingles so their lines do not cross it.
  block(im, R - 26, h * 0.08, 8, h * 0.25, hex(0xa8584a));
  polygon(im, {{w / 2, 4}, {R + 2, h * 0.5}, {L - 2, h * 0.5}}, roof);
  shingles(im, L, R, 4, h * 0.5, roof, 5);
  polygon(im, {{w / 2 - 9, h * 0.34}, {w / 2, h * 0.22}, {w / 2 + 9, h * 0.34}}, shade(roof, -0.15));
  block(im, w / 2 - 7, h * 0.34, 14, 10, wall);
  window(im, w / 2 - 5, h * 0.34 + 1, 10, 8);
  window(im, L + 12, h - 38, 14, 12);
  window(im, R - 26, h - 38, 14, 12);
  door(im, w, h, WOOD_DARK, false);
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
  // The outline is made here from the darkened first petal colour, since the painter calls
  // in_region without one. It has to come last so that it goes round stem and bloom together.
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

// Growth depends on the stage, 0 to 4. Stage 0 shows two seeds and stops; later stages draw three
// leaves whose tips climb with the stage; the produce appears at stage 4, with a small green
// pumpkin one stage earlier. A kind not named here grows plain leaves and no produce.
void crop(Image& im, double w, double h, const std::string& kind, int stage) {
  const Rgba leaf = kind == "kale" ? hex(0x3e8e5a) : hex(0x4caa3c);
  ellipse(im, w / 2, h - 2.5, 6, 1.8, DIRT_DARK, false);
  if (stage == 0) {
    dot(im, w / 2 - 2, h - 4, hex(0xf2e6c8));
    dot(im, w / 2 + 1, h - 3, hex(0xf2e6c8));
    return;
  }
  const double grow = stage / 4.0;
  // In a region 16 high, top is 9.5 at stage 1 and 2 at stage 4, while the side leaves spread from
  // 1.75 to 4 pixels.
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

// Maps the "draw" names of the table to painters with one signature. A painter that reads colours
// from its item captures c by copy, because c is a local that is gone once this function returns.
// To add a drawing, add an entry here; items and fill pieces then find it by name.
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
  // A second colour in the item is what turns blossoms on. The salt is a hash of "kind", so trees
  // of one kind share the same pattern of leaf clusters.
  p["tree"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      tree(im, w, h, c(it, 0, LEAF), c(it, 1, rgb(1, 0.75, 0.85)),
           it.contains("colors") && it["colors"].size() > 1, read_text(it, "shape", "round"),
           hash_text(read_text(it, "kind")));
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
            it.contains("colors") && it["colors"].size() > 1, read_text(it, "shape", "round"));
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
        // With 5 blades x runs from 0.2 w to 0.8 w in steps of 0.15 w. The max keeps a single
        // blade from dividing by zero; it then stands at 0.2 w.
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
  p["mushroom"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      const Rgba cap = c(it, 0, hex(0xd9423a));
      const int n = static_cast<int>(read_int(it, "count", 1, 1, 3));
      for (int i = 0; i < n; ++i) {
        // One mushroom stands in the middle; three stand at 0.3, 0.5 and 0.7 of the width. The
        // test for n == 1 also avoids a division by zero. The first is full size and the others
        // are 0.7 of it.
        const double x = w * (n == 1 ? 0.5 : 0.3 + 0.4 * i / (n - 1)), s = i == 0 ? 1.0 : 0.7;
        block(im, x - 1.5 * s, h - 6 * s - 1, 3 * s, 6 * s, hex(0xf2ead8));
        ellipse(im, x, h - 6 * s - 1, 4.5 * s, 3.2 * s, cap);
        dot(im, x - 1.5 * s, h - 7.5 * s - 1, rgb(1, 1, 0.95));
      }
    });
  };
  p["log"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, true, [&](Image& im, double w, double h) {
      block(im, 2, h * 0.45, w - 5, h * 0.45, WOOD);
      line(im, 3, h * 0.62, w - 5, h * 0.62, WOOD_DARK);
      ellipse(im, w - 3.5, h * 0.67, 2.2, h * 0.23, hex(0xd9b07a), false);
      dot(im, w - 3.5, h * 0.67, hex(0xb88a55));
      ellipse(im, w * 0.35, h * 0.45, 2.5, 1.2, hex(0x5cae3a), false);
    });
  };
  p["fern"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      const Rgba g = c(it, 0, hex(0x3f8f34));
      for (int i = -2; i <= 2; ++i) {
        const double tx = w / 2 + i * 2.6, ty = h * (0.25 + 0.08 * std::abs(i));
        line(im, w / 2, h - 1, tx, ty, i % 2 ? g : shade(g, 0.2));
        dot(im, tx + (i < 0 ? -1 : 1), ty + 2, g);
      }
      im.outline(shade(g, -0.55));
    });
  };
  p["reeds"] = [](Image& img, Rect r, const Json&) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      for (int i = 0; i < 4; ++i) {
        const double x = w * (0.25 + 0.17 * i);
        line(im, x, h - 1, x + (i % 2 ? 1 : -1), h * (0.2 + 0.1 * (i % 2)), hex(0x6a9a3a));
        if (i % 2 == 0) block(im, x - 1, h * (0.2 + 0.1 * (i % 2)) - 1, 2, 4, hex(0x8a5a32), false);
      }
      im.outline(hex(0x2a3a1a));
    });
  };
  p["lily"] = [](Image& img, Rect r, const Json& it) {
    // The water is painted straight into the sheet first and the pad pasted over it. Copying only
    // the frame keeps shore and corner at their defaults, so the tile is open water in step with
    // its neighbours.
    Json open = Json::object();
    open["frame"] = read_int(it, "frame", 0, 0, 3);
    water_tile(img, r, open);
    in_region(img, r, false, [&](Image& im, double w, double h) {
      ellipse(im, w * 0.45, h * 0.55, 4.5, 3.2, hex(0x4caa3c));
      polygon(im, {{w * 0.45, h * 0.55}, {w * 0.45 + 5, h * 0.42}, {w * 0.45 + 5, h * 0.66}}, WATER, false);
      if (read_bool(it, "flower", false)) ellipse(im, w * 0.4, h * 0.48, 1.6, 1.4, hex(0xf7b6d2), false);
      im.outline(hex(0x1f4a22));
    });
  };
  p["sand_tile"] = [](Image& img, Rect r, const Json& it) {
    const int v = static_cast<int>(read_int(it, "variant", 0, 0, 9));
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        Rgba col = hex(0xe8d49a);
        if (speck(x, y, 40 + v, 7)) col = hex(0xcdb57a);
        if (speck(x, y, 50 + v, 19)) col = hex(0xf6e8bc);
        img.set(r.x + x, r.y + y, col);
      }
    if (v % 3 == 1) img.set(r.x + 5, r.y + 9, hex(0xf2efe6)), img.set(r.x + 6, r.y + 9, hex(0xf0a0a0));
  };
  p["stone_tile"] = [](Image& img, Rect r, const Json& it) {
    // Paving slabs with dark joints, offset every other row.
    const int v = static_cast<int>(read_int(it, "variant", 0, 0, 9));
    for (int y = 0; y < r.h; ++y)
      for (int x = 0; x < r.w; ++x) {
        // Slabs are 8 x 8 with the joint in their last row and column: in row 0 the upright joints
        // fall at x = 7 and 15, in row 1 at x = 3 and 11. On a 16-pixel tile the joints repeat
        // without a break.
        const int row = y / 8, off = row % 2 ? 4 : 0;
        const bool joint = y % 8 == 7 || (x + off) % 8 == 7;
        Rgba col = joint ? STONE_DARK : (speck(x, y, 60 + v, 9) ? shade(STONE, 0.12) : STONE);
        if (!joint && speck(x / 8, row, 70 + v, 3)) col = shade(col, -0.06);
        img.set(r.x + x, r.y + y, col);
      }
  };
  p["leaves"] = [c](Image& img, Rect r, const Json& it) {
    in_region(img, r, false, [&](Image& im, double w, double h) {
      const Rgba a = c(it, 0, hex(0xe3843a)), b = c(it, 1, hex(0xe8c23f));
      for (int i = 0; i < 6; ++i) {
        const uint32_t hh = hash_pair(i, static_cast<int>(read_int(it, "variant", 0, 0, 9)));
        // x falls in 3 to 12 and y in 4 to 12, fixed ranges that suit a 16 x 16 region and are why
        // w and h go unused.
        const double x = 3 + (hh % 10), y = 4 + ((hh / 10) % 9);
        ellipse(im, x, y, 1.8, 1.1, i % 2 ? a : b, false);
      }
      im.outline(shade(a, -0.5));
      (void)w, (void)h;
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
      // An explicit "style" wins; without one, a true "shop" flag gives the shop front and
      // anything else a cottage.
      house(im, w, h, c(it, 0, hex(0xf2e2c4)), c(it, 1, hex(0xd9734a)),
            read_text(it, "style", read_bool(it, "shop", false) ? "shop" : "cottage"));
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
      // Colours go by position: 0 for leaves, 1 for the pot, 2 for flowers, which appear only when
      // a third colour is listed.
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
    // Frames 0 to 10 fall: the streak starts 4 pixels down and ends with its lower tip at h - 14.
    // Frames 11 to 14 splash, with k from 1 to 4.
    if (f < 11) {
      const double y = 4 + f * (r.h - 30) / 10.0;
      line(img, r.x + r.w / 2.0 + 1, r.y + y, r.x + r.w / 2.0 - 1, r.y + y + 12, drop);
    } else {
      const int k = f - 10;
      const double cy = r.y + r.h - 4;
      // The ring widens from 5 to 14 pixels in radius while its opacity drops from 0.4 to 0.1. It
      // is drawn straight into the sheet, so the region has to be at least 28 pixels wide to hold
      // it.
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
    // Layers go from back to front. The first fill stays visible as the rim, the wall ends at row
    // 47 where the floor begins, and the strip at row 44 covers the wall's last 3 rows. The floor,
    // dresser and doormat have fixed offsets that do not scale with the region.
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
        // Columns at x = 0 and 16 show frame 0, 32 and 48 frame 1, and so on, starting again at
        // 128. water_tile writes a full 16 x 16 tile each time, so the region's sides must be
        // multiples of 16.
        Json frame = Json::object();
        frame["frame"] = (x / 32) % 4;
        water_tile(img, {r.x + x, r.y + y, 16, 16}, frame);
      }
  };
  return p;
}

// The rest of a sheet: every 16 x 16 cell that no region touches is filled. "fill" is a list of
// rows, each a list of pieces; sheet row r takes fill row r (round again), its pieces in turn
// across the row, so the sheet reads as an ordered tileset around the pieces the game cuts.
void fill_free_cells(Image& img, const Json& sheet) {
  const Json& fill = read_list(sheet, "fill");
  if (fill.empty()) return;
  // These rectangles are read with the same defaults and limits as in write_world_sheets; if the
  // two differ, a fill tile could land on a painted item. An item without four numbers is neither
  // painted there nor reserved here.
  std::vector<Rect> used;
  for (const Json& item : read_list(sheet, "items")) {
    const Json& rc = read_list(item, "rect");
    if (rc.size() == 4)
      used.push_back({static_cast<int>(to_int(rc[0], 0, 0, 4096)), static_cast<int>(to_int(rc[1], 0, 0, 4096)),
                      static_cast<int>(to_int(rc[2], 1, 1, 4096)), static_cast<int>(to_int(rc[3], 1, 1, 4096))});
  }
  // Only whole cells are filled: in an image 40 pixels high the last 8 rows stay as they are.
  for (int y = 0, row = 0; y + 16 <= img.height(); y += 16, ++row) {
    const Json& pieces = read_list(fill[static_cast<size_t>(row) % fill.size()], "pieces");
    if (pieces.empty()) continue;
    // col counts occupied cells too, so a piece keeps its column: with pieces A and B, column 2
    // gets A even when column 1 is taken.
    for (int x = 0, col = 0; x + 16 <= img.width(); x += 16, ++col) {
      bool free = true;
      // Ranges are half-open, so a rectangle that starts at x = 16 leaves the cell from 0 to 15
      // free, while an overlap of a single pixel takes the whole cell.
      for (const Rect& u : used)
        if (x < u.x + u.w && u.x < x + 16 && y < u.y + u.h && u.y < y + 16) free = false;
      if (!free) continue;
      const Json& piece = pieces[static_cast<size_t>(col) % pieces.size()];
      // An unknown name leaves the cell empty and, unlike for items, reports nothing.
      const auto it = painters().find(read_text(piece, "draw"));
      if (it != painters().end()) it->second(img, {x, y, 16, 16}, piece);
    }
  }
}

}  // namespace

// An index past the end of the list gives def, so an item may list only its first colours; def is
// also handed to parse_hex as its fallback.
Rgba item_colour(const Json& item, size_t i, Rgba def) {
  const Json& list = read_list(item, "colors");
  return i < list.size() ? parse_hex(to_text(list[i]), def) : def;
}

const std::map<std::string, Painter>& painters() {
  // Built once, on the first call, and kept until the program ends, so references and iterators
  // into it stay valid between calls.
  static const std::map<std::string, Painter> table = build_painters();
  return table;
}

// Errors do not stop the run: a bad sheet is reported and the next one taken, a bad item is
// reported and the rest of its sheet still painted and written. Items are painted in the table's
// order, so where two rectangles overlap the later one goes on last.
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
      // Checked before the rectangle is read, since rc[0] to rc[3] need four entries.
      if (rc.size() != 4 || it == painters().end()) {
        out.error(strf("Région de %s mal décrite (%s).", rel.c_str(), draw.c_str()));
        continue;
      }
      const Rect r{
          static_cast<int>(to_int(rc[0], 0, 0, 4096)), static_cast<int>(to_int(rc[1], 0, 0, 4096)),
          static_cast<int>(to_int(rc[2], 1, 1, 4096)), static_cast<int>(to_int(rc[3], 1, 1, 4096))};
      it->second(img, r, item);
    }
    fill_free_cells(img, sheet);
    out.png_preview(rel, img);
  }
}

}  // namespace tolvary::gen
