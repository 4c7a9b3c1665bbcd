/*
 * Checks how a set of dirt cells turns into road tiles and how a cell's coordinates pick its grass
 * variant. The first test compares neighbour shapes with a fixed table; the second measures the
 * weighted grass choice over a large grid, then paints two layers with both rules. The tables hold
 * atlas pixels while a painted layer holds tile indices, so the last checks divide by 16.
 */
#include "client/world/world_tiles.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace tolvary {
namespace {

TEST(WorldTilesTest, PathTileByNeighbourKey) {
  // A plus-shaped crossroads, a horizontal strip and odd shapes.
  struct Case {
    const char* what;
    std::set<Vec2i> dirt;
    Vec2i cell;
    Vec2i tile;
  };
  // The block gives a centre, four edges and four corners; with the strip's three shapes that
  // makes twelve different neighbour sets.
  const std::set<Vec2i> block = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1},
                                 {2, 1}, {0, 2}, {1, 2}, {2, 2}};
  const std::set<Vec2i> strip = {{0, 0}, {1, 0}, {2, 0}};
  // Shapes outside those twelve, such as a lone cell or a vertical strip, expect the same tile as
  // the middle of a block.
  const std::vector<Case> cases = {
      {"middle", block, {1, 1}, {288, 256}},
      {"top edge", block, {1, 0}, {288, 240}},
      {"bottom edge", block, {1, 2}, {288, 272}},
      {"left edge", block, {0, 1}, {272, 256}},
      {"right edge", block, {2, 1}, {304, 256}},
      {"top-left", block, {0, 0}, {272, 240}},
      {"top-right", block, {2, 0}, {304, 240}},
      {"bottom-left", block, {0, 2}, {272, 272}},
      {"bottom-right", block, {2, 2}, {304, 272}},
      {"strip left end", strip, {0, 0}, {272, 336}},
      {"strip middle", strip, {1, 0}, {288, 336}},
      {"strip right end", strip, {2, 0}, {304, 336}},
      {"lone cell", {{5, 5}}, {5, 5}, {288, 256}},
      {"vertical strip", {{0, 0}, {0, 1}, {0, 2}}, {0, 1}, {288, 256}},
      {"dead end up", {{0, 0}, {0, 1}}, {0, 0}, {288, 256}},
      {"dead end down", {{0, 0}, {0, 1}}, {0, 1}, {288, 256}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorldTiles::path_tile(c.dirt, c.cell), c.tile) << c.what;
  }
  // (0, 0) has dirt to its right and below but none above or to its left, so the two middle flags
  // are set.
  EXPECT_EQ(WorldTiles::path_key(block, {0, 0}), "0110");
  EXPECT_EQ(WorldTiles::PATH().size(), 12u);
}

TEST(WorldTilesTest, GrassVariantDependsOnTheCellOnlyInSixSixOneOneOne) {
  const std::vector<std::pair<Vec2i, int>> table = {
      {{416, 112}, 6}, {{336, 256}, 6}, {{384, 112}, 1}, {{368, 128}, 1}, {{384, 128}, 1}};
  ASSERT_EQ(WorldTiles::GRASS_TILES().size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    EXPECT_EQ(WorldTiles::GRASS_TILES()[i].position, table[i].first) << i;
    EXPECT_EQ(WorldTiles::GRASS_TILES()[i].weight, table[i].second) << i;
  }
  EXPECT_EQ(WorldTiles::ATLAS(), "assets/licensed/dunmoss/pixel-plains/nature.png");
  std::map<int, int> count;
  // The grid takes in negative coordinates too. Of its 40000 cells, a weight of 6 in 15 should get
  // about 16000 and a weight of 1 about 2667; the tolerance of 0.01 is 400 cells.
  for (int y = -100; y < 100; ++y) {
    for (int x = -100; x < 100; ++x) ++count[WorldTiles::grass_variant({x, y})];
  }
  const double n = 200.0 * 200.0;
  const double expected[5] = {6 / 15.0, 6 / 15.0, 1 / 15.0, 1 / 15.0, 1 / 15.0};
  for (int v = 0; v < 5; ++v) EXPECT_NEAR(count[v] / n, expected[v], 0.01) << v;

  // Two places painting the same cell coordinates get the same grass; dirt takes road tiles
  // and a cell in neither list keeps its tile.
  TileLayer a, b;
  b.set_cell({40, 40}, {1, 2});
  const std::vector<Vec2i> grass = {{3, 4}, {-7, 9}, {12, 12}};
  WorldTiles::paint(a, grass, {{0, 0}, {1, 0}});
  WorldTiles::paint(b, grass, {});
  for (Vec2i c : grass) {
    EXPECT_EQ(a.get_cell(c), b.get_cell(c));
    const Vec2i px = WorldTiles::GRASS_TILES()[size_t(WorldTiles::grass_variant(c))].position;
    // For example, atlas pixel {416, 112} is tile {26, 7}.
    EXPECT_EQ(a.get_cell(c), (Vec2i{px.x / 16, px.y / 16}));
  }
  // The one dirt neighbour of (0, 0) is on its right, so it takes the strip's left end, tile {17,
  // 21}.
  EXPECT_EQ(a.get_cell({0, 0}), (Vec2i{272 / 16, 336 / 16}));
  EXPECT_EQ(b.get_cell({40, 40}), (Vec2i{1, 2}));
  EXPECT_EQ(a.tile_set, WorldTiles::tileset());
  EXPECT_EQ(a.tile_set->tile_size, WorldTiles::TILE);
}

}  // namespace
}  // namespace tolvary
