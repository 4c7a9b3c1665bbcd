// A game on a fixed clock and a Hud over it, for the screens' headless tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "client/ui/hud.h"
#include "engine/harness.h"
#include "rules/core/game_state.h"

namespace tolvary {

struct ScreenFixture : ::testing::Test {
  // 2026-01-01 09:00:00 UTC.
  double t = 1767258000.0;
  Clock clock;
  std::unique_ptr<GameState> game;
  Harness h;
  Hud* hud = nullptr;

  void SetUp() override {
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
    game->test_mode = true;
    h.set_view_size({720, 1280});
    hud = static_cast<Hud*>(h.root()->add_child(std::make_unique<Hud>(game.get())));
  }

  template <class T>
  T* add_screen() {
    T* s = hud->add_child_screen(std::make_unique<T>());
    hud->apply_theme();
    h.step_frames(1);
    return s;
  }

  // Looks at a screen: written in the build folder, to be opened by a person.
  void shot(const char* file) {
    hud->fit_panels();
    h.step_frames(2);
    EXPECT_EQ(h.screenshot(std::string(TOLVARY_TEST_OUTPUT) + "/" + file), "");
  }
};

}  // namespace tolvary
