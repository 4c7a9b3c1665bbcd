// The deterministic rules of a minigame run: the events a seed gives, their points, the best
// score a seeded run allows, the breathing game's timing, the care multiplier, the lily-pad
// geometry and the frog. Client and server compute the same lists from the same seed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "base/json.h"
#include "rules/minigame/minigame_balance.h"

namespace tolvary {

struct FieldPoint {
  double x;
  double y;
};

class MinigameSim {
 public:
  static constexpr std::array<FieldPoint, 6> BUSHES = {
      {{0.18, 0.35}, {0.5, 0.3}, {0.82, 0.35}, {0.18, 0.75}, {0.5, 0.7}, {0.82, 0.75}}};
  static constexpr double PERFECT = 0.12;
  static constexpr double GOOD = 0.25;
  static constexpr double APPROACH = 1.3;
  static constexpr int FOOD_KINDS = 6;
  static constexpr double HOP_TIME = 0.32;
  static constexpr double SPLASH_TIME = 1.0;
  static constexpr int HOP_ROWS = 120;

  // The event list of a run (a JSON array); empty for a game the rules do not know.
  static Json events(std::string_view game, uint32_t seed, double duration);
  static int event_value(std::string_view game, const Json& event);
  // Highest score of that seeded run, at least 1.
  static int max_score(std::string_view game, uint32_t seed, double duration);
  // Offset in seconds between a tap and its beat -> 2, 1 or 0.
  static int breath_points(double offset);
  static double multiplier(double score, double maximum, const MinigameBalance& balance,
                           bool duo = false);

  static double pad_x(const Json& row, int64_t pad, double time);
  static std::optional<int64_t> pad_under(const Json& row, double x, double time);
  static bool has_fly(int64_t row, int64_t pad);
};

// The frog of the lily-pad game.
class Hopper {
 public:
  Hopper(Json rows, double duration = 30.0);

  Json rows;
  double duration;
  double time = 0.0;
  int row = 0;
  int64_t pad = 0;
  double x = 0.5;
  int score = 0;
  double hop_end = -1.0;
  double stun_end = -1.0;
  std::string last_event;  // "land", "fly", "splash" or ""; the view clears it after reading
  std::set<std::string> flies_taken;  // "%d|%d" of row and pad
  double ride_offset = 0.0;

  bool can_hop() const;
  bool safe_hop() const;
  void hop();
  void step(double dt);

 private:
  void splash();
};

}  // namespace tolvary
