#include "client/world/prop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/log.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

class PropTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = set_log_sink([this](LogLevel, const std::string& t) { warnings.push_back(t); });
  }
  void TearDown() override { set_log_sink(old_); }
  std::vector<std::string> warnings;
  LogSink old_;
};

TEST_F(PropTest, CatalogueHasSixtyFourKindsOnKnownSheets) {
  EXPECT_EQ(Prop::SHEETS().size(), 10u);
  ASSERT_EQ(Prop::CATALOG().size(), 64u);
  for (const auto& [kind, k] : Prop::CATALOG()) {
    EXPECT_TRUE(Prop::SHEETS().count(k.sheet)) << kind;
    EXPECT_GT(k.region.size.x, 0) << kind;
  }
  const auto& grove = Prop::CATALOG().at("grove_cherry");
  EXPECT_EQ(grove.region, Rect2(17, 240, 46, 75));
  EXPECT_EQ(*grove.box, Vec2(20, 8));
  for (int stage = 0; stage < 5; ++stage) {
    const auto& crop = Prop::CATALOG().at("crop_herbe_" + std::to_string(stage));
    EXPECT_EQ(crop.region, Rect2(16.0 * stage, 16, 16, 16));
    EXPECT_EQ(crop.sheet, "crop_herbe");
  }
}

TEST_F(PropTest, MakeStandsOnTheFootPointWithABoxAlongTheBase) {
  auto house = Prop::make("house_red", true);
  ASSERT_TRUE(house);
  EXPECT_EQ(house->name(), "HouseRed");
  EXPECT_EQ(house->kind, "house_red");
  EXPECT_EQ(house->sprite->region, Rect2(0, 6, 96, 106));
  EXPECT_EQ(house->sprite->offset, Vec2(-48, -106));
  EXPECT_FALSE(house->sprite->centered);
  EXPECT_TRUE(house->sprite->flip_h);
  StaticBody2D* body = house->body();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->collision_layer, 1u);
  EXPECT_EQ(body->collision_mask, 0u);
  ASSERT_EQ(body->shapes.size(), 1u);
  EXPECT_EQ(body->shapes[0].size, Vec2(88, 40));
  EXPECT_EQ(body->shapes[0].center, Vec2(0, -20));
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
  EXPECT_EQ(crop->sprite->region, Rect2(48, 16, 16, 16));
  EXPECT_EQ(crop->sprite->texture->path(), Prop::SHEETS().at("crop_citrouille"));
  EXPECT_EQ(crop->sprite->offset, Vec2(-8, -16));
  EXPECT_EQ(crop->position, Vec2(48, 80));
  EXPECT_TRUE(crop->sprite->flip_h);
  EXPECT_EQ(crop->name(), "CropCarotte0");

  auto* tree_prop = static_cast<Prop*>(tree.root()->add_child(Prop::make("tree_round")));
  StaticBody2D* body = tree_prop->body();
  tree_prop->set_kind("big_green");  // its box would be 18 x 6: the body stays as it was
  EXPECT_EQ(tree_prop->body(), body);
  EXPECT_EQ(body->shapes[0].size, Vec2(12, 6));
  EXPECT_EQ(tree_prop->sprite->offset, Vec2(-22, -43));
  tree_prop->set_kind("licorne");  // unknown: silently nothing
  EXPECT_EQ(tree_prop->kind, "big_green");
  EXPECT_EQ(std::count(warnings.begin(), warnings.end(), "Élément de décor inconnu : licorne"), 0);
}

}  // namespace
}  // namespace tolvary
