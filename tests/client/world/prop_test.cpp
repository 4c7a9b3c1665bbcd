/*
 * Checks the decor props against literal tables: which sheet, picture region and collision box
 * each catalogue kind has, how a prop is built from its kind, and how the kind is swapped later.
 * The catalogue test pins the data that the later tests rely on when they expect particular
 * offsets and boxes. The fixture collects log output for the length of a test, which lets the
 * tests tell the two reactions to an unknown kind apart: building one logs a warning, swapping to
 * one stays silent.
 */
#include "client/world/prop.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/strings.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

// Collects the log lines of the running test. The level argument is ignored, so messages of every
// level land in the list, and tests count one exact text instead of expecting the list to be
// empty.
class PropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The lambda holds a pointer to this fixture, so the previous sink has to go back in TearDown;
    // left in place, it would write into a destroyed object.
    old_ = set_log_sink([this](LogLevel, const std::string& t) { warnings.push_back(t); });
  }
  void TearDown() override { set_log_sink(old_); }
  std::vector<std::string> warnings;
  LogSink old_;
};

// The catalogue as the decor tables give it: kinds sharing sheet, region size and box are
// grouped, their region origins in the same order.
TEST_F(PropTest, CatalogueHoldsTheSixtyFourKindsWithTheirRegionsAndBoxes) {
  // The kind at index i takes the origin at index i. A group whose box is none stands for decor
  // without collision.
  struct Group {
    std::vector<std::string> kinds;
    const char* sheet;
    std::vector<Vec2> sizes;  // one for the group, or one per kind
    std::optional<Vec2> box;
    std::vector<Vec2> origins;
  };
  const std::optional<Vec2> none;
  std::vector<Group> groups = {
      {{"tree_round", "tree_cherry", "tree_light"}, "pp_trees", {{31, 43}}, Vec2{12, 6},
       {{344, 0}, {200, 0}, {488, 0}}},
      {{"tree_pine", "tree_twisted"}, "pp_trees", {{24, 54}}, Vec2{10, 6}, {{300, 53}, {444, 53}}},
      {{"tree_dead"}, "pp_trees", {{16, 27}}, Vec2{8, 5}, {{320, 5}}},
      {{"tree_yellow", "big_cherry", "big_green", "big_orange"}, "pp_trees", {{44, 43}},
       Vec2{18, 6}, {{530, 0}, {242, 0}, {386, 64}, {530, 64}}},
      {{"grove_green"}, "pp_trees", {{44, 43}}, Vec2{30, 8}, {{386, 0}}},
      {{"grove_pine", "grove_cherry", "grove_light"}, "pp_trees", {{46, 76}, {46, 75}, {47, 76}},
       Vec2{20, 8}, {{145, 240}, {17, 240}, {209, 240}}},
      {{"stump"}, "pp_trees", {{18, 11}}, Vec2{14, 6}, {{591, 29}}},
      {{"bush", "bush3", "berry_bush", "berry_bush2"}, "pp_nature", {{12, 13}}, Vec2{10, 5},
       {{114, 179}, {114, 227}, {114, 195}, {114, 243}}},
      {{"bush2"}, "pp_nature", {{10, 9}}, Vec2{8, 4}, {{131, 180}}},
      {{"grass", "grass2", "flower_sun", "flower_red", "flower_white", "clover"}, "pp_nature",
       {{16, 16}}, none, {{112, 160}, {144, 160}, {240, 144}, {192, 160}, {192, 128}, {224, 128}}},
      {{"rock_brown", "rock_grey"}, "pp_nature", {{14, 13}}, Vec2{12, 6}, {{81, 131}, {81, 147}}},
      {{"boulders", "boulders_grey"}, "pp_nature", {{14, 12}}, Vec2{12, 6},
       {{161, 131}, {161, 147}}},
      {{"pebble"}, "pp_nature", {{7, 8}}, Vec2{6, 4}, {{98, 131}}},
      {{"crystal"}, "nature", {{16, 16}}, Vec2{8, 4}, {{16, 224}}},
      {{"sprout"}, "nature", {{16, 16}}, none, {{192, 144}}},
      {{"house_orange", "house_beige", "house_red", "shop", "house_green", "house_stone",
        "house_wood"},
       "pp_houses", {{96, 106}}, Vec2{88, 40},
       {{0, 230}, {224, 118}, {0, 6}, {224, 566}, {112, 454}, {336, 342}, {112, 118}}},
      {{"torii"}, "house", {{48, 32}}, none, {{0, 80}}},
      {{"tent"}, "house", {{48, 48}}, Vec2{44, 22}, {{0, 112}}},
      {{"hut"}, "house", {{48, 32}}, Vec2{44, 16}, {{48, 128}}},
      {{"arch"}, "house", {{48, 48}}, none, {{464, 320}}},
      {{"palisade"}, "house", {{64, 32}}, Vec2{64, 10}, {{160, 128}}},
      {{"lamp"}, "pp_props", {{12, 45}}, Vec2{6, 4}, {{354, 3}}},
      {{"table"}, "pp_props", {{54, 46}}, Vec2{50, 20}, {{69, 49}}},
      {{"pot_plant"}, "pp_props", {{16, 30}}, Vec2{12, 6}, {{96, 213}}},
      {{"statue_orb"}, "pp_props", {{48, 60}}, Vec2{40, 16}, {{176, 278}}},
  };
  for (const char* crop : {"carotte", "citrouille", "herbe"}) {
    Group g{{}, "", {{16, 16}}, none, {}};
    // The five stages sit side by side in 16-pixel steps, so stage 3 starts at x = 48. Three crops
    // of five stages add 15 kinds to the 49 written out above.
    for (int stage = 0; stage < 5; ++stage) {
      g.kinds.push_back(strf("crop_%s_%d", crop, stage));
      g.origins.push_back({16.0 * stage, 16});
    }
    groups.push_back(g);
  }
  size_t listed = 0;
  for (const Group& g : groups) {
    ASSERT_EQ(g.kinds.size(), g.origins.size());
    for (size_t i = 0; i < g.kinds.size(); ++i, ++listed) {
      const std::string& kind = g.kinds[i];
      SCOPED_TRACE(kind);
      const auto it = Prop::CATALOG().find(kind);
      ASSERT_NE(it, Prop::CATALOG().end());
      // A group that names no sheet derives it from the kind, cut at the last underscore:
      // crop_carotte_2 gives crop_carotte.
      const std::string sheet = *g.sheet ? g.sheet : kind.substr(0, kind.rfind('_'));
      EXPECT_EQ(it->second.sheet, sheet);
      // A single size serves the whole group; otherwise the sizes run parallel to the kinds, as
      // for the groves of 46 x 76, 46 x 75 and 47 x 76.
      EXPECT_EQ(it->second.region, Rect2(g.origins[i], g.sizes[g.sizes.size() == 1 ? 0 : i]));
      EXPECT_EQ(it->second.box, g.box);
    }
  }
  EXPECT_EQ(listed, 64u);
  // The first count guards the table above, this one the catalogue: each listed kind was found in
  // it, so equal sizes leave no room for an unlisted one. Adding a kind means adding a row and
  // raising both numbers.
  EXPECT_EQ(Prop::CATALOG().size(), 64u);

  const std::map<std::string, std::string> sheets = {
      {"nature", "assets/cc0/brickmoth/ninja-adventure/tilesets/TilesetNature.png"},
      {"house", "assets/cc0/brickmoth/ninja-adventure/tilesets/TilesetHouse.png"},
      {"water", "assets/cc0/brickmoth/ninja-adventure/tilesets/TilesetWater.png"},
      {"pp_nature", "assets/licensed/dunmoss/pixel-plains/nature.png"},
      {"pp_trees", "assets/licensed/dunmoss/pixel-plains/trees.png"},
      {"pp_props", "assets/licensed/dunmoss/pixel-plains/props.png"},
      {"pp_houses", "assets/licensed/dunmoss/pixel-plains/houses.png"},
      {"crop_carotte", "assets/licensed/dunmoss/pixel-plains/crops/carrot.png"},
      {"crop_citrouille", "assets/licensed/dunmoss/pixel-plains/crops/pumpkin.png"},
      {"crop_herbe", "assets/licensed/dunmoss/pixel-plains/crops/kale.png"},
  };
  EXPECT_EQ(Prop::SHEETS(), sheets);
}

TEST_F(PropTest, MakeStandsOnTheFootPointWithABoxAlongTheBase) {
  auto house = Prop::make("house_red", true);
  ASSERT_TRUE(house);
  EXPECT_EQ(house->name(), "HouseRed");
  EXPECT_EQ(house->kind, "house_red");
  EXPECT_EQ(house->sprite->region, Rect2(0, 6, 96, 106));
  // The node's position is the point where the decor meets the ground, so the picture moves left
  // by half its width and up by its full height: 96 x 106 gives (-48, -106).
  EXPECT_EQ(house->sprite->offset, Vec2(-48, -106));
  EXPECT_FALSE(house->sprite->centered);
  EXPECT_TRUE(house->sprite->flip_h);
  StaticBody2D* body = house->body();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->collision_layer, 1u);
  EXPECT_EQ(body->collision_mask, 0u);
  ASSERT_EQ(body->shapes.size(), 1u);
  EXPECT_EQ(body->shapes[0].size, Vec2(88, 40));
  // The box rests on the same ground line: 40 high and centred on y = -20, it reaches from -40
  // down to 0. The rest of the picture above it has no collision.
  EXPECT_EQ(body->shapes[0].center, Vec2(0, -20));
  // The catalogue gives these kinds no box, so no body is made for them at all.
  for (const char* flat : {"flower_red", "grass", "crop_carotte_2", "torii", "arch"}) {
    auto p = Prop::make(flat);
    ASSERT_TRUE(p) << flat;
    EXPECT_EQ(p->body(), nullptr) << flat;
  }
  // Siblings of one kind get distinct names from the tree.
  SceneTree tree;
  tree.root()->add_child(Prop::make("tree_round"));
  tree.root()->add_child(Prop::make("tree_round"));
  EXPECT_EQ(tree.root()->child(1)->name(), "TreeRound2");
}

TEST_F(PropTest, UnknownKindWarnsAndMakesNothing) {
  EXPECT_EQ(Prop::make("licorne"), nullptr);
  // Missing sheets may warn too ("Image introuvable"); the decor warning is there once.
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Élément de décor inconnu : licorne"), 1);
}

TEST_F(PropTest, SetKindSwapsThePictureAndKeepsPositionBodyMirrorAndName) {
  SceneTree tree;
  auto* crop = static_cast<Prop*>(tree.root()->add_child(Prop::make("crop_carotte_0", true)));
  crop->position = {48, 80};
  crop->set_kind("crop_citrouille_3");
  EXPECT_EQ(crop->kind, "crop_citrouille_3");
  // Stage 3 starts at 3 x 16 = 48 on the new sheet.
  EXPECT_EQ(crop->sprite->region, Rect2(48, 16, 16, 16));
  EXPECT_EQ(crop->sprite->texture->path(), Prop::SHEETS().at("crop_citrouille"));
  EXPECT_EQ(crop->sprite->offset, Vec2(-8, -16));
  EXPECT_EQ(crop->position, Vec2(48, 80));
  EXPECT_TRUE(crop->sprite->flip_h);
  // The name still comes from the first kind, so a lookup by name keeps working after a swap.
  EXPECT_EQ(crop->name(), "CropCarotte0");

  auto* tree_prop = static_cast<Prop*>(tree.root()->add_child(Prop::make("tree_round")));
  StaticBody2D* body = tree_prop->body();
  tree_prop->set_kind("big_green");  // its box would be 18 x 6: the body stays as it was
  EXPECT_EQ(tree_prop->body(), body);
  EXPECT_EQ(body->shapes[0].size, Vec2(12, 6));
  // The offset follows the new 44 x 43 picture, even though the body keeps the old box.
  EXPECT_EQ(tree_prop->sprite->offset, Vec2(-22, -43));
  tree_prop->set_kind("licorne");  // unknown: silently nothing
  EXPECT_EQ(tree_prop->kind, "big_green");
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Élément de décor inconnu : licorne"), 0);
}

}  // namespace
}  // namespace tolvary
