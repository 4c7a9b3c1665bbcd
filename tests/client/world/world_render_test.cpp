// The decor and the day tint as they reach the screen: a prop's picture stands on its foot
// point (mirrored in place) and the whole place is multiplied by the tint of the hour; the
// busiest place draws the same pixels with the canvas's shortcuts as without them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "client/main/main_scene.h"
#include "client/player/player.h"
#include "client/ui/hud.h"
#include "client/world/day_cycle_view.h"
#include "client/world/prop.h"
#include "client/world/weather_view.h"
#include "client/world/world_area.h"
#include "client/world/world_game.h"
#include "engine/harness.h"
#include "engine/resources.h"
#include "engine/scene_tree.h"

namespace tolvary {
namespace {

TEST(WorldRenderTest, PropsStandOnTheirFootPointUnderTheDayTint) {
  Harness h;
  ASSERT_NE(h.display(), nullptr);
  Clock clock;
  clock.set_time_source([] { return 0.0; });  // midnight UTC
  clock.set_zone_source([] { return 0; });
  auto* place = h.root()->make_child<Node2D>("Village");
  Node* plain = place->add_child(Prop::make("house_red"));
  Node* mirrored = place->add_child(Prop::make("house_red", true));
  static_cast<Prop*>(plain)->position = {200, 300};
  static_cast<Prop*>(mirrored)->position = {500, 300};
  auto* day = h.root()->make_child<DayCycleView>(clock);
  day->world = place->handle();
  h.step_frames(1);
  h.display()->render(h.tree());
  const Image shot = h.display()->screenshot();

  const Rgb tint = DayCycle::tint(DayCycle::sample(0));
  const Image& sheet = load_texture(Prop::SHEETS().at("pp_houses"))->image();
  ASSERT_FALSE(sheet.empty());
  const Rect2 region = Prop::CATALOG().at("house_red").region;
  const auto near = [](float a, double b) { return std::fabs(a - b) <= 2.5 / 255; };
  int checked = 0;
  for (int y = 0; y < int(region.size.y); y += 7) {
    for (int x = 0; x < int(region.size.x); x += 5) {
      const Color src = sheet.get_pixel(int(region.position.x) + x, int(region.position.y) + y);
      if (src.a < 1.0f) continue;
      SCOPED_TRACE(::testing::Message() << "cell pixel " << x << "," << y);
      // Bottom centre on the foot point; the mirror flips the picture in place.
      const Color a = shot.get_pixel(200 - 48 + x, 300 - 106 + y);
      const Color b = shot.get_pixel(500 + 47 - x, 300 - 106 + y);
      for (const Color& c : {a, b}) {
        EXPECT_TRUE(near(c.r, src.r * tint.r) && near(c.g, src.g * tint.g) &&
                    near(c.b, src.b * tint.b))
            << c.r << " " << c.g << " " << c.b;
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 50);
  // Nothing of the picture below the foot line.
  EXPECT_EQ(shot.get_pixel(200, 300), Color::black());
  EXPECT_EQ(shot.get_pixel(500, 300), Color::black());
}

TEST(WorldRenderTest, BusiestPlaceLooksTheSameWithTheCanvasShortcuts) {
  // The plains at the game's zoom, by day in the rain under the Hud and at dusk when dry: the
  // ground from its cached picture, the drops and characters without their empty margins, the
  // veil blended by the canvas.
  for (const bool rain : {true, false}) {
    SCOPED_TRACE(rain ? "pluie" : "sec");
    Harness h;
    ASSERT_NE(h.display(), nullptr);
    testing::WorldGame g;
    g.t = testing::WorldGame::moment(false, rain);
    while (!rain && (DayCycle::local_hour(g.t, 0) < 19 ||
                     DayCycle::is_night(DayCycle::local_hour(g.t, 0)) || Weather::is_raining(g.t)))
      g.t += 3600;
    g.game->adopt("lumeli");
    g.game->tame("vulpyr");
    g.game->tame("mochi");
    g.game->player_location = "plaine";
    g.game->test_mode = true;
    auto* scene = static_cast<MainScene*>(h.root()->add_child(
        std::make_unique<MainScene>(std::vector<std::string>{"--test-mode"}, g.game.get())));
    scene->hud->visible = rain;  // the interface over the rain, the world alone at dusk
    scene->player->position = WorldArea::at({10, -3});
    h.tree().input().action_press("move_left", 0.5);
    h.step_frames(40);
    EXPECT_EQ(scene->weather->raining, rain);
    Canvas& canvas = h.display()->canvas();
    canvas.fast_paths = false;
    h.display()->render(h.tree());
    const Image direct = h.display()->screenshot();
    const std::string out = std::string(TOLVARY_TEST_OUTPUT) + "/busiest_";
    EXPECT_EQ(direct.save_png(out + (rain ? "rain_direct.png" : "dusk_direct.png")), "");
    canvas.fast_paths = true;
    h.display()->render(h.tree());
    const Image fast = h.display()->screenshot();
    EXPECT_EQ(fast.save_png(out + (rain ? "rain.png" : "dusk.png")), "");
    ASSERT_EQ(fast.bytes().size(), direct.bytes().size());
    size_t differing = 0;
    std::string first;
    for (size_t i = 0; i < fast.bytes().size(); i += 4) {
      if (std::memcmp(&fast.bytes()[i], &direct.bytes()[i], 3) == 0) continue;
      if (differing++ == 0) {
        const size_t p = i / 4;
        first = std::to_string(p % size_t(fast.width())) + "," +
                std::to_string(p / size_t(fast.width()));
      }
    }
    EXPECT_EQ(differing, 0u) << "first at " << first;
  }
}

}  // namespace
}  // namespace tolvary
