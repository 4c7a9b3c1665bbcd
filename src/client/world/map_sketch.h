// The seeded cell map every outdoor place is built from: ground cells, reserved cells and an
// ordered list of decor placements. A map is a pure function of its size, its seed text and
// the recipe's calls, and must come out the same on every device (players meet online at tile
// positions): its only randomness is the project's text hash, integer hashes and generator,
// every scan runs rows top to bottom and left to right, and angles come from `det_atan2`
// (plain arithmetic, never the platform's maths library).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/rng.h"
#include "engine/math.h"

namespace tolvary {

// A rectangle of whole cells: left, top, width, height.
struct CellRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const CellRect&) const = default;
};

// One decor placement: a catalogue kind, its foot point in tiles, mirrored or not.
struct Placement {
  std::string kind;
  Vec2 foot;
  bool flip = false;
  bool operator==(const Placement&) const = default;
};

// A weight table, walked in its listed order.
using Weights = std::vector<std::pair<std::string, double>>;

// atan2 from +, -, *, / and sqrt only (all exactly rounded by IEEE 754), so that lake and
// grove outlines match across standard libraries.
double det_atan2(double y, double x);

class MapSketch {
 public:
  enum Cell : uint8_t { GRASS = 0, DIRT = 1, WATER = 2, FOREST = 3 };

  // The character legend of hand-drawn rows, and the flowers "f" picks from.
  static const std::vector<std::pair<char, std::string>>& LEGEND();
  static const std::vector<std::string>& FLOWERS();
  // Style name -> tree kind weights.
  static const std::vector<std::pair<std::string, Weights>>& FOREST_STYLES();
  static const std::vector<std::string>& EDGE_BUSHES();

  MapSketch(Vec2i size, const std::string& seed_text);

  Vec2i size;
  Vec2i origin;  // the top-left cell, -size / 2
  std::vector<uint8_t> cells;
  std::vector<Placement> props;
  std::string forest_style = "mixte";
  uint32_t seed = 0;

  CellRect rect() const { return {origin.x, origin.y, size.x, size.y}; }
  bool has(Vec2i c) const {
    return c.x >= origin.x && c.y >= origin.y && c.x < origin.x + size.x && c.y < origin.y + size.y;
  }
  // Outside the map reads as FOREST; writes outside are ignored.
  Cell get_cell(Vec2i c) const { return has(c) ? Cell(cells[index(c)]) : FOREST; }
  void set_cell(Vec2i c, Cell kind) {
    if (has(c)) cells[index(c)] = kind;
  }
  bool walkable(Vec2i c) const {
    const Cell k = get_cell(c);
    return k == GRASS || k == DIRT;
  }
  // Reservations outside the map have no effect, so only the map's own cells are kept.
  bool is_reserved(Vec2i c) const { return has(c) && reserved_[index(c)]; }
  void set_reserved(Vec2i c, bool on) {
    if (has(c)) reserved_[index(c)] = on ? 1 : 0;
  }
  // Inside the map, GRASS and not reserved.
  bool is_free(Vec2i c) const { return has(c) && cells[index(c)] == GRASS && !reserved_[index(c)]; }
  // The reserved cells in scan order.
  std::vector<Vec2i> reserved_cells() const;

  // The two deterministic random functions.
  double noise1(double t, int channel) const;
  double cell_hash(Vec2i c, int channel) const;
  // The first entry that brings r x total to 0 or below; the first entry when none does.
  static const std::string& pick(const Weights& table, double r);

  // --- builder operations (positions in tiles, rectangles in cells) ---
  void path(const std::vector<Vec2>& points, double width, double wobble);
  void plaza(CellRect r);
  void lake(Vec2 centre, Vec2 radii);
  void grove(Vec2 centre, Vec2 radii);
  void forest_border(double thinnest, double thickest, const std::vector<CellRect>& openings);
  void meadow(Vec2 centre, Vec2 radii, const Weights& kinds, double density);
  // Answers the number of items placed.
  int scatter(const Weights& kinds, int count);
  void import_rows(const std::vector<std::string>& rows, Vec2i top_left);
  void import_rows(const std::vector<std::string>& rows) { import_rows(rows, origin); }
  void reserve(CellRect r);

  // --- read-outs ---
  std::vector<Placement> forest_trees() const;
  // Maximal horizontal runs of that kind, one cell high, in scan order.
  std::vector<CellRect> runs(Cell kind) const;
  // Makes every water cell keep a horizontal and a vertical water neighbour (lakes call it).
  void clean_water();

  // A readable dump of everything the sketch holds (cells, reservations, props, trees): two
  // builds are identical exactly when their dumps are.
  std::string dump() const;

 private:
  size_t index(Vec2i c) const {
    return size_t(c.y - origin.y) * size_t(size.x) + size_t(c.x - origin.x);
  }
  bool water(Vec2i c) const { return has(c) && cells[index(c)] == WATER; }

  std::vector<uint8_t> reserved_;
  Rng rng_;
};

}  // namespace tolvary
