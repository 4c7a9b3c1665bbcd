// Each minigame drawn headless mid-round and at its result through the panel, written as
// "minigame_<game>_play.png" and "minigame_<game>_result.png" in the build tree.
#include <gtest/gtest.h>

#include "client/minigame/minigame_flow.h"
#include "client/minigame/minigame_panel.h"
#include "client/minigame/minigame_view.h"
#include "play_game.h"

namespace tolvary {
namespace {

TEST(MinigameShotTest, EachGameMidRoundAndAtItsResult) {
  for (const std::string game : {"nenuphars", "bulles", "souffle"}) {
    testing::PlayGame f({720, 1280});
    auto* panel = f.hud->add_child_screen(std::make_unique<MinigamePanel>());
    f.hud->apply_theme();
    panel->open(game);
    f.h.step_frames(2);
    f.hud->fit_panels();
    f.h.step_frames(1);
    EXPECT_EQ(f.h.screenshot("minigame_" + game + "_menu.png"), "");
    ASSERT_TRUE(f.h.tap("Minigame_solo")) << f.h.last_error();
    f.hud->fit_panels();
    MinigameView& v = *panel->view;
    while (!v.running) f.h.step_frames(1);
    const Rect2 r = v.global_rect();
    auto at = [&](double x, double y) { return Vec2{r.position.x + x * r.size.x, r.position.y + y * r.size.y}; };
    // Play a little: hop, rub, tap the hearts on their beats.
    for (int i = 0; i < 8 * 60; ++i) {
      if (game == "nenuphars" && i % 20 == 0 && v.hopper && v.hopper->safe_hop()) f.h.tap_at(at(0.5, 0.5));
      if (game == "souffle")
        for (const Json& e : v.events)
          if (std::abs(e["t"].get<double>() - v.time) < 0.009)
            f.h.tap_at(at(e["pos"][0].get<double>(), e["pos"][1].get<double>()));
      if (game == "bulles" && i % 30 == 0)
        for (size_t k = 0; k < v.events.size(); ++k) {
          const Json e = v.events[k];
          if (e["t"].get<double>() < v.time && k % 2 == 0 && v.status[k] == MinigameView::PENDING)
            for (int j = 0; j < 4; ++j)
              f.h.drag(at(e["pos"][0].get<double>() - 0.03, e["pos"][1].get<double>()),
                       at(e["pos"][0].get<double>() + 0.03, e["pos"][1].get<double>()), 0.05, 3);
        }
      f.h.step_frames(1);
    }
    EXPECT_EQ(f.h.screenshot("minigame_" + game + "_play.png"), "");
    // The end of the round as the view shows it before any result arrives: the flow goes,
    // and its finish is run by hand afterwards.
    MinigameFlow* flow = panel->flow();
    const uint32_t seed = flow->round_seed();
    const std::string uuid = flow->round_uuid();
    panel->remove_child(flow);
    int played = -1;
    panel->played.connect([&](int s) { played = s; });
    while (v.running) f.h.step_frames(1);
    f.h.step_frames(12);
    EXPECT_EQ(f.h.screenshot("minigame_" + game + "_end.png"), "");
    ASSERT_GE(played, 0);
    panel->show_result(f.game().finish_minigame(game, uuid, played, seed));
    f.h.step_frames(2);
    f.hud->fit_panels();
    f.h.step_frames(1);
    EXPECT_TRUE(f.h.is_visible("Minigame_result")) << game;
    EXPECT_EQ(f.h.screenshot("minigame_" + game + "_result.png"), "");
  }
}

}  // namespace
}  // namespace tolvary
