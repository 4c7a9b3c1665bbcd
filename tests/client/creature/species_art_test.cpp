/*
 * Walks the loaded catalog, checks portrait and front art, and puts one node per species and stage
 * into a single scene tree. Sprites must have a first frame that is no placeholder. The tree is
 * then stepped once and rendered by a headless display, so the saved picture shows what was
 * checked.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "client/creature/art_pickers.h"
#include "client/creature/creature_look.h"
#include "engine/display.h"
#include "engine/scene_tree.h"
#include "rules/creature/species_catalog.h"

using namespace tolvary;

// Every packaged species shows generated art at every stage; the frame is kept as
// creature_stages.png in the tests' build folder for people to look at.
TEST(SpeciesArt, EverySpeciesAtEveryStage) {
  auto catalog = SpeciesCatalog::load();
  ASSERT_EQ(catalog->ALL.size(), 30u);
  SceneTree tree;
  const Stage stages[] = {Stage::EGG, Stage::BABY, Stage::JUVENILE, Stage::ADOLESCENT,
                          Stage::ADULT};
  for (size_t i = 0; i < catalog->ALL.size(); ++i) {
    const SpeciesData& s = catalog->ALL[i];
    EXPECT_TRUE(portrait_for(s)) << s.species_id;
    EXPECT_TRUE(front_for(s, Stage::BABY)) << s.species_id;
    for (int k = 0; k < 5; ++k) {
      auto* cell = tree.root()->make_child<Node2D>();
      // Two species share a row: i % 2 picks the half, i / 2 the row. Species 3 at stage 2 lands
      // at x 40 + 360 + 136 = 536, y 76 + 80 = 156.
      cell->position = {40.0 + (i % 2) * 360 + k * 68, 76.0 + (i / 2) * 80};
      cell->scale = {3, 3};
      const Stage st = stages[k];
      // A species without a pet_kit has no egg sheet, so a drawn egg takes the cell and the frame
      // checks are skipped.
      if (st == Stage::EGG && s.pet_kit.empty()) {
        cell->add_child(CreatureLook::make_egg(Json::object()));
        continue;
      }
      auto* sprite = cell->make_child<SheetSprite>();
      if (st == Stage::EGG)
        sprite->setup_pet(s, st);
      else
        CreatureLook::setup_sprite(*sprite, &s, st);
      const double k2 = CreatureLook::scale_for(&s, st, Json::object());
      if (!s.vost_kit.empty()) sprite->set_pet_scale(0.5 * s.stage_scale(st));
      // A vost_kit species is sized through set_pet_scale, so its cell stays at 3; multiplying by
      // k2 too would scale it twice.
      cell->scale = cell->scale * (s.vost_kit.empty() ? k2 : 1.0);
      ASSERT_TRUE(sprite->frame_set()) << s.species_id << " " << k;
      const auto* frame = sprite->frame_set()->frame(sprite->anim->animation(), 0);
      ASSERT_TRUE(frame) << s.species_id << " " << k;
      EXPECT_FALSE(frame->texture->is_placeholder()) << s.species_id << " " << k;
    }
  }
  tree.step(0.05);
  auto display = Display::open({.headless = true});
  ASSERT_TRUE(display);
  display->render(tree, Color(0.2f, 0.15f, 0.3f));
  EXPECT_EQ(display->save_screenshot(
                (std::filesystem::path(TOLVARY_TEST_OUTPUT) / "creature_stages.png").string()), "");
}
