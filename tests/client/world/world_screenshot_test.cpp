// Every place as it reaches the screen, by day, by night and in the rain, with the player, the
// companion and a team of two; the refuge also with three zones built. The pictures are written
// into the test folder to be looked at; the checks catch missing art and a broken day tint.
#include <gtest/gtest.h>

#include "client/creature/companion.h"
#include "client/main/main_scene.h"
#include "client/ui/hud.h"
#include "client/player/player.h"
#include "client/world/locations.h"
#include "client/world/refuge.h"
#include "client/world/weather_view.h"
#include "client/world/world_area.h"
#include "client/world/world_game.h"
#include "engine/harness.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

using testing::WorldGame;

struct Shot {
  Image image;
  double brightness = 0;
  int placeholder = 0;  // magenta pixels of a missing picture
};

Shot take(const std::string& place, double moment, const std::string& file,
          const std::map<std::string, std::string>& zones = {}, double zoom = 0) {
  Harness h;
  WorldGame g;
  g.t = moment;
  g.game->adopt("lumeli");
  g.game->companion->life_stage = Stage::ADULT;
  g.game->tame("vulpyr");
  g.game->tame("mochi");
  g.game->zones = zones;
  g.game->player_location = place;
  g.game->test_mode = true;
  auto* scene = static_cast<MainScene*>(h.root()->add_child(
      std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
  // The place alone: the interface has pictures of its own.
  scene->hud->visible = false;
  const Rect2 b = scene->world->bounds();
  const double fit = zoom > 0 ? zoom : std::min(4.0, 720.0 / b.size.x);
  scene->camera_rig->zoom = {fit, fit};
  h.step_frames(90);
  Shot s;
  EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/" + file), "");
  h.display()->render(h.tree());
  s.image = h.display()->screenshot();
  double sum = 0;
  for (int y = 0; y < s.image.height(); y += 4)
    for (int x = 0; x < s.image.width(); x += 4) {
      const Color c = s.image.get_pixel(x, y);
      sum += c.r + c.g + c.b;
      if (c.r > 0.95f && c.g < 0.05f && c.b > 0.95f) ++s.placeholder;
    }
  s.brightness = sum;
  EXPECT_EQ(h.tree().nodes_in_group("team_followers").size(), 2u);
  return s;
}

TEST(WorldScreenshotTest, EveryPlaceByDayByNightAndInTheRain) {
  ASSERT_NE(Harness().display(), nullptr);
  const double day = WorldGame::moment(false, false);
  const double night = WorldGame::moment(true, false);
  const double rain = WorldGame::moment(false, true);
  for (const std::string& place : Locations::PLACE_IDS()) {
    SCOPED_TRACE(place);
    const Shot d = take(place, day, "world_" + place + "_jour.png");
    const Shot n = take(place, night, "world_" + place + "_nuit.png");
    const Shot r = take(place, rain, "world_" + place + "_pluie.png");
    EXPECT_EQ(d.placeholder, 0);
    EXPECT_EQ(n.placeholder, 0);
    EXPECT_LT(n.brightness, d.brightness * 0.8);
    EXPECT_NE(r.brightness, d.brightness);
  }
}

TEST(WorldScreenshotTest, RefugeWithThreeZones) {
  const Shot s = take("refuge", WorldGame::moment(false, false), "world_refuge_zones.png",
                      {{"0", "Feu"}, {"3", "Eau"}, {"5", "Nature"}});
  EXPECT_EQ(s.placeholder, 0);
  // Up close, at the game's own zoom, around the east plots.
  take("refuge", WorldGame::moment(false, false), "world_refuge_zones_proche.png",
       {{"0", "Feu"}, {"3", "Eau"}, {"5", "Nature"}}, 2.0);
}

}  // namespace
}  // namespace tolvary
