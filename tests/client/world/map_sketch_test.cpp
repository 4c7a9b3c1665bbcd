// The seeded map sketch: cell rules at the edges, plazas, roads and lakes in both orders, the
// water clean-up, imported rows, scatter, trees, and the pinned maps of every outdoor place
// (the maps must never change: players meet online at tile positions).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "base/hash.h"
#include "client/world/locations.h"
#include "client/world/map_sketch.h"

namespace tolvary {
namespace {

using Cell = MapSketch::Cell;

int count_kind(const MapSketch& s, Cell k) {
  int n = 0;
  for (uint8_t c : s.cells) n += c == k;
  return n;
}

// Every water cell keeps a horizontal and a vertical water neighbour, and no grass cell sits
// between two water cells in a line.
void expect_clean_water(const MapSketch& s) {
  const auto w = [&](int x, int y) {
    return s.has({x, y}) && s.get_cell({x, y}) == MapSketch::WATER;
  };
  for (int y = s.origin.y; y < s.origin.y + s.size.y; ++y)
    for (int x = s.origin.x; x < s.origin.x + s.size.x; ++x) {
      SCOPED_TRACE(::testing::Message() << "cell " << x << "," << y);
      if (w(x, y)) {
        EXPECT_TRUE(w(x - 1, y) || w(x + 1, y));
        EXPECT_TRUE(w(x, y - 1) || w(x, y + 1));
        EXPECT_FALSE(s.is_reserved({x, y}));
      } else if (s.get_cell({x, y}) == MapSketch::GRASS) {
        EXPECT_FALSE(w(x - 1, y) && w(x + 1, y));
        EXPECT_FALSE(w(x, y - 1) && w(x, y + 1));
      }
    }
}

TEST(MapSketchTest, OutsideTheMapReadsAsForestAndIgnoresWrites) {
  MapSketch s({10, 8}, "essai");
  EXPECT_EQ(s.origin, (Vec2i{-5, -4}));
  EXPECT_EQ(count_kind(s, MapSketch::GRASS), 80);
  for (Vec2i c : {Vec2i{-6, 0}, Vec2i{5, 0}, Vec2i{0, -5}, Vec2i{0, 4}}) {
    EXPECT_FALSE(s.has(c));
    EXPECT_EQ(s.get_cell(c), MapSketch::FOREST);
    EXPECT_FALSE(s.walkable(c));
    s.set_cell(c, MapSketch::DIRT);
    s.set_reserved(c, true);
    EXPECT_EQ(s.get_cell(c), MapSketch::FOREST);
    EXPECT_FALSE(s.is_reserved(c));
  }
  EXPECT_TRUE(s.has({-5, -4}));
  EXPECT_TRUE(s.has({4, 3}));
  EXPECT_EQ(s.seed, hash_text("essai"));
  // A road laid past the edge writes only the map's own cells.
  s.path({{-9, 0}, {9, 0}}, 2.0, 0.0);
  EXPECT_EQ(count_kind(s, MapSketch::DIRT), 20);
  EXPECT_EQ(s.reserved_cells().size(), 20u);
}

TEST(MapSketchTest, LargePlazasRoundTheirCorners) {
  struct Case {
    CellRect r;
    int dirt;
    bool rounded;
  };
  for (const Case& c : {Case{{-3, -1, 7, 3}, 21, false}, Case{{-3, -2, 6, 4}, 20, true},
                        Case{{-2, -2, 4, 4}, 12, true}, Case{{-1, -1, 3, 5}, 15, false}}) {
    MapSketch s({20, 20}, "place");
    s.plaza(c.r);
    EXPECT_EQ(count_kind(s, MapSketch::DIRT), c.dirt);
    EXPECT_EQ(s.reserved_cells().size(), size_t(c.r.w * c.r.h));
    const Vec2i corner{c.r.x + c.r.w - 1, c.r.y + c.r.h - 1};
    EXPECT_EQ(s.get_cell(corner), c.rounded ? MapSketch::GRASS : MapSketch::DIRT);
    EXPECT_TRUE(s.is_reserved(corner));
  }
  // A plaza paints over water too.
  MapSketch s({30, 20}, "place");
  s.lake({0, 0}, {5, 3});
  s.plaza({-1, -1, 2, 2});
  EXPECT_EQ(s.get_cell({0, 0}), MapSketch::DIRT);
}

TEST(MapSketchTest, RoadsStopAtWaterAndLakesCutRoads) {
  // Road first, then a lake over it: the road's cells under the lake turn to freed water.
  MapSketch road_first({40, 20}, "ordre");
  road_first.path({{-20, 0.5}, {20, 0.5}}, 2.0, 0.0);
  road_first.lake({0, 0}, {5, 3});
  EXPECT_EQ(road_first.get_cell({0, 0}), MapSketch::WATER);
  EXPECT_FALSE(road_first.is_reserved({0, 0}));
  EXPECT_EQ(road_first.get_cell({-15, 0}), MapSketch::DIRT);
  expect_clean_water(road_first);

  // Lake first, then the road: the water stays, the road goes on beyond it.
  MapSketch lake_first({40, 20}, "ordre");
  lake_first.lake({0, 0}, {5, 3});
  const int water = count_kind(lake_first, MapSketch::WATER);
  lake_first.path({{-20, 0.5}, {20, 0.5}}, 2.0, 0.0);
  EXPECT_EQ(count_kind(lake_first, MapSketch::WATER), water);
  EXPECT_EQ(lake_first.get_cell({0, 0}), MapSketch::WATER);
  EXPECT_EQ(lake_first.get_cell({-15, 0}), MapSketch::DIRT);
  EXPECT_EQ(lake_first.get_cell({15, -1}), MapSketch::DIRT);
}

TEST(MapSketchTest, StraightRoadOfWidthTwoCoversTwoRows) {
  MapSketch s({20, 10}, "route");
  s.path({{-10, 0}, {10, 0}}, 2.0, 0.0);
  for (int x = -10; x < 10; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(s.get_cell({x, -2}), MapSketch::GRASS);
    EXPECT_EQ(s.get_cell({x, -1}), MapSketch::DIRT);
    EXPECT_EQ(s.get_cell({x, 0}), MapSketch::DIRT);
    EXPECT_EQ(s.get_cell({x, 1}), MapSketch::GRASS);
    EXPECT_TRUE(s.is_reserved({x, 0}));
  }
}

TEST(MapSketchTest, EveryLakeIsCleanAfterItsCleanUp) {
  struct Case {
    Vec2 centre, radii;
  };
  MapSketch s({60, 40}, "lacs");
  for (const Case& c : {Case{{-20, -10}, {1.2, 0.8}}, Case{{-13, -5}, {3, 2}}, Case{{5, 5}, {9, 5}},
                        Case{{22, -12}, {6, 2}}, Case{{-25, 15}, {4.5, 3}}, Case{{0, -17}, {3, 4}},
                        Case{{14, 8}, {0.6, 0.6}}}) {
    s.lake(c.centre, c.radii);
    expect_clean_water(s);
  }
  EXPECT_GT(count_kind(s, MapSketch::WATER), 150);
}

TEST(MapSketchTest, ImportedRowsSkipOuterTreesAndH) {
  MapSketch s({12, 6}, "lignes");
  const std::vector<std::string> rows = {
      "TP..T...T.TP",  // outer T/P skipped, inner T placed
      "..H..##..f..",  // H never placed, dirt, a flower
      "PbBgrRsxCYOK",  // outermost P skipped; the rest of the legend
  };
  s.import_rows(rows, {-6, -3});
  std::vector<std::string> kinds;
  for (const Placement& p : s.props) kinds.push_back(p.kind);
  const std::vector<std::string> want = {"tree_round", "tree_round", "FLOWER",      "bush",
                                         "berry_bush", "grass",      "rock_brown",  "boulders",
                                         "stump",      "crystal",    "tree_cherry", "tree_yellow",
                                         "big_green",  "big_cherry"};
  ASSERT_EQ(kinds.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    if (want[i] == "FLOWER") {
      const auto& f = MapSketch::FLOWERS();
      EXPECT_NE(std::find(f.begin(), f.end(), kinds[i]), f.end()) << kinds[i];
    } else {
      EXPECT_EQ(kinds[i], want[i]) << i;
    }
  }
  // "b" on column 1 of the last row is kept: only T and P give way to the border.
  EXPECT_EQ(s.props[3].foot, (Vec2{-6 + 1 + 0.5, -3 + 2 + 1.0}));
  EXPECT_EQ(s.props[0].foot, (Vec2{-6 + 4 + 0.5, -3 + 1.0}));
  EXPECT_EQ(s.get_cell({-1, -2}), MapSketch::DIRT);
  EXPECT_TRUE(s.is_reserved({-1, -2}));
  EXPECT_FALSE(s.is_reserved({-4, -2}));  // the H
  EXPECT_FALSE(s.is_reserved({-6, -3}));  // the skipped T
}

TEST(MapSketchTest, ScatterWithNoFreeCellGivesUp) {
  MapSketch s({16, 12}, "plein");
  s.reserve(s.rect());
  EXPECT_EQ(s.scatter({{"bush", 1.0}}, 10), 0);
  EXPECT_TRUE(s.props.empty());
  // With room it places what it was asked for, on free cells whose sides are free too.
  MapSketch open({16, 12}, "plein");
  EXPECT_EQ(open.scatter({{"bush", 1.0}, {"stump", 1.0}}, 10), 10);
  ASSERT_EQ(open.props.size(), 10u);
  for (const Placement& p : open.props)
    EXPECT_TRUE(open.is_reserved({int(p.foot.x - 0.5), int(p.foot.y - 1)}));
}

TEST(MapSketchTest, WeightedPickWalksTheTableInOrder) {
  const Weights t = {{"a", 1.0}, {"b", 3.0}};
  EXPECT_EQ(MapSketch::pick(t, 0.0), "a");
  EXPECT_EQ(MapSketch::pick(t, 0.25), "a");  // exactly reaches 0 on the first entry
  EXPECT_EQ(MapSketch::pick(t, 0.26), "b");
  EXPECT_EQ(MapSketch::pick(t, 1.0), "b");
  EXPECT_EQ(MapSketch::pick(t, 1.5), "a");  // none brings r to 0: the first entry
}

TEST(MapSketchTest, DeterministicAngleMatchesTheMathsLibrary) {
  for (int i = 0; i < 720; ++i) {
    const double a = i * std::numbers::pi / 360.0;
    for (double r : {0.3, 1.0, 17.0}) {
      const double x = r * std::cos(a), y = r * std::sin(a);
      EXPECT_NEAR(det_atan2(y, x), std::atan2(y, x), 1e-12) << x << "," << y;
    }
  }
  EXPECT_EQ(det_atan2(0, 0), 0.0);
}

TEST(MapSketchTest, NoiseAndCellHashStayInRange) {
  MapSketch s({8, 8}, "bruit");
  for (int i = -50; i < 50; ++i) {
    const double n = s.noise1(i * 0.37, 3);
    EXPECT_GE(n, 0.0);
    EXPECT_LE(n, 1.0);
    const double h = s.cell_hash({i, -i}, 20);
    EXPECT_GE(h, 0.0);
    EXPECT_LT(h, 1.0);
  }
  // Knots: at whole numbers the noise is the knot's own value.
  EXPECT_DOUBLE_EQ(s.noise1(4.0, 1), double(hash_triple(4, 1, int32_t(s.seed)) % 1000u) / 999.0);
}

TEST(MapSketchTest, ForestBorderOpeningsAndTreeSpacing) {
  MapSketch s({40, 30}, "bois");
  s.forest_border(3, 6, {{-3, 11, 6, 4}});
  for (int y = 11; y < 15; ++y)
    for (int x = -3; x < 3; ++x) {
      EXPECT_EQ(s.get_cell({x, y}), MapSketch::GRASS);
      EXPECT_TRUE(s.is_reserved({x, y}));
    }
  for (int y = -15; y < 15; ++y) EXPECT_EQ(s.get_cell({-20, y}), MapSketch::FOREST);
  EXPECT_EQ(s.get_cell({0, 0}), MapSketch::GRASS);
  const std::vector<Placement> trees = s.forest_trees();
  ASSERT_GT(trees.size(), 50u);
  for (size_t i = 0; i < trees.size(); ++i) {
    const Vec2i c{int(std::floor(trees[i].foot.x)), int(std::floor(trees[i].foot.y))};
    EXPECT_EQ(s.get_cell(c), MapSketch::FOREST);
    for (size_t j = i + 1; j < trees.size(); ++j)
      EXPECT_GE(trees[i].foot.distance_to(trees[j].foot), 1.05);
  }
  // Runs cover exactly the forest cells.
  int covered = 0;
  for (const CellRect& r : s.runs(MapSketch::FOREST)) {
    EXPECT_EQ(s.get_cell({r.x - 1, r.y}) == MapSketch::FOREST && s.has({r.x - 1, r.y}), false);
    covered += r.w;
  }
  EXPECT_EQ(covered, count_kind(s, MapSketch::FOREST));
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The maps of the outdoor places, pinned: a change here moves every player's world.
TEST(MapSketchTest, OutdoorPlacesMatchTheirPinnedMaps) {
  for (const std::string place : {"village", "foret", "mare", "plaine", "refuge"}) {
    SCOPED_TRACE(place);
    const std::optional<MapSketch> a = Locations::sketch_for(place);
    const std::optional<MapSketch> b = Locations::sketch_for(place);
    ASSERT_TRUE(a && b);
    const std::string dump = a->dump();
    EXPECT_EQ(dump, b->dump());
    EXPECT_EQ(a->cells, b->cells);
    EXPECT_EQ(a->props, b->props);
    EXPECT_EQ(a->forest_trees(), b->forest_trees());
    expect_clean_water(*a);
    const std::string golden =
        read_file(std::string(TOLVARY_SOURCE_TESTS) + "/client/world/golden/" + place + ".txt");
    if (dump != golden) {
      std::ofstream(place + ".actual.txt", std::ios::binary) << dump;
      ADD_FAILURE() << "the map of " << place << " changed (written to " << place
                    << ".actual.txt in the test folder)";
    }
  }
  EXPECT_FALSE(Locations::sketch_for("maison").has_value());
}

}  // namespace
}  // namespace tolvary
