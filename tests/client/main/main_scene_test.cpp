#include "client/main/main_scene.h"

#include "client/player/player.h"
#include "client/world/world_area.h"
#include "main_fixture.h"

namespace tolvary::testing {
namespace {

using MainSceneTest = MainFixture;

// The scene starts in the saved place, whose node is the scene's first child.
TEST_F(MainSceneTest, StartsInTheSavedPlace) {
  start();
  ASSERT_NE(scene->world, nullptr);
  EXPECT_EQ(scene->world->location_id, game->player_location);
  EXPECT_EQ(scene->child(0), scene->world);
  EXPECT_EQ(MainScene::location_name("mare"), "Mare aux Lucioles");
  EXPECT_EQ(MainScene::location_name("nulle-part"), "");
}

}  // namespace
}  // namespace tolvary::testing
