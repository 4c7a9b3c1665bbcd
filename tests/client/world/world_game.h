// A game with the packaged species on a clock the test moves, saving nothing: what a place
// needs to fill its wild spots and plots.
#pragma once

#include <memory>

#include "rules/core/game_state.h"
#include "rules/world/day_cycle.h"
#include "rules/world/weather.h"

namespace tolvary::testing {

struct WorldGame {
  // 2026-01-01 09:00:00 UTC, time-zone offset 0.
  static constexpr double MORNING = 1767258000.0;
  double t = MORNING;
  Clock clock;
  std::unique_ptr<GameState> game;

  WorldGame() {
    clock.set_time_source([this] { return t; });
    clock.set_zone_source([] { return 0; });
    game = std::make_unique<GameState>(clock, GameTables::load());
    game->persist = false;
  }

  // The first moment from MORNING on, in steps of an hour, that is (not) night and (not)
  // raining.
  static double moment(bool night, bool rain) {
    for (double m = MORNING; m < MORNING + 400 * 86400.0; m += 3600.0) {
      if (DayCycle::is_night(DayCycle::local_hour(m + 1800, 0)) == night &&
          Weather::is_raining(m + 1800) == rain)
        return m + 1800;
    }
    return MORNING;
  }
};

}  // namespace tolvary::testing
