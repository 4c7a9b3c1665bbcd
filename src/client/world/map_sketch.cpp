/*
 * Draws a map as a grid of grass, dirt, water and forest cells plus a list of props, in the order
 * its builder methods are called. A second grid marks reserved cells, which is how an early step
 * keeps later ones off its ground. Chance comes from two sources: hashes of the cell and the seed,
 * which don't depend on call order, and rng_, which only scatter() draws from and which does.
 * forest_trees(), runs() and dump() read the finished grid without changing it. The same seed text
 * and the same calls therefore give the same map.
 */
#include "client/world/map_sketch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "base/hash.h"

namespace tolvary {

namespace {

constexpr double PI = std::numbers::pi;

// Keeps the low 32 bits, so a sum past the int32 range wraps instead of overflowing: 2147483648
// becomes -2147483648.
int32_t wrap32(int64_t v) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

// atan on [0, 1]: one reduction by pi/6 brings the argument under tan(pi/12), where the
// odd series to z^19 is exact to about 1e-13.
double atan_unit(double a) {
  constexpr double TAN_PI_12 = 0.26794919243112270;
  constexpr double INV_SQRT3 = 0.57735026918962576;
  double offset = 0;
  if (a > TAN_PI_12) {
    // The tangent of a difference: the new value is tan(angle - pi/6). For a = 1 it is about
    // 0.268, whose arctangent pi/12 plus the offset pi/6 gives back pi/4.
    a = (a - INV_SQRT3) / (1.0 + a * INV_SQRT3);
    offset = PI / 6.0;
  }
  const double z2 = a * a;
  double sum = 0;
  // Sums the series from its smallest term inwards, 1 - z2/3 + z2²/5 and so on; (k - 1) / 2 being
  // odd makes a term negative.
  for (int k = 19; k >= 1; k -= 2) {
    const double term = 1.0 / k;
    sum = (((k - 1) / 2) % 2 == 0 ? term : -term) + z2 * sum;
  }
  return offset + a * sum;
}

double dist_to_segment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const double len2 = ab.x * ab.x + ab.y * ab.y;
  double t = 0;
  // Clamping keeps the nearest point on the segment: for p (3, 1) and a segment from (0, 0) to (2,
  // 0), t falls from 1.5 to 1 and the distance is that to the end. A segment of no length skips
  // the division and counts as the point a.
  if (len2 > 0) t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0);
  const Vec2 q{a.x + ab.x * t, a.y + ab.y * t};
  const double dx = p.x - q.x, dy = p.y - q.y;
  return std::sqrt(dx * dx + dy * dy);
}

// A bare cast cuts towards zero and would put -0.5 in cell 0 instead of -1, and about half the map
// has negative coordinates.
int ifloor(double v) {
  return static_cast<int>(std::floor(v));
}
int iceil(double v) {
  return static_cast<int>(std::ceil(v));
}

}  // namespace

// Uses only arithmetic and the series above, so lake and grove outlines don't depend on a math
// library's atan2. Dividing the smaller side by the larger keeps the argument in [0, 1] and the
// divisor off zero, once the origin has been answered. For y = 1, x = -1 the first step gives pi/4
// and the mirror step 3 pi/4.
double det_atan2(double y, double x) {
  if (x == 0 && y == 0) return 0;
  const double ax = std::fabs(x), ay = std::fabs(y);
  double r = ay <= ax ? atan_unit(ay / ax) : PI / 2 - atan_unit(ax / ay);
  if (x < 0) r = PI - r;
  return y < 0 ? -r : r;
}

const std::vector<std::pair<char, std::string>>& MapSketch::LEGEND() {
  static const std::vector<std::pair<char, std::string>> t = {
      {'T', "tree_round"}, {'P', "tree_pine"},   {'C', "tree_cherry"}, {'Y', "tree_yellow"},
      {'O', "big_green"},  {'G', "grove_green"}, {'H', "grove_pine"},  {'b', "bush"},
      {'B', "berry_bush"}, {'K', "big_cherry"},  {'g', "grass"},       {'r', "rock_brown"},
      {'R', "boulders"},   {'s', "stump"},       {'x', "crystal"}};
  return t;
}

const std::vector<std::string>& MapSketch::FLOWERS() {
  static const std::vector<std::string> t = {"flower_sun", "flower_red", "flower_white", "clover"};
  return t;
}

// Weights are relative and needn't add up to anything: "tree_pine" has 5 of 11.6 in "pins", about
// 43 %. The name "mixte" must stay, as forest_trees() falls back on it.
const std::vector<std::pair<std::string, Weights>>& MapSketch::FOREST_STYLES() {
  static const std::vector<std::pair<std::string, Weights>> t = {
      {"pins",
       {{"tree_pine", 5.0},
        {"tree_round", 3.0},
        {"big_green", 2.0},
        {"grove_pine", 1.0},
        {"tree_twisted", 0.6}}},
      {"mixte",
       {{"tree_round", 4.0},
        {"big_green", 3.0},
        {"tree_pine", 2.5},
        {"tree_cherry", 0.7},
        {"tree_light", 1.0},
        {"grove_green", 0.8}}},
      {"clair",
       {{"tree_round", 3.0},
        {"tree_light", 2.0},
        {"tree_yellow", 1.2},
        {"tree_cherry", 1.5},
        {"big_green", 1.5},
        {"big_cherry", 0.6}}},
  };
  return t;
}

const std::vector<std::string>& MapSketch::EDGE_BUSHES() {
  static const std::vector<std::string> t = {"bush", "bush3", "berry_bush", "bush2"};
  return t;
}

// Cell (0, 0) lies in the middle: a 58 by 36 map runs from -29 to 28 and from -18 to 17. reserved_
// takes its length from `cells`, so `cells` has to be declared before it in the class.
MapSketch::MapSketch(Vec2i size_, const std::string& seed_text)
    : size(size_),
      origin{-size_.x / 2, -size_.y / 2},
      cells(size_t(std::max(0, size_.x)) * size_t(std::max(0, size_.y)), GRASS),
      seed(hash_text(seed_text)),
      reserved_(cells.size(), 0),
      rng_(hash_text(seed_text)) {}

std::vector<Vec2i> MapSketch::reserved_cells() const {
  std::vector<Vec2i> out;
  for (int y = origin.y; y < origin.y + size.y; ++y)
    for (int x = origin.x; x < origin.x + size.x; ++x)
      if (reserved_[index({x, y})]) out.push_back({x, y});
  return out;
}

// A value from 0 up to but not including 1, so int(4 * value) stays within 0 to 3. The channel
// shifts the seed, which gives one cell several unrelated draws; two decisions that share a
// channel would move together.
double MapSketch::cell_hash(Vec2i c, int channel) const {
  const int32_t third = wrap32(int64_t(seed) + 7919 * int64_t(channel));
  return double(hash_triple(c.x, c.y, third) % 10007u) / 10007.0;
}

// Blends the hashed values of the two whole numbers around t, giving 0 to 1 with both ends
// possible. The curve f²(3 - 2f) flattens the joins: f = 0.25 becomes about 0.156.
double MapSketch::noise1(double t, int channel) const {
  const double fi = std::floor(t);
  const int32_t i = wrap32(static_cast<int64_t>(fi));
  double f = t - fi;
  const int32_t s = wrap32(seed);
  const double a = double(hash_triple(i, channel, s) % 1000u) / 999.0;
  const double b = double(hash_triple(wrap32(int64_t(i) + 1), channel, s) % 1000u) / 999.0;
  f = f * f * (3.0 - 2.0 * f);
  return a + (b - a) * f;
}

// With weights 3 and 2, r = 0.7 becomes 3.5; taking off 3 leaves 0.5, taking off 2 goes below
// zero, so the second kind wins. The last line catches a rest left by rounding. The result refers
// into the table, which must outlive it.
const std::string& MapSketch::pick(const Weights& table, double r) {
  static const std::string none;
  if (table.empty()) return none;
  double total = 0;
  for (const auto& [kind, w] : table) total += w;
  r *= total;
  for (const auto& [kind, w] : table) {
    r -= w;
    if (r <= 0) return kind;
  }
  return table.front().first;
}

void MapSketch::path(const std::vector<Vec2>& points, double width, double wobble) {
  if (points.empty()) return;
  // 1. The polyline: knots every 3 tiles or so, pushed sideways by the wobble noise.
  std::vector<Vec2> knots;
  for (size_t s = 0; s + 1 < points.size(); ++s) {
    const Vec2 a = points[s], b = points[s + 1];
    const Vec2 ab = b - a;
    const double len = std::sqrt(ab.x * ab.x + ab.y * ab.y);
    // A stretch 7.5 long gets 2 pieces of 3.75, and one shorter than 3 still gets 1.
    const int n = std::max(1, ifloor(len / 3.0));
    const Vec2 dir = len > 0 ? Vec2{ab.x / len, ab.y / len} : Vec2{};
    const Vec2 side{dir.y, -dir.x};
    for (int k = 0; k < n; ++k) {
      double w = 0;
      // The shift stays within plus or minus `wobble`. The very first knot is not moved and the
      // last point is added as given, so a path begins and ends where asked; given points in
      // between do shift.
      if (!knots.empty()) w = (noise1(0.7 * double(knots.size()), 3) - 0.5) * 2.0 * wobble;
      const double t = double(k) / n;
      knots.push_back({a.x + ab.x * t + side.x * w, a.y + ab.y * t + side.y * w});
    }
  }
  knots.push_back(points.back());
  // 2. Every cell whose centre lies within width / 2 of a segment, water excepted.
  const double half = width / 2;
  for (size_t s = 0; s + 1 < knots.size(); ++s) {
    const Vec2 a = knots[s], b = knots[s + 1];
    const double grow = half + 1;
    const int x0 = ifloor(std::min(a.x, b.x) - grow), x1 = iceil(std::max(a.x, b.x) + grow);
    const int y0 = ifloor(std::min(a.y, b.y) - grow), y1 = iceil(std::max(a.y, b.y) + grow);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Vec2i c{x, y};
        // The limit is inclusive: a straight line along y 0.5 with width 2 takes the centres at
        // -0.5, 0.5 and 1.5, three rows. Along y 0 it takes two.
        if (dist_to_segment({x + 0.5, y + 0.5}, a, b) > half || get_cell(c) == WATER) continue;
        set_cell(c, DIRT);
        set_reserved(c, true);
      }
  }
}

void MapSketch::plaza(CellRect r) {
  // From 4 by 4 up the corner cells get no dirt but are still reserved, so a 6 by 4 plaza has 20
  // dirt cells and nothing grows in its corners. A 7 by 3 one is filled whole.
  const bool round = r.w >= 4 && r.h >= 4;
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) {
      const Vec2i c{x, y};
      set_reserved(c, true);
      const bool corner = (x == r.x || x == r.x + r.w - 1) && (y == r.y || y == r.y + r.h - 1);
      if (!(round && corner)) set_cell(c, DIRT);
    }
}

void MapSketch::lake(Vec2 centre, Vec2 radii) {
  // The noise channel comes from the centre, so moving a lake also changes its outline.
  const int ch = static_cast<int>(31.0 * centre.x + 17.0 * centre.y);
  const int y0 = ifloor(centre.y - radii.y - 2), y1 = iceil(centre.y + radii.y + 2);
  const int x0 = ifloor(centre.x - radii.x - 2), x1 = iceil(centre.x + radii.x + 2);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
      const double angle = det_atan2(dy, dx);
      // The edge lies between 0.78 and 1.22 times the radii. The search box adds 2 cells a side,
      // which covers radii up to about 9: a radius of 9 reaches 10.98. Larger ones need a wider
      // box or their bulges are cut.
      const double k = 1.0 + (noise1((angle + PI) / (2.0 * PI) * 9.0, ch) - 0.5) * 2.0 * 0.22;
      const double sx = dx / radii.x, sy = dy / radii.y;
      if (std::sqrt(sx * sx + sy * sy) > k) continue;
      set_cell({x, y}, WATER);
      // Water replaces whatever was there, and its reservation goes with it.
      set_reserved({x, y}, false);
    }
  clean_water();
}

// Turns one-cell strips of water into grass and fills one-cell strips of grass between water, over
// the whole map. Changes are made in place, so one can call for another further on; hence the
// repeats, ended by a pass without change or after six. Dirt and forest are never altered.
void MapSketch::clean_water() {
  for (int pass = 0; pass < 6; ++pass) {
    bool changed = false;
    for (int y = origin.y; y < origin.y + size.y; ++y)
      for (int x = origin.x; x < origin.x + size.x; ++x) {
        const Vec2i c{x, y};
        const bool l = water({x - 1, y}), r = water({x + 1, y});
        const bool u = water({x, y - 1}), d = water({x, y + 1});
        const Cell k = get_cell(c);
        if (k == WATER && ((!l && !r) || (!u && !d))) {
          set_cell(c, GRASS);
          changed = true;
        } else if (k == GRASS && ((l && r) || (u && d))) {
          set_cell(c, WATER);
          set_reserved(c, false);
          changed = true;
        }
      }
    if (!changed) break;
  }
}

void MapSketch::grove(Vec2 centre, Vec2 radii) {
  const int ch = static_cast<int>(13.0 * centre.x + 29.0 * centre.y) + 11;
  const int y0 = ifloor(centre.y - radii.y - 1), y1 = iceil(centre.y + radii.y + 1);
  const int x0 = ifloor(centre.x - radii.x - 1), x1 = iceil(centre.x + radii.x + 1);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const double dx = x + 0.5 - centre.x, dy = y + 0.5 - centre.y;
      const double angle = det_atan2(dy, dx);
      const double k = 1.0 + (noise1((angle + PI) / (2.0 * PI) * 7.0, ch) - 0.5) * 0.5;
      const double sx = dx / radii.x, sy = dy / radii.y;
      if (std::sqrt(sx * sx + sy * sy) > k) continue;
      // Unlike a lake, a grove gives way: it takes free cells only.
      if (is_free({x, y})) set_cell({x, y}, FOREST);
    }
}

void MapSketch::forest_border(double thinnest, double thickest,
                              const std::vector<CellRect>& openings) {
  // Each side has its own channel, and 0.22 per cell means a new noise value about every 4.5
  // cells, so the belt swells and thins gradually.
  const auto thickness = [&](int t, int ch) {
    return thinnest + (thickest - thinnest) * noise1(0.22 * t, ch);
  };
  for (int ly = 0; ly < size.y; ++ly)
    for (int lx = 0; lx < size.x; ++lx) {
      const int dl = lx, dr = size.x - 1 - lx, dt = ly, db = size.y - 1 - ly;
      // Distances count from 0 at the edge, so a thickness of 2.5 takes cells 0, 1 and 2.
      const bool belt = dl < thickness(ly, 1) || dr < thickness(ly, 2) || dt < thickness(lx, 3) ||
                        db < thickness(lx, 4);
      const Vec2i c{origin.x + lx, origin.y + ly};
      if (belt && is_free(c)) set_cell(c, FOREST);
    }
  for (const CellRect& o : openings) {
    for (int y = o.y; y < o.y + o.h; ++y)
      for (int x = o.x; x < o.x + o.w; ++x) {
        if (get_cell({x, y}) == FOREST) set_cell({x, y}, GRASS);
        // Reserved even where no tree stood, so later props don't block the gap.
        set_reserved({x, y}, true);
      }
    // Fray the gap's edge.
    for (int y = o.y - 1; y < o.y + o.h + 1; ++y)
      for (int x = o.x - 1; x < o.x + o.w + 1; ++x)
        if (has({x, y}) && get_cell({x, y}) == FOREST && cell_hash({x, y}, 5) < 0.6)
          set_cell({x, y}, GRASS);
  }
}

void MapSketch::meadow(Vec2 centre, Vec2 radii, const Weights& kinds, double density) {
  const int y0 = ifloor(centre.y - radii.y), y1 = iceil(centre.y + radii.y);
  const int x0 = ifloor(centre.x - radii.x), x1 = iceil(centre.x + radii.x);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const Vec2i c{x, y};
      const double sx = (x + 0.5 - centre.x) / radii.x, sy = (y + 0.5 - centre.y) / radii.y;
      const double d = std::sqrt(sx * sx + sy * sy);
      if (d > 1 || !is_free(c)) continue;
      // The chance falls from 1.15 times the density at the centre to 0.65 at the rim: for 0.6,
      // from 0.69 to 0.39.
      if (cell_hash(c, 9) >= density * (1.15 - 0.5 * d)) continue;
      props.push_back({pick(kinds, cell_hash(c, 10)), {x + 0.5, y + 1.0}, cell_hash(c, 11) < 0.5});
      set_reserved(c, true);
    }
}

int MapSketch::scatter(const Weights& kinds, int count) {
  int placed = 0;
  const int left = origin.x, right = origin.x + size.x - 1;
  const int top = origin.y, bottom = origin.y + size.y - 1;
  // The cap on tries ends the loop on a crowded map, so fewer than `count` may be placed; a count
  // of 16 allows 96 tries.
  for (int tries = 0; tries < 6 * count && placed < count; ++tries) {
    const int x = int(rng_.randi_range(left, right));
    const int y = int(rng_.randi_range(top, bottom));
    // Rejected tries have used two draws and accepted ones use four, so a change to any earlier
    // step of a sketch can move every prop placed after the first difference. The cell above isn't
    // tested.
    if (!is_free({x, y}) || !is_free({x + 1, y}) || !is_free({x, y + 1}) || !is_free({x - 1, y}))
      continue;
    const std::string& kind = pick(kinds, rng_.randf());
    const bool flip = rng_.randf() < 0.5;
    props.push_back({kind, {x + 0.5, y + 1.0}, flip});
    set_reserved({x, y}, true);
    ++placed;
  }
  return placed;
}

void MapSketch::import_rows(const std::vector<std::string>& rows, Vec2i top_left) {
  for (size_t ry = 0; ry < rows.size(); ++ry) {
    const std::string& row = rows[ry];
    for (size_t rx = 0; rx < row.size(); ++rx) {
      const char ch = row[rx];
      const Vec2i c{top_left.x + int(rx), top_left.y + int(ry)};
      if (ch == '#') {
        set_cell(c, DIRT);
        set_reserved(c, true);
        continue;
      }
      // Passed over before the legend lookup, so it places no prop and reserves nothing.
      if (ch == 'H') continue;
      // The forest border supplies the trees of the outermost columns.
      if ((ch == 'T' || ch == 'P') && (rx < 2 || rx + 2 >= row.size())) continue;
      std::string kind;
      if (ch == 'f') {
        // A hash of 0.7 gives 2.8, cut to 2, the third flower.
        kind = FLOWERS()[size_t(int(cell_hash(c, 12) * 4) % 4)];
      } else {
        for (const auto& [key, k] : LEGEND())
          if (key == ch) kind = k;
      }
      // A character with no kind, such as a blank, leaves the cell as it was and unreserved.
      if (kind.empty()) continue;
      props.push_back({kind, {c.x + 0.5, c.y + 1.0}, cell_hash(c, 13) < 0.5});
      set_reserved(c, true);
    }
  }
}

void MapSketch::reserve(CellRect r) {
  for (int y = r.y; y < r.y + r.h; ++y)
    for (int x = r.x; x < r.x + r.w; ++x) set_reserved({x, y}, true);
}

std::vector<Placement> MapSketch::forest_trees() const {
  const Weights* style = nullptr;
  // An unknown style grows the mixed forest.
  for (const auto& [name, w] : FOREST_STYLES())
    if (name == "mixte") style = &w;
  for (const auto& [name, w] : FOREST_STYLES())
    if (name == forest_style) style = &w;

  struct Item {
    Vec2i c;
    double h;
  };
  // Trees are tried in hashed order, so the spacing test doesn't favour the upper left. Equal
  // hashes are possible, and the stable sort keeps those in row order so the result stays the
  // same.
  std::vector<Item> order;
  for (int y = origin.y; y < origin.y + size.y; ++y)
    for (int x = origin.x; x < origin.x + size.x; ++x)
      if (cells[index({x, y})] == FOREST) order.push_back({{x, y}, cell_hash({x, y}, 20)});
  std::stable_sort(order.begin(), order.end(),
                   [](const Item& a, const Item& b) { return a.h < b.h; });

  // The accepted tree of each cell, for the spacing test.
  std::vector<uint8_t> has_tree(cells.size(), 0);
  std::vector<Vec2> tree_at(cells.size());
  std::vector<Placement> out;
  const Vec2i edge_dirs[6] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}, {1, 1}, {-1, 1}};
  for (const Item& it : order) {
    const Vec2i c = it.c;
    const Vec2 p{c.x + 0.15 + 0.7 * cell_hash(c, 21), c.y + 0.4 + 0.6 * cell_hash(c, 22)};
    bool edge = false;
    for (Vec2i d : edge_dirs) {
      const Vec2i n = c + d;
      if (has(n) && walkable(n)) edge = true;
    }
    // Trees that border walkable ground may stand closer together, which makes the visible edge
    // denser than the inside.
    const double spacing = edge ? 1.05 : 1.35;
    bool crowded = false;
    // Two cells each way are enough: a tree lies 0.15 to 0.85 across its cell, so one 3 columns
    // off is at least 2.3 away, beyond the largest spacing of 1.35. One cell would miss neighbours
    // 2 columns off, which can be 1.3 away.
    for (int dy = -2; dy <= 2 && !crowded; ++dy)
      for (int dx = -2; dx <= 2 && !crowded; ++dx) {
        const Vec2i n{c.x + dx, c.y + dy};
        if (!has(n) || !has_tree[index(n)]) continue;
        const Vec2 q = tree_at[index(n)];
        const double ddx = p.x - q.x, ddy = p.y - q.y;
        if (std::sqrt(ddx * ddx + ddy * ddy) < spacing) crowded = true;
      }
    if (crowded) continue;
    std::string kind = pick(*style, cell_hash(c, 23));
    if (edge && cell_hash(c, 24) < 0.25)
      kind = EDGE_BUSHES()[size_t(int(4 * cell_hash(c, 25)) % 4)];
    out.push_back({kind, p, cell_hash(c, 26) < 0.5});
    has_tree[index(c)] = 1;
    tree_at[index(c)] = p;
  }
  return out;
}

std::vector<CellRect> MapSketch::runs(Cell kind) const {
  std::vector<CellRect> out;
  for (int y = origin.y; y < origin.y + size.y; ++y) {
    int start = 0, len = 0;
    // Goes one column past the row so that a run touching the right edge is closed too; the bounds
    // test comes first, so that column is never read.
    for (int x = origin.x; x <= origin.x + size.x; ++x) {
      const bool in = x < origin.x + size.x && cells[index({x, y})] == kind;
      if (in) {
        if (len == 0) start = x;
        ++len;
      } else if (len > 0) {
        out.push_back({start, y, len, 1});
        len = 0;
      }
    }
  }
  return out;
}

std::string MapSketch::dump() const {
  std::string out;
  char buf[160];
  std::snprintf(buf, sizeof buf, "size %d x %d, seed %u, style %s\n", size.x, size.y, seed,
                forest_style.c_str());
  out += buf;
  // Cells: g grass, d dirt, w water, f forest; upper case when reserved.
  for (int y = origin.y; y < origin.y + size.y; ++y) {
    for (int x = origin.x; x < origin.x + size.x; ++x) {
      // The letters stand in the order of the Cell values, so a change to that order must be made
      // here as well.
      const char k = "gdwf"[cells[index({x, y})] & 3];
      out += reserved_[index({x, y})] ? char(k - 'a' + 'A') : k;
    }
    out += '\n';
  }
  const auto list = [&](const char* title, const std::vector<Placement>& items) {
    std::snprintf(buf, sizeof buf, "%s %zu\n", title, items.size());
    out += buf;
    for (const Placement& p : items) {
      std::snprintf(buf, sizeof buf, "%s %.6f %.6f %d\n", p.kind.c_str(), p.foot.x, p.foot.y,
                    p.flip ? 1 : 0);
      out += buf;
    }
  };
  list("props", props);
  list("trees", forest_trees());
  return out;
}

}  // namespace tolvary
